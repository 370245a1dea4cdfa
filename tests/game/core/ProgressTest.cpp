#include "game/core/Progress.h"

#include <gtest/gtest.h>

#include <optional>

namespace dt::progress {
namespace {

TEST(ProgressTest, LevelAfterGoesBackToTheMainMenuAfterTheLastLevel) {
    struct Case {
        int level;
        int expected;
    };
    const Case cases[] = {{0, 1}, {1, 2}, {4, 5}, {8, 9}, {9, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(levelAfter(c.level), c.expected) << "after level " << c.level;
    }
}

TEST(ProgressTest, CompletingALevelUnlocksTheNextOnlyWhenItIsNotAReplay) {
    struct Case {
        int level;
        int stored;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {1, 0, 2}, // first completion with nothing stored yet
        {1, 1, 2},
        {4, 3, 5},            // level above the stored value
        {3, 5, std::nullopt}, // replay of an earlier level keeps the progress
        {8, 8, 9},
        {8, 0, 9},
        {9, 9, std::nullopt}, // the last level unlocks nothing
        {9, 0, std::nullopt},
        {0, 0, 1},            // index 0 counts like any scene before the last level
        {0, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(levelsUnlockedAfterCompleting(c.level, c.stored), c.expected)
            << "level " << c.level << ", stored " << c.stored;
    }
}

} // namespace
} // namespace dt::progress
