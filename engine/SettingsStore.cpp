#include "engine/SettingsStore.h"

#include "engine/Files.h"
#include "engine/JsonText.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace dt {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The game stores a handful of keys. A file this large is not ours, and a save is refused before
// it would write one, so that the store always reads back what it wrote.
constexpr off_t kMaxFileSize = 16 << 20;
constexpr int kMaxBrokenCopies = 1000;

// Quoted and escaped, so that a message stays on one line whatever the text holds.
std::string inQuotes(std::string_view text) {
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string errnoText(int err) { return std::strerror(err); }

enum class ReadResult { Ok, Missing, NotAFile, Unreadable, Failed };

ReadResult readFile(const std::string& path, std::string& bytes, std::string& reason) {
    // O_NONBLOCK: a FIFO at the path must not hang the game.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return ReadResult::Missing;
        }
        const int err = errno;
        reason = "cannot be opened: " + errnoText(err);
        // Nothing is wrong with the file itself: another user's, or kept from us on purpose.
        return err == EACCES || err == EPERM ? ReadResult::Unreadable : ReadResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = "cannot be examined: " + errnoText(errno);
        ::close(fd);
        return ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        reason = "not a regular file";
        return ReadResult::NotAFile;
    }
    if (st.st_size > kMaxFileSize) {
        ::close(fd);
        reason = "too large (" + std::to_string(st.st_size) + " bytes)";
        return ReadResult::Failed;
    }
    bytes.clear();
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            reason = "cannot be read: " + errnoText(errno);
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() > static_cast<size_t>(kMaxFileSize)) {
            reason = "too large";
            ::close(fd);
            return ReadResult::Failed;
        }
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool parseValues(const std::string& bytes, SettingsStore::Values& out, std::string& reason) {
    if (bytes.find_first_not_of(" \t\r\n") == std::string::npos) {
        reason = "the file is empty";
        return false;
    }
    // A key given twice would silently lose one of its values.
    std::set<std::string> seen;
    std::optional<std::string> duplicate;
    auto onEvent = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && !duplicate) {
            std::string key = parsed.get<std::string>();
            if (!seen.insert(key).second) {
                duplicate = key;
            }
        }
        return true;
    };
    json doc;
    try {
        doc = json::parse(bytes, onEvent);
    } catch (const json::exception& e) {
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        std::string what = e.what();
        size_t end = what.find("] ");
        // Cut: the library quotes the token it stopped at, whatever its length.
        reason = textExcerpt(end == std::string::npos ? what : what.substr(end + 2), 2 * kExcerptLength);
        return false;
    }
    if (!doc.is_object()) {
        reason = std::string("the file holds a JSON ") + doc.type_name() + ", not an object";
        return false;
    }
    if (duplicate) {
        reason = "key " + inQuotes(*duplicate) + " appears more than once";
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_number_integer()) {
            reason = "the value of " + inQuotes(key) + " is not an integer: " + jsonExcerpt(value);
            return false;
        }
        bool inRange = value.is_number_unsigned()
                           ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                           : value.get<std::int64_t>() >= INT_MIN && value.get<std::int64_t>() <= INT_MAX;
        if (!inRange) {
            reason = "the value of " + inQuotes(key) + " is out of range: " + jsonExcerpt(value);
            return false;
        }
        out.emplace(key, value.get<int>());
    }
    return true;
}

// Moves `path` to the first free name of `<path>.broken`, `<path>.broken.1`, ... without ever
// replacing an earlier copy. Returns the name used, or nothing with `reason` set.
std::optional<std::string> moveAside(const std::string& path, std::string& reason) {
    for (int i = 0; i < kMaxBrokenCopies; ++i) {
        std::string target = path + ".broken" + (i == 0 ? "" : "." + std::to_string(i));
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            return target;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            reason = errnoText(errno);
            return std::nullopt;
        }
        // The file system cannot rename without replacing: look first.
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0) {
            continue;
        }
        if (std::rename(path.c_str(), target.c_str()) == 0) {
            return target;
        }
        reason = errnoText(errno);
        return std::nullopt;
    }
    reason = "too many earlier copies";
    return std::nullopt;
}

// A save killed between making its temporary file and the rename leaves that file behind, one
// more at every such crash. Those of processes that are gone are removed; a live process's file may
// be a save under way.
void removeStaleTemporaries(const std::string& path) {
    const fs::path file(path);
    const fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string prefix = file.filename().string() + ".tmp";
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 9 || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string digits = name.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) {
            continue;
        }
        std::error_code statEc;
        if (it->symlink_status(statEc).type() == fs::file_type::regular) {
            ::unlink(it->path().c_str());
        }
    }
}

// The file a save replaces: the path itself, or the file its symbolic links lead to, so that a
// link stays a link and its target gets the new content.
std::string followLinks(const std::string& path) {
    fs::path at(path);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return at.string();
        }
        std::error_code ec;
        const fs::path target = fs::read_symlink(at, ec);
        if (ec) {
            return at.string();
        }
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return path; // a loop of links: opening it says so
}

// The files this process holds the lock of, by device and inode: a second store of the same
// process on the same file shares it (a process coordinates its own stores), one of another
// process finds it taken.
struct FileId {
    dev_t dev;
    ino_t ino;
    auto operator<=>(const FileId&) const = default;
};
std::mutex locksMutex;
std::multiset<FileId>& locksHeld() {
    static std::multiset<FileId> held;
    return held;
}

std::optional<FileId> fileIdOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::nullopt;
    }
    return FileId{st.st_dev, st.st_ino};
}

} // namespace

// The advisory lock of the settings file, held for the life of the store: an open descriptor of
// the file (flock belongs to it) and the file's identity.
struct SettingsStore::Lock {
    int fd = -1;
    FileId id{};
    ~Lock() {
        std::lock_guard guard(locksMutex);
        if (auto it = locksHeld().find(id); it != locksHeld().end()) {
            locksHeld().erase(it);
        }
        ::close(fd);
    }
};

namespace {

enum class LockResult { Held, Free, Taken };

// Locks the file at `path` for this store. Free when there is no regular file to lock (yet) or
// the file system has no locks; the first save locks what it writes.
LockResult lockFile(const std::string& path, std::unique_ptr<SettingsStore::Lock>& out) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return LockResult::Free;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return LockResult::Free;
        }
        const FileId id{st.st_dev, st.st_ino};
        {
            std::lock_guard guard(locksMutex);
            if (locksHeld().count(id) > 0) {
                ::close(fd);
                return LockResult::Free;
            }
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            return err == EWOULDBLOCK ? LockResult::Taken : LockResult::Free;
        }
        // A save of the process that held it may have replaced the file meanwhile: then the lock
        // is of a file no longer there, and the new one is tried.
        struct stat now {};
        if (::stat(path.c_str(), &now) == 0 && now.st_dev == id.dev && now.st_ino == id.ino) {
            auto lock = std::make_unique<SettingsStore::Lock>();
            lock->fd = fd;
            lock->id = id;
            std::lock_guard guard(locksMutex);
            locksHeld().insert(id);
            out = std::move(lock);
            return LockResult::Held;
        }
        ::close(fd);
    }
    return LockResult::Free;
}

} // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::string path) : path_(std::move(path)), inMemory_(false) {}

SettingsStore::~SettingsStore() = default;

std::optional<std::string> SettingsStore::load() {
    values_.clear();
    saveRefused_.reset();
    if (inMemory_) {
        return std::nullopt;
    }
    if (path_.empty()) {
        saveRefused_ = "no settings file name given";
        return "settings file: no file name given; starting from defaults, settings will not be saved";
    }

    const std::string file = followLinks(path_);
    if (!lock_ && lockFile(file, lock_) == LockResult::Taken) {
        // Another run of the game owns the file: its values are read, never written or moved.
        saveRefused_ = inQuotes(path_) + " is in use by another run of the game";
        std::string bytes;
        std::string reason;
        if (readFile(file, bytes, reason) != ReadResult::Ok || !parseValues(bytes, values_, reason)) {
            values_.clear();
        }
        return "settings file " + inQuotes(path_) +
               " is in use by another run of the game; settings are kept in memory and will not be saved";
    }

    removeStaleTemporaries(file);

    std::string bytes;
    std::string reason;
    ReadResult result = readFile(file, bytes, reason);
    if (result == ReadResult::Missing) {
        return std::nullopt;
    }
    if (result == ReadResult::Ok && parseValues(bytes, values_, reason)) {
        return std::nullopt;
    }
    values_.clear();

    std::string head = "settings file " + inQuotes(path_) + ": " + reason + "; starting from defaults";
    if (result == ReadResult::NotAFile) {
        // Not ours to move or replace.
        saveRefused_ = inQuotes(path_) + " is not a regular file";
        return head + ", settings will not be saved";
    }
    if (result == ReadResult::Unreadable) {
        // A file kept from us is not broken: it stays as it is, and so does what it holds.
        saveRefused_ = inQuotes(path_) + " cannot be read (" + reason + ")";
        return head + ", settings are kept in memory and will not be saved";
    }
    std::string moveReason;
    if (std::optional<std::string> copy = moveAside(file, moveReason)) {
        return head + ", the file was moved to " + inQuotes(*copy);
    }
    // Saving now would replace the only copy of the user's file.
    saveRefused_ = inQuotes(path_) + " could not be moved aside (" + moveReason + ")";
    return head + "; it could not be moved aside (" + moveReason + "), so settings will not be saved";
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool SettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::setInt(std::string_view key, int value) {
    std::string name(key);
    values_.insert_or_assign(name, value);
    const bool failedBefore = lastError_.has_value();
    save();
    if (onWrite) {
        onWrite(name, value);
    }
    reportFailure(failedBefore);
}

void SettingsStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return;
    }
    values_.erase(it);
    const bool failedBefore = lastError_.has_value();
    save();
    reportFailure(failedBefore);
}

void SettingsStore::deleteAll() {
    values_.clear();
    const bool failedBefore = lastError_.has_value();
    save();
    reportFailure(failedBefore);
}

void SettingsStore::reportFailure(bool failedBefore) {
    if (lastError_ && onSaveFailed) {
        // A refused save was announced by load() already.
        onSaveFailed(*lastError_, !failedBefore && !saveRefused_);
    }
}

void SettingsStore::save() {
    if (inMemory_) {
        return;
    }
    auto fail = [this](const std::string& reason) {
        lastError_ = "cannot save settings to " + inQuotes(path_) + ": " + reason;
    };
    if (saveRefused_) {
        fail(*saveRefused_);
        return;
    }

    json doc = json::object();
    for (const auto& [key, value] : values_) {
        doc[key] = value;
    }
    // Compact: a key takes its name and its value, and nothing more.
    std::string text = doc.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    if (text.size() > static_cast<size_t>(kMaxFileSize)) {
        fail("the settings take " + std::to_string(text.size()) + " bytes, more than the " + std::to_string(kMaxFileSize) +
             " a settings file may hold; the file keeps its last save");
        return;
    }

    const std::string file = followLinks(path_);
    fs::path dir = fs::path(file).parent_path();
    if (dir.empty()) {
        dir = ".";
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        fail("cannot create the folder " + inQuotes(dir.string()) + ": " + ec.message());
        return;
    }

    // Unique per process, so two programs saving the same file never write into one temporary file.
    std::string tmp = file + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        fail("cannot create " + inQuotes(tmp) + ": " + errnoText(errno));
        return;
    }
    if (!writeAllBytes(fd, text) || ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        fail("cannot write " + inQuotes(tmp) + ": " + errnoText(err));
        return;
    }
    // The new file is locked before it takes the name, so that no other run can lock it first.
    std::unique_ptr<Lock> newLock;
    if (const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0); lockFd >= 0) {
        if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
            newLock = std::make_unique<Lock>();
            newLock->fd = lockFd;
            newLock->id = fileIdOf(lockFd).value_or(FileId{});
            std::lock_guard guard(locksMutex);
            locksHeld().insert(newLock->id);
        } else {
            ::close(lockFd);
        }
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        fail("cannot write " + inQuotes(tmp) + ": " + errnoText(err));
        return;
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        fail("cannot replace the file: " + errnoText(err));
        return;
    }
    if (newLock) {
        lock_ = std::move(newLock);
    }
    // Makes the rename itself survive a power cut; the content is already safe either way.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    lastError_.reset();
}

std::string defaultSettingsPath() {
    // Relative values of XDG_STATE_HOME are to be ignored.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return (fs::path(state) / "downtown" / "prefs.json").string();
    }
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] != '\0') {
        home = env;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        home = pw->pw_dir;
    }
    if (home.empty()) {
        return {};
    }
    return (fs::path(home) / ".local" / "state" / "downtown" / "prefs.json").string();
}

} // namespace dt
