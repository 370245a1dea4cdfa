/*
 * Exercises a settings store that keeps named integers in memory and saves them to a JSON file on
 * each change. Tests follow one path: prepare a file, link or folder in a fresh temporary
 * directory, load it in a store, change a value, then inspect the bytes on disk or load them with
 * a second store. load() reports trouble as an optional warning and saves report it through
 * lastError(), so both are checked against nullopt. File locks, lost permissions, leftover
 * temporary files and sudden death need real child processes, which are forked or spawned and must
 * be reaped.
 */
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <functional>
#include <unistd.h>

namespace dt {
namespace {

namespace fs = std::filesystem;

// Declare it before any store or EnvGuard in a test: locals are destroyed in reverse order, so the
// folder then goes last, with everything the test left in it.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a mutable
        // string, and it holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "dt-settings-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder";
        }
        path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload keeps remove_all from throwing a filesystem error out of a
        // destructor when something cannot be deleted.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Sets or clears an environment variable for the scope of a test.
class EnvGuard {
public:
    // A null value unsets the variable, while an empty string sets it to empty; the default path
    // test needs both. The name pointer is kept, not copied, so it must outlive the guard, as
    // string literals do.
    EnvGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string at once, because the pointer from getenv may go stale when
            // setenv or unsetenv changes the variable.
            old_ = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvGuard() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    // Empty when the variable did not exist before, so that the destructor unsets it instead of
    // leaving it set to an empty string.
    std::optional<std::string> old_;
};

// Gives an empty string for a file that cannot be opened as well as for an empty one, so existence
// needs its own check where that difference matters.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content in place; the folder must already exist. The stream closes on return,
// so a store created next sees all the bytes.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Bare names of the direct entries, folders included. They are sorted because directory order is
// unspecified, which lets a test compare against an exact list and so catch any stray file.
std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SettingsStoreTest, ValuesSurviveIntoANewInstanceOnTheSameFile) {
    TempDir tmp;
    // The folder does not exist yet: the first save makes it.
    const fs::path file = tmp.path() / "state" / "downtown" / "prefs.json";
    {
        SettingsStore store(file.string());
        // A missing file is a normal first start: no warning and no values.
        EXPECT_EQ(store.load(), std::nullopt);
        EXPECT_TRUE(store.values().empty());
        store.setInt("b", 2);
        store.setInt("LevelsUnlocked", 3);
        store.setInt("LevelsUnlocked", 4);
        store.setInt("max", INT_MAX);
        store.setInt("min", INT_MIN);
        store.setInt("gone", 1);
        store.deleteKey("gone");
        EXPECT_EQ(store.lastError(), std::nullopt);
    }
    // The first store has left its scope, so whatever this one reports can have come from the file
    // alone.
    SettingsStore again(file.string());
    EXPECT_EQ(again.load(), std::nullopt);
    const SettingsStore::Values expected = {
        {"LevelsUnlocked", 4}, {"b", 2}, {"max", INT_MAX}, {"min", INT_MIN}};
    EXPECT_EQ(again.values(), expected);
    EXPECT_EQ(again.getInt("LevelsUnlocked", 0), 4);
    EXPECT_EQ(again.getInt("missing", 7), 7);
    EXPECT_FALSE(again.hasKey("gone"));

    // Keys are written sorted, and no temporary file is left behind.
    const std::string text = readBytes(file);
    // The order is by byte, so the capital L comes before the lowercase b.
    EXPECT_LT(text.find("\"LevelsUnlocked\""), text.find("\"b\"")) << text;
    EXPECT_LT(text.find("\"max\""), text.find("\"min\"")) << text;
    EXPECT_EQ(filesIn(file.parent_path()), std::vector<std::string>{"prefs.json"});

    again.deleteAll();
    // Loads while the previous store on the same file is still alive. Within one process that is
    // expected to give no warning, unlike a file held by another process.
    SettingsStore third(file.string());
    EXPECT_EQ(third.load(), std::nullopt);
    EXPECT_TRUE(third.values().empty());
}

TEST(SettingsStoreTest, InMemoryStoreTouchesNoFile) {
    TempDir tmp;
    // Every place a file could go by mistake points into the empty folder.
    EnvGuard state("XDG_STATE_HOME", tmp.path().c_str());
    // Both variables matter, since the default settings path comes from XDG_STATE_HOME or, failing
    // that, from HOME.
    EnvGuard home("HOME", tmp.path().c_str());
    // The working directory belongs to the whole process, so it is put back before the test ends;
    // later tests and the removal of the folder would otherwise be affected.
    const fs::path oldCwd = fs::current_path();
    fs::current_path(tmp.path());

    std::vector<std::pair<std::string, int>> written;
    SettingsStore store;
    // The expected list at the end holds the two setInt calls in order and nothing for deleteKey
    // or deleteAll, so the callback reports sets, not removals.
    store.onWrite = [&](const std::string& key, int value) { written.emplace_back(key, value); };
    EXPECT_EQ(store.load(), std::nullopt);
    store.setInt("ShowAds", 1);
    store.setInt("LevelsUnlocked", 5);
    store.deleteKey("ShowAds");
    EXPECT_EQ(store.getInt("LevelsUnlocked", 0), 5);
    EXPECT_FALSE(store.hasKey("ShowAds"));
    EXPECT_EQ(store.lastError(), std::nullopt);
    store.deleteAll();
    EXPECT_TRUE(store.values().empty());

    fs::current_path(oldCwd);
    EXPECT_TRUE(filesIn(tmp.path()).empty());
    const std::vector<std::pair<std::string, int>> expected = {{"ShowAds", 1}, {"LevelsUnlocked", 5}};
    EXPECT_EQ(written, expected);
}

// Each case goes through the same steps: load warns and starts empty, the original bytes end up
// under the .broken name, and the next setInt creates a sound file at the old path.
TEST(SettingsStoreTest, BrokenFileIsMovedAsideWithOneWarningAndReplacedByTheNextSave) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason; // a part of the warning
    };
    // The range cases sit one step outside a 32-bit int: 2147483648 is INT_MAX + 1 and -2147483649
    // is INT_MIN - 1. The huge cases check that neither deep nesting nor a long token upsets
    // parsing or swells the warning.
    const Case cases[] = {
        {"bad JSON", "{\"LevelsUnlocked\": 3,", "parse error"},
        {"an array", "[1, 2]", "array"},
        {"null", "null", "null"},
        {"a string value", "{\"LevelsUnlocked\": \"3\"}", "not an integer"},
        {"a float value", "{\"LevelsUnlocked\": 1.5}", "not an integer"},
        {"an object value", "{\"LevelsUnlocked\": {\"n\": 1}}", "not an integer"},
        {"above int range", "{\"LevelsUnlocked\": 2147483648}", "out of range"},
        {"below int range", "{\"LevelsUnlocked\": -2147483649}", "out of range"},
        {"a key twice", "{\"LevelsUnlocked\": 3, \"LevelsUnlocked\": 9}", "more than once"},
        {"an empty file", "", "empty"},
        {"trailing text", "{\"LevelsUnlocked\": 3} x", "parse error"},
        // As deep as 200 KB goes: the warning shows the start of the value only.
        {"a value nested 100,000 deep", "{\"LevelsUnlocked\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         "\"LevelsUnlocked\" is not an integer: [[[[[[[["},
        {"a document nested 100,000 deep", std::string(100000, '[') + std::string(100000, ']'), "holds a JSON array"},
        {"a long number", "{\"LevelsUnlocked\": " + std::string(300000, '9') + "}", "number overflow"},
        {"a long value", "{\"LevelsUnlocked\": \"" + std::string(300000, 'x') + "\"}", "is not an integer: \"xxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, because a .broken file from the case before would push the
        // next copy to a numbered name.
        TempDir tmp;
        const fs::path file = tmp.path() / "prefs.json";
        writeBytes(file, c.bytes);

        SettingsStore store(file.string());
        const std::optional<std::string> warning = store.load();
        ASSERT_TRUE(warning.has_value());
        EXPECT_NE(warning->find(file.string()), std::string::npos) << *warning;
        EXPECT_NE(warning->find(c.reason), std::string::npos) << *warning;
        // The warning must stay one short line even when the file holds 300,000 characters in a
        // single value, so it may quote no more than the start of it.
        EXPECT_EQ(warning->find('\n'), std::string::npos) << *warning;
        EXPECT_LT(warning->size(), 400u) << warning->substr(0, 1000);
        EXPECT_TRUE(store.values().empty());
        EXPECT_EQ(store.getInt("LevelsUnlocked", 0), 0);
        // Checked before the bytes are compared: for the empty file case, readBytes would return
        // the same empty string if the copy were missing.
        ASSERT_TRUE(fs::exists(file.string() + ".broken"));
        EXPECT_EQ(readBytes(file.string() + ".broken"), c.bytes);

        store.setInt("LevelsUnlocked", 2);
        EXPECT_EQ(store.lastError(), std::nullopt);
        SettingsStore reread(file.string());
        EXPECT_EQ(reread.load(), std::nullopt);
        EXPECT_EQ(reread.getInt("LevelsUnlocked", 0), 2);
    }
}

TEST(SettingsStoreTest, EarlierCopiesOfBrokenFilesAreKept) {
    TempDir tmp;
    const fs::path file = tmp.path() / "prefs.json";
    const std::string base = file.string();
    // None of the three words is valid JSON, so each load moves the file away and the next pass
    // writes a new one. The suffixes run .broken, .broken.1, .broken.2, with the oldest copy
    // keeping the plain name.
    for (const char* bytes : {"first", "second", "third"}) {
        writeBytes(file, bytes);
        SettingsStore store(base);
        EXPECT_TRUE(store.load().has_value());
    }
    EXPECT_EQ(readBytes(base + ".broken"), "first");
    EXPECT_EQ(readBytes(base + ".broken.1"), "second");
    EXPECT_EQ(readBytes(base + ".broken.2"), "third");
}

TEST(SettingsStoreTest, FailedSaveIsReportedAndTheValueKeptInMemory) {
    TempDir tmp;
    // A file where the folder should be.
    const fs::path blocker = tmp.path() / "state";
    writeBytes(blocker, "not a folder");
    // The parent of this path is a regular file, so the folder cannot be created and the save has
    // to fail. This works even for root, whom permission bits would not stop.
    const fs::path file = blocker / "prefs.json";

    SettingsStore store(file.string());
    store.setInt("LevelsUnlocked", 3);
    ASSERT_TRUE(store.lastError().has_value());
    EXPECT_NE(store.lastError()->find(file.string()), std::string::npos) << *store.lastError();
    EXPECT_EQ(store.getInt("LevelsUnlocked", 0), 3);
    EXPECT_EQ(readBytes(blocker), "not a folder");

    // Once the way is clear, the next save writes everything held and clears the error.
    fs::remove(blocker);
    // Only ShowAds is set here, yet the reread below must also find LevelsUnlocked from the failed
    // save, since a save writes the whole map and not just the changed key.
    store.setInt("ShowAds", 1);
    EXPECT_EQ(store.lastError(), std::nullopt);
    SettingsStore reread(file.string());
    EXPECT_EQ(reread.load(), std::nullopt);
    const SettingsStore::Values expected = {{"LevelsUnlocked", 3}, {"ShowAds", 1}};
    EXPECT_EQ(reread.values(), expected);
}

TEST(SettingsStoreTest, FolderInPlaceOfTheFileIsLeftAlone) {
    TempDir tmp;
    const fs::path file = tmp.path() / "prefs.json";
    fs::create_directory(file);
    // Content inside the folder shows whether the store moved or cleared it.
    writeBytes(file / "keep", "x");

    SettingsStore store(file.string());
    const std::optional<std::string> warning = store.load();
    ASSERT_TRUE(warning.has_value());
    EXPECT_NE(warning->find("not a regular file"), std::string::npos) << *warning;
    store.setInt("LevelsUnlocked", 3);
    EXPECT_TRUE(store.lastError().has_value());
    EXPECT_EQ(readBytes(file / "keep"), "x");
    // The exact list rules out both a .broken copy of the folder and a temporary file left by the
    // refused save.
    EXPECT_EQ(filesIn(tmp.path()), std::vector<std::string>{"prefs.json"});
}

TEST(SettingsStoreTest, LargeStoresAreWrittenCompactlyAndReadBackWhole) {
    TempDir tmp;
    const fs::path file = tmp.path() / "prefs.json";
    // 60,000 keys as an indented file: 1.1 MB.
    std::string text = "{\n";
    SettingsStore::Values many;
    for (int i = 0; i < 60000; ++i) {
        // Starting at 100000 gives every key the same length, nine characters, which keeps the
        // size limit below easy to work out.
        const std::string key = "key" + std::to_string(100000 + i);
        many[key] = i;
        text += "  \"" + key + "\": " + std::to_string(i) + (i + 1 < 60000 ? ",\n" : "\n");
    }
    text += "}\n";
    ASSERT_GT(text.size(), 1100000u);
    writeBytes(file, text);

    SettingsStore store(file.string());
    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_EQ(store.values(), many);
    // One change rewrites the whole file, turning the indented text into the compact form that is
    // measured next.
    store.setInt("key100000", -1);
    many["key100000"] = -1;
    EXPECT_EQ(store.lastError(), std::nullopt);
    // An entry takes at most 18 bytes: 11 for the quoted key, 1 for the colon, up to 5 digits and
    // a comma. Values with fewer digits bring the total to about 1,069,000 against the limit of
    // 1,080,000, so even one extra space per entry would fail.
    EXPECT_LT(fs::file_size(file), 60000u * 18);   // "key100000":59999, a key
    {
        SettingsStore reread(file.string());
        EXPECT_EQ(reread.load(), std::nullopt);
        EXPECT_EQ(reread.values(), many);
    }

    // A save that would write more than the store reads back is refused; the file keeps its last save.
    const std::string before = readBytes(file);
    // The key alone is 17 * 1048576 = 17825792 bytes, which is above the limit of 16777216 named
    // in the error.
    store.setInt(std::string(17 << 20, 'k'), 1);
    ASSERT_TRUE(store.lastError().has_value());
    EXPECT_NE(store.lastError()->find("more than the 16777216 a settings file may hold"), std::string::npos) << *store.lastError();
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(filesIn(tmp.path()), std::vector<std::string>{"prefs.json"});

    // A file beyond it is not ours.
    writeBytes(file, "{\"k\": \"" + std::string(17 << 20, 'x') + "\"}");
    SettingsStore huge(file.string());
    const std::optional<std::string> warning = huge.load();
    ASSERT_TRUE(warning.has_value());
    EXPECT_NE(warning->find("too large"), std::string::npos) << *warning;
    EXPECT_TRUE(fs::exists(file.string() + ".broken"));
}

// A save that renamed a new file over the given path would turn the link into a regular file and
// leave the target stale. The checks therefore look at the link, the target and the contents of
// both folders.
TEST(SettingsStoreTest, SymbolicLinksAreWrittenThrough) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // link, what it names
        bool targetExists;
    };
    // Relative targets resolve from the folder of the link: home/prefs.json naming
    // ../data/prefs.json leads to data/prefs.json. The first entry of each list must be
    // home/prefs.json, as its target is compared after the save.
    const Case cases[] = {
        {"a relative link", {{"home/prefs.json", "../data/prefs.json"}}, true},
        {"a link to a link", {{"home/prefs.json", "../home/middle.json"}, {"home/middle.json", "../data/prefs.json"}}, true},
        {"a link to no file yet", {{"home/prefs.json", "../data/prefs.json"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        fs::create_directories(tmp.path() / "home");
        fs::create_directories(tmp.path() / "data");
        const fs::path target = tmp.path() / "data" / "prefs.json";
        if (c.targetExists) {
            writeBytes(target, "{\"LevelsUnlocked\": 2}");
        }
        for (const auto& [link, to] : c.links) {
            fs::create_symlink(to, tmp.path() / link);
        }
        const std::string path = (tmp.path() / "home" / "prefs.json").string();

        SettingsStore store(path);
        EXPECT_EQ(store.load(), std::nullopt);
        EXPECT_EQ(store.getInt("LevelsUnlocked", 0), c.targetExists ? 2 : 0);
        store.setInt("LevelsUnlocked", 3);
        EXPECT_EQ(store.lastError(), std::nullopt);

        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(fs::read_symlink(path), c.links.front().second);
        EXPECT_EQ(filesIn(tmp.path() / "data"), std::vector<std::string>{"prefs.json"});
        // One entry per link, so no temporary file stays beside the links either.
        EXPECT_EQ(filesIn(tmp.path() / "home").size(), c.links.size());
        // Opened by the real path, not through the link, to prove where the value went.
        SettingsStore reread(target.string());
        EXPECT_EQ(reread.load(), std::nullopt);
        EXPECT_EQ(reread.getInt("LevelsUnlocked", 0), 3);
    }
}

// Runs `body` in a child process and returns its exit status (100 when it did not exit).
int inChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// A file that is sound but not ours to use now: it stays as it is, the settings live in memory and
// saves are refused.
TEST(SettingsStoreTest, FileKeptFromUsOrInUseIsLeftAloneAndSavesRefused) {
    struct Case {
        const char* what;
        std::string warning;              // a part of it
        SettingsStore::Values loaded;     // what the store starts from
    };
    const Case cases[] = {
        {"no permission to read", "cannot be opened: Permission denied; starting from defaults, settings are kept in "
                                  "memory and will not be saved", {}},
        {"in use by another process", "is in use by another run of the game; settings are kept in memory and will "
                                      "not be saved", {{"LevelsUnlocked", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const fs::path file = tmp.path() / "prefs.json";
        const std::string content = "{\"LevelsUnlocked\": 5}";
        writeBytes(file, content);
        // The case is told apart by its empty expected values, so a further case with nothing
        // loaded would take the permission branch too.
        const bool permission = c.loaded.empty();

        // The other process holds the file's lock until it is told to go.
        int ready[2], go[2];
        // The ready pipe carries one byte from the holder once it has loaded the file; the go pipe
        // carries one byte back when it may exit. Without the first, the store under test could
        // load before the lock is taken.
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        pid_t holder = -1;
        if (!permission) {
            holder = ::fork();
            if (holder == 0) {
                // The owner stays in scope during the blocking read, which keeps the lock held;
                // the process ending then releases it.
                SettingsStore owner(file.string());
                const bool ok = !owner.load().has_value();
                char byte = ok ? 'y' : 'n';
                (void)!::write(ready[1], &byte, 1);
                (void)!::read(go[0], &byte, 1);
                ::_exit(0);
            }
            char byte = 0;
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
            ASSERT_EQ(byte, 'y');
        } else {
            fs::permissions(file, fs::perms::none);
            // mkdtemp makes the folder accessible to its owner alone. Opening it lets the child
            // enter under another user id, and also lets it create files there, so a refused save
            // cannot be put down to the folder.
            fs::permissions(tmp.path(), fs::perms::all);
        }

        // As a user who may not read the file (root reads anything).
        const int status = inChild([&] {
            if (permission && ::geteuid() == 0 && ::setresuid(65534, 65534, 65534) != 0) {
                return 10;
            }
            SettingsStore store(file.string());
            const std::optional<std::string> warning = store.load();
            if (!warning || warning->find(c.warning) == std::string::npos || warning->find(file.string()) == std::string::npos) {
                std::fprintf(stderr, "warning: %s\n", warning ? warning->c_str() : "none");
                return 11;
            }
            if (store.values() != c.loaded) {
                return 12;
            }
            store.setInt("LevelsUnlocked", 6);
            // Both halves matter: the save is refused, yet the new value 6 is readable from
            // memory, while the file must still say 5.
            if (!store.lastError() || store.getInt("LevelsUnlocked", 0) != 6) {
                return 13;
            }
            return 0;
        });
        EXPECT_EQ(status, 0);
        if (holder > 0) {
            (void)!::write(go[1], "x", 1);
            ::waitpid(holder, nullptr, 0);
        }
        for (int fd : {ready[0], ready[1], go[0], go[1]}) {
            ::close(fd);
        }
        // Makes the file readable again for the comparison below when the test does not run as
        // root.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(readBytes(file), content);
        EXPECT_EQ(filesIn(tmp.path()), std::vector<std::string>{"prefs.json"});
    }
}

TEST(SettingsStoreTest, DefaultPathFollowsTheStateFolder) {
    struct Case {
        const char* xdgStateHome; // nullptr: unset
        const char* expected;
    };
    const Case cases[] = {
        {"/xdg/state", "/xdg/state/downtown/prefs.json"},
        {nullptr, "/home/ann/.local/state/downtown/prefs.json"},
        {"", "/home/ann/.local/state/downtown/prefs.json"},
        {"relative/state", "/home/ann/.local/state/downtown/prefs.json"}, // not an absolute path: ignored
    };
    EnvGuard home("HOME", "/home/ann");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdgStateHome ? c.xdgStateHome : "(unset)");
        // Set anew in each pass and restored at its end, so no case inherits the value of the one
        // before.
        EnvGuard state("XDG_STATE_HOME", c.xdgStateHome);
        EXPECT_EQ(defaultSettingsPath(), c.expected);
    }
}

// A save killed before its rename leaves its temporary file; the next start clears those of
// processes that are gone and leaves alone what may be a save under way.
TEST(SettingsStoreTest, LoadRemovesTemporaryFilesOfProcessesThatAreGone) {
    TempDir tmp;
    const fs::path file = tmp.path() / "prefs.json";
    writeBytes(file, "{\"LevelsUnlocked\": 3}");
    // Yields a process id that was just in use and is now free. The waitpid matters: an exited
    // child that has not been reaped still occupies its id.
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string base = file.string();
    const std::string live = base + ".tmp" + std::to_string(::getppid());   // a process that runs
    const std::string own = base + ".tmp" + std::to_string(::getpid());
    // Of these names only the one ending in the dead process id may vanish. The others belong to
    // running processes, have no number after .tmp, or belong to another file.
    for (const std::string& name : {base + ".tmp" + std::to_string(gone), live, own, base + ".tmpx1",
                                    base + ".tmp", (tmp.path() / "other.json.tmp1").string()}) {
        // The value 9 differs from the 3 in the real file, so the test would notice if a leftover
        // were read as settings.
        writeBytes(name, "{\"LevelsUnlocked\": 9}");
    }
    // The folder takes the next number after the dead process, or the one after that if the next
    // is this test's own id, whose name is already a file. With gone = 500 it is .tmp501, or
    // .tmp502 when the test itself runs as 501.
    fs::create_directory(base + ".tmp" + std::to_string(gone + 1 == ::getpid() ? gone + 2 : gone + 1));

    SettingsStore store(base);
    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_EQ(store.getInt("LevelsUnlocked", 0), 3);
    std::vector<std::string> expected = {"other.json.tmp1", "prefs.json", "prefs.json.tmp",
                                         fs::path(live).filename().string(), fs::path(own).filename().string(),
                                         "prefs.json.tmpx1"};
    // The folder stays whatever its name: only files are removed.
    expected.push_back("prefs.json.tmp" + std::to_string(gone + 1 == ::getpid() ? gone + 2 : gone + 1));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesIn(tmp.path()), expected);
}

// A writer killed at any moment leaves the file with the last or the previous save, never broken.
TEST(SettingsStoreTest, KilledWriterLeavesTheLastOrThePreviousSave) {
    const std::string helper = (fs::path(DT_BINARY).parent_path() / "prefs_writer").string();
    ASSERT_TRUE(fs::exists(helper)) << helper;
    TempDir tmp;
    // The fixed seed repeats the same delays on each run with the same library, though the exact
    // point of the kill still depends on scheduling.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> runMicroseconds(200, 8000);

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Not const, because argv needs mutable char pointers into this string and the one below.
        // Each round has its own file, so an earlier round cannot supply the keys.
        std::string file = (tmp.path() / ("prefs" + std::to_string(round) + ".json")).string();
        std::string program = helper;
        char* argv[] = {program.data(), file.data(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, helper.c_str(), nullptr, nullptr, argv, environ), 0);

        // Wait for the first complete pair, so that both keys must be there afterwards.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Set once a probe has seen B. If the deadline passes first, the writer is still killed
        // and reaped before the assertion reports it.
        bool started = false;
        int status = 0;
        while (!started && std::chrono::steady_clock::now() < deadline) {
            // The writer holds the file's lock: the probe reads it and is told so, nothing else.
            SettingsStore probe(file);
            // FAIL returns from the test at once, so the writer is killed and reaped first;
            // otherwise it would go on writing into a folder being removed.
            if (std::optional<std::string> warning = probe.load();
                warning && warning->find("is in use by another run of the game") == std::string::npos) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                FAIL() << "read while the writer runs: " << *warning;
            }
            started = probe.hasKey("B");
            // With WNOHANG the call returns 0 while the writer runs and its id once it has ended,
            // which must not happen before the kill.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                FAIL() << "the writer stopped by itself with status " << status;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // A further 0.2 to 8 milliseconds of writing moves the kill to a different point of the
        // save cycle in each round.
        std::this_thread::sleep_for(std::chrono::microseconds(runMicroseconds(rng)));
        ::kill(pid, SIGKILL);
        // Waiting until the writer is really gone also means its lock is released, so the load
        // below must give no warning at all, not even that the file is in use.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(started) << "the writer never saved both keys";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        SettingsStore store(file);
        const std::optional<std::string> warning = store.load();
        ASSERT_EQ(warning, std::nullopt) << *warning;
        ASSERT_TRUE(store.hasKey("A"));
        ASSERT_TRUE(store.hasKey("B"));
        const int a = store.getInt("A", 0);
        const int b = store.getInt("B", 0);
        EXPECT_GE(a, 1);
        // A may be one step ahead of B, never behind: a kill between the two saves can leave A = 7
        // with B = 6, and one after both leaves 7 and 7. Any other pair would mean a lost or mixed
        // save.
        EXPECT_TRUE(b == a || b == a - 1) << "A = " << a << ", B = " << b;
    }
}

} // namespace
} // namespace dt
