// The settings store under fire: starts progress_writer (a game saving its progress in a loop) on
// one settings file, kills it with SIGKILL at a random moment, and reads the file back the way the
// game does. Every key must hold the value of its last complete save or the one being written when
// the kill came; the file must never be broken, and no temporary file may stay. Then the next round starts a new writer on the same
// file, as a player starts the game again after a crash.
// Usage: settings_under_fire ROUNDS [SEED]
#include "engine/SettingsStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Longest a writer runs after loading the file before its kill; the kill lands anywhere from
// before its first save to dozens of saves in.
constexpr int kMaxRunMicroseconds = 20000;

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "dt-under-fire-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("settings_under_fire: mkdtemp");
            std::exit(1);
        }
        path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct Writer {
    pid_t pid = -1;
    int out = -1;   // the read end of its stdout
};

Writer start(const std::string& program, const std::string& file)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        std::perror("settings_under_fire: pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string arg0 = program, arg1 = file;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    Writer w;
    if (::posix_spawn(&w.pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
        std::perror("settings_under_fire: cannot start the writer");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    w.out = fds[0];
    return w;
}

// What the writer reported up to its first line's end (or its end, or 10 s).
std::string firstLine(int fd)
{
    std::string text;
    char c = 0;
    pollfd p{fd, POLLIN, 0};
    while (text.find('\n') == std::string::npos && ::poll(&p, 1, 10000) == 1) {
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text += c;
    }
    return text;
}

// Everything the writer reported, up to its end.
std::string drain(int fd)
{
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: settings_under_fire ROUNDS [SEED]\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const unsigned seed = argc == 3 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : std::random_device{}();
    const std::string writer = (fs::canonical("/proc/self/exe").parent_path() / "progress_writer").string();
    if (!fs::exists(writer)) {
        std::fprintf(stderr, "settings_under_fire: no %s\n", writer.c_str());
        return 1;
    }

    TempDir tmp;
    const std::string file = (tmp.path() / "prefs.json").string();
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> runFor(0, kMaxRunMicroseconds);

    // The value of each key's last complete save: what the file held after the last round, then what
    // this round's writer reported.
    std::map<std::string, int> saved;
    long saves = 0;
    int inFlightKills = 0, beforeFirstSave = 0;
    auto fail = [&](int round, const std::string& why) {
        std::fprintf(stderr, "settings_under_fire: round %d (seed %u): %s\n", round, seed, why.c_str());
        return 1;
    };

    for (int round = 1; round <= rounds; ++round) {
        Writer w = start(writer, file);
        // Once it has read the file (its first line), it runs for a random while.
        std::string reported = firstLine(w.out);
        std::this_thread::sleep_for(std::chrono::microseconds(runFor(rng)));
        ::kill(w.pid, SIGKILL);
        reported += drain(w.out);
        ::close(w.out);
        int status = 0;
        ::waitpid(w.pid, &status, 0);
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
            return fail(round, "the writer ended by itself with status " + std::to_string(status));

        // "start VALUE KEY…", then "KEY VALUE" for each complete save.
        std::istringstream lines(reported);
        std::string line;
        std::vector<std::string> order;
        std::optional<std::pair<std::string, int>> inFlight;   // the save that may have been under way
        bool any = false;
        while (std::getline(lines, line)) {
            if (lines.eof()) break;   // a report cut short by the kill
            std::istringstream words(line);
            std::string key;
            int value = 0;
            if (!(words >> key >> value)) return fail(round, "a report the writer cannot have made: " + line);
            if (key == "start") {
                if (saved.empty() && value != 0) return fail(round, "the first writer found values in a new file");
                for (std::string k; words >> k;) order.push_back(k);
                if (order.empty()) return fail(round, "the writer named no key");
                inFlight = std::make_pair(order.front(), value + 1);
                continue;
            }
            if (order.empty() || !inFlight || inFlight->first != key || inFlight->second != value)
                return fail(round, "the writer saved out of turn: " + line);
            saved[key] = value;
            ++saves;
            any = true;
            // Keys are saved in turn, one value per pass.
            const auto at = std::find(order.begin(), order.end(), key) - order.begin();
            inFlight = static_cast<std::size_t>(at + 1) < order.size() ? std::make_pair(order[at + 1], value)
                                                                     : std::make_pair(order.front(), value + 1);
        }
        if (!any) ++beforeFirstSave;

        dt::SettingsStore store(file);
        if (std::optional<std::string> warning = store.load()) return fail(round, "the file is broken: " + *warning);
        for (const auto& [k, v] : store.values()) {
            auto it = saved.find(k);
            const bool wasSaved = it != saved.end() && it->second == v;
            const bool wasUnderWay = inFlight && inFlight->first == k && inFlight->second == v;
            if (wasUnderWay && !wasSaved) ++inFlightKills;
            if (!wasSaved && !wasUnderWay)
                return fail(round, k + " = " + std::to_string(v) + ", but its last complete save was " +
                                       (it == saved.end() ? std::string("none") : std::to_string(it->second)));
        }
        for (const auto& [k, v] : saved)
            if (!store.hasKey(k)) return fail(round, k + " is gone; its last complete save was " + std::to_string(v));
        // What the file holds is what the game starts from next time.
        saved.clear();
        for (const auto& [k, v] : store.values()) saved[k] = v;
        // The load cleared the killed writer's temporary file; nothing else may appear.
        for (const auto& entry : fs::directory_iterator(tmp.path())) {
            const std::string name = entry.path().filename().string();
            if (name != "prefs.json") return fail(round, "a file left beside the settings: " + name);
        }
    }
    std::printf("settings under fire: %d rounds (seed %u), %ld complete saves; %d kills before the first save of "
                "their round, %d kills that kept the save under way; every read-back held the last or the "
                "previous value of every key, and no file was left beside it\n",
                rounds, seed, saves, beforeFirstSave, inFlightKills);
    return 0;
}
