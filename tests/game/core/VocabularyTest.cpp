// Scene data, saved progress and analytics dashboards all hold these exact strings, so a
// well-meant "fix" of a spelling breaks the game. Only the ones that invite such a fix are listed.
#include "game/core/AdPlacements.h"
#include "game/core/Analytics.h"
#include "game/core/AnimParams.h"
#include "game/core/Names.h"
#include "game/core/PrefsKeys.h"
#include "game/core/Routines.h"
#include "game/core/Scenes.h"

#include <gtest/gtest.h>

#include <string_view>

namespace dt {
namespace {

TEST(VocabularyTest, TrickyStringsAreSpelledAsTheGameUsesThem) {
    struct Case {
        std::string_view actual;
        std::string_view expected;
    };
    const Case cases[] = {
        {names::kMainCameraObject, "_Main Camera"},
        {names::kImage1, "Image (1)"},
        {names::kEnemyRightForeArm, "mixamorig:RightForeArm"},
        {children::kHips, "mixamorig:Hips"},
        {children::kPedestrianParts[5], "Hair_1"},
        {children::kPedestrianParts[8], "WhiteClown"},
        {analytics::kEventName, "CutomEvent"},
        {routines::kLoadIronSouce, "LoadIronSouce"},
        {routines::kSliderminus, "sliderminus"},
        {anim::kReloadStunt, "reload_Stunt"},
        {anim::kCharacChange, "characchange"},
        {ads::kLoading2Log, "Loading two ads call"},
        // Saved progress is read back under these keys.
        {prefs::kLevelsUnlocked, "LevelsUnlocked"},
        {prefs::kNextLevel, "NextLevel"},
        {prefs::kShowAds, "ShowAds"},
        {prefs::kSetConsent, "setConsent"},
        {prefs::kShowConsent, "showConsent"},
        {prefs::kComingFromOtherScene, "Coming_From_OtherScene"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(VocabularyTest, PlacementNumbersAndBuildIndicesMatchTheSceneData) {
    EXPECT_EQ(static_cast<int>(AdScene::Loading2), 2);
    EXPECT_EQ(static_cast<int>(AdScene::Pause), 3);
    EXPECT_EQ(static_cast<int>(AdScene::Complete), 4);
    EXPECT_EQ(static_cast<int>(AdScene::Fail), 5);
    EXPECT_EQ(scenes::kMainMenu, 0);
    EXPECT_EQ(scenes::kFirstLevel, 1);
    EXPECT_EQ(scenes::kLastLevel, 9);
    EXPECT_EQ(scenes::kSceneCount, 10);
}

} // namespace
} // namespace dt
