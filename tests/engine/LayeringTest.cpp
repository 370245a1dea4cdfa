// The layers include downwards only: the engine knows neither the platform packages nor the game,
// and the platform packages do not know the game, so that each can be built and tested below the
// ones above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every `#include "LAYER/…"` of a source file under `folder` that names one of `forbidden`, as
// "file:line: the line".
std::vector<std::string> includesOf(const std::string& folder, const std::vector<std::string>& forbidden)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(DT_SOURCE_DIR) / folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            const auto at = line.find_first_not_of(" \t");
            if (at == std::string::npos || line.compare(at, 8, "#include") != 0) continue;
            const auto quote = line.find('"', at);
            if (quote == std::string::npos) continue;
            for (const std::string& layer : forbidden)
                if (line.compare(quote + 1, layer.size() + 1, layer + "/") == 0)
                    found.push_back(fs::relative(entry.path(), DT_SOURCE_DIR).string() + ":" + std::to_string(number) + ": " + line);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(LayeringTest, EachLayerIncludesOnlyTheLayersBelowIt)
{
    struct Rule {
        std::string folder;
        std::vector<std::string> forbidden;
    };
    const Rule rules[] = {
        {"engine", {"platform", "game", "app", "render"}},
        {"platform", {"game", "app", "render"}},
        {"game", {"app", "render"}},
    };
    for (const Rule& r : rules) EXPECT_EQ(includesOf(r.folder, r.forbidden), std::vector<std::string>{}) << r.folder;
}

} // namespace
