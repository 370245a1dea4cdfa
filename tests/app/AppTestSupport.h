/*
 * Runs the program's command line inside the test process, keeping its status and both output
 * streams as values to compare. It also gives tests paths into the source tree and a temporary
 * folder for the files they write.
 */
#pragma once

#include "app/Cli.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace dt::test {

struct CliResult {
    int status = 0;
    std::string out;
    std::string err;
};

// The program, in this process.
inline CliResult runDowntown(const std::vector<std::string>& args)
{
    std::ostringstream out, err;
    CliResult r;
    r.status = runCli(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

inline std::string sourcePath(const std::string& relative) { return (std::filesystem::path(DT_SOURCE_DIR) / relative).string(); }
// The demo scene as build index 0.
inline std::string buildList() { return sourcePath("tests/app/build.json"); }

// A folder of the test's own, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder()
    {
        // The process id keeps test programs running side by side apart, the counter the folders
        // within one process.
        static int count = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("downtown-app-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        // With an error code remove_all reports failure without throwing, which in a destructor
        // would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Replaces a file of the same name and returns its full path, ready for a command line.
    std::string write(const std::string& name, const std::string& text) const
    {
        const auto p = path_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

} // namespace dt::test
