/*
 * Writes files through plain POSIX calls, carrying the first failure's errno through to the
 * message. writeWholeFile opens, writes, syncs, closes and, on failure, unlinks, in that order.
 */
#include "engine/Files.h"

#include "engine/Value.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dt {

bool writeAllBytes(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A zero return sets no errno and would loop forever, so it is reported as a full disk.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& error)
{
    // O_TRUNC empties an existing file at once: its old content is gone even if a later step
    // fails.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot create " + inQuotes(path) + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A full disk may show only when the data goes out; a device or a pipe has nothing to sync.
    bool ok = writeAllBytes(fd, bytes) && (!regular || ::fsync(fd) == 0);
    // Saved before close, which may overwrite errno; a close error counts only when nothing failed
    // earlier.
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) return true;
    error = "cannot write " + inQuotes(path) + ": " + std::strerror(err);
    if (regular) {
        if (::unlink(path.c_str()) == 0) error += " (the partial file was removed)";
        else error += std::string(" (the partial file could not be removed: ") + std::strerror(errno) + ")";
    }
    return false;
}

} // namespace dt
