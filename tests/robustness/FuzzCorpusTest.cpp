// Every file of fuzz/corpus/ (the broken files the fuzzers start from, and every input that ever
// failed one) goes once more through the fuzzers' entry points, under the normal build.
#include "fuzz/Entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace dt {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusFiles(const std::string& target)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(DT_SOURCE_DIR) / "fuzz" / "corpus" / target))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzCorpusTest, EveryFileIsRefusedClearlyOrTakenWhole)
{
    struct Target {
        const char* name;
        std::string (*entry)(std::string_view);
    };
    const Target targets[] = {
        {"scene", fuzz::sceneText},
        {"scenario", fuzz::scenarioText},
        {"settings", fuzz::settingsFile},
        {"buildlist", fuzz::buildList},
        {"model", fuzz::modelFile},
    };
    for (const Target& t : targets) {
        const std::vector<fs::path> files = corpusFiles(t.name);
        EXPECT_FALSE(files.empty()) << "no corpus for " << t.name;
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.filename().string());
            EXPECT_EQ(t.entry(fuzz::readFile(file)), "");
        }
    }
}

} // namespace
} // namespace dt
