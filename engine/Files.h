#pragma once

#include <string>
#include <string_view>

namespace dt {

// Writes every byte to `fd`, through short writes and interrupted calls. False with errno set when
// a write fails (a full disk).
bool writeAllBytes(int fd, std::string_view bytes);

// Writes `bytes` as the whole file at `path`, checking every write, the sync and the close. When
// anything fails, a regular file that was cut short is removed (never a device or a pipe), so that
// no partial file stays; false with the reason ("cannot write "out.png": No space left on device").
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& error);

} // namespace dt
