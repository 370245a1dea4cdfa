#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace dt {

// `downtown bake`: loads each scene file given (none: every scene of the build list) as a level
// loads it and writes its navigation mesh beside it (scenes/level1.json gets scenes/level1.nav).
// Returns the exit status: 0, or 2 when a scene or the build list was refused or a file could not
// be written.
int bake(const std::vector<std::string>& files, const std::string& buildList, std::ostream& out, std::ostream& err);

} // namespace dt
