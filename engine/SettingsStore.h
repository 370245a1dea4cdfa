#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dt {

// The persisted integer settings of the game.
//
// Backed by a small JSON file that is rewritten whole at every write: written to a temporary file
// beside it, synced, then renamed over it, so that a crash at any moment leaves either the previous
// or the new content and never a broken file. A store made without a path lives in memory only.
// Nothing here throws: a broken file is reported by load(), a failed save by lastError().
class SettingsStore {
public:
    using Values = std::map<std::string, int, std::less<>>;

    // In memory only: never reads or writes a file.
    SettingsStore();
    // Backed by the file at `path`. Nothing is read before load(), and a write before it replaces the
    // file with only what was set since.
    explicit SettingsStore(std::string path);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    struct Lock;

    // Replaces the values with those of the file. A missing file gives an empty store and no warning.
    // A file that cannot be read or holds anything but an object of integers gives an empty store and
    // one warning line naming the file and the reason; the file is first moved aside to
    // `<path>.broken` (or `.broken.1`, `.broken.2`, ... if earlier copies exist) so that nothing of it
    // is lost. When it cannot be moved aside, the path is not a regular file (a folder, say) or the
    // file may not be read (EACCES), it is left as it is and saves are refused until the next load().
    // Temporary files that saves of processes now gone left beside it (killed mid-save) are removed.
    // A path that is a symbolic link is read and written through: the file it leads to is replaced,
    // with the temporary file beside it, and the link stays.
    // The file is locked (flock) for the life of the store. A store of another process that finds it
    // locked reads the values, warns, and refuses saves: two runs of the game on one file would
    // otherwise lose each other's keys.
    std::optional<std::string> load();

    int getInt(std::string_view key, int defaultValue) const;
    bool hasKey(std::string_view key) const;
    // Each of these saves the file at once.
    void setInt(std::string_view key, int value);
    void deleteKey(std::string_view key);
    void deleteAll();

    const Values& values() const { return values_; }
    // Empty in memory-only mode.
    const std::string& path() const { return path_; }
    bool inMemory() const { return inMemory_; }

    // Why the most recent save failed; empty once a later save succeeds. The values stay in memory.
    const std::optional<std::string>& lastError() const { return lastError_; }

    // Called after every setInt, whether or not the save succeeded.
    std::function<void(const std::string& key, int value)> onWrite;
    // Called after every save that failed (after onWrite for a setInt), with lastError();
    // `firstOfSeries` when the save before it worked (or there was none). Each later change tries
    // to save again.
    std::function<void(const std::string& error, bool firstOfSeries)> onSaveFailed;

private:
    void save();
    void reportFailure(bool failedBefore);

    std::string path_;
    bool inMemory_ = true;
    Values values_;
    std::optional<std::string> lastError_;
    // Set when saving would destroy a file that could not be kept: the reason saves are refused.
    std::optional<std::string> saveRefused_;
    // The advisory lock of the file, from load() or the first save on: another run of the game on
    // the same file finds it taken.
    std::unique_ptr<Lock> lock_;
};

// $XDG_STATE_HOME/downtown/prefs.json, else ~/.local/state/downtown/prefs.json; empty when there is
// no home folder to put it in.
std::string defaultSettingsPath();

} // namespace dt
