/*
 * Feeds one-line "ads" actions to the play-script planner and checks that impossible ones are
 * refused with a helpful reason while valid ones pass. Each call writes a throwaway script, plans
 * it without running it and returns the problems the planner collected.
 */
#include "tests/app/AppTestSupport.h"

#include "app/ComponentList.h"
#include "app/Run.h"

#include <gtest/gtest.h>

namespace dt::test {
namespace {

std::vector<LoadProblem> adsScriptProblems(const std::string& line)
{
    TempFolder folder;
    PlayOptions options;
    options.script = folder.write("ads.play", "scene " + sourcePath("tests/game/ads/ads_menu.json") + "\n" + line + "\n");
    options.buildList = buildList();
    options.buildListGiven = true;
    std::vector<LoadProblem> problems;
    planRun(options, makeRegistry(), problems);
    return problems;
}

TEST(AdsAction, RefusesWhatNoSimulatorCanDo)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"at 1 ads Admob interstitial", "expected \"ads NETWORK"},
        {"at 1 ads Unity interstitial ready", "unknown ad network \"Unity\""},
        {"at 1 ads admob interstitial ready", "unknown ad network \"admob\""},
        {"at 1 ads Vexel banner ready", "bad ad format \"banner\""},
        {"at 1 ads Applovin rewarded ready", "Applovin has no rewarded videos"},
        {"at 1 ads Admob interstitial finish", "for rewarded videos only"},
        {"at 1 ads Ironsource rewarded later", "bad ad policy \"later\""},
    };
    for (const auto& [line, reason] : cases) {
        auto problems = adsScriptProblems(line);
        // Exactly one problem also shows that the scene line and the build list add none of their
        // own.
        ASSERT_EQ(problems.size(), 1u) << line;
        EXPECT_EQ(problems[0].where, "line 2") << line;
        EXPECT_NE(problems[0].reason.find(reason), std::string::npos) << problems[0].text();
    }
    for (const char* good : {"at 1 ads Admob rewarded skip", "at 1 ads Applovin interstitial empty", "at 1 ads Vexel rewarded fail",
                             "at 1 ads Ironsource interstitial ready"})
        EXPECT_TRUE(adsScriptProblems(good).empty()) << good;
}

} // namespace
} // namespace dt::test
