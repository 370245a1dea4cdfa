#pragma once

#include <string_view>

// Keys of the persisted settings store. All values are integers.
namespace dt::prefs {

// Highest level number the player may start (levels 1 to this value).
inline constexpr std::string_view kLevelsUnlocked = "LevelsUnlocked";
// The main menu and the level-complete step read a missing value as 0, the carousel as 1.
inline constexpr int kLevelsUnlockedDefault = 0;
inline constexpr int kLevelsUnlockedCarouselDefault = 1;

// Written (always 0) when a level is loaded from the main menu; never read.
inline constexpr std::string_view kNextLevel = "NextLevel";
inline constexpr int kNextLevelWritten = 0;

// Nonzero suppresses interstitial and banner adverts. Never written by the game.
inline constexpr std::string_view kShowAds = "ShowAds";

// 1 when the user accepted personalised adverts.
inline constexpr std::string_view kSetConsent = "setConsent";
// 1 once the consent dialog was answered; 0 shows it at the next start-up.
inline constexpr std::string_view kShowConsent = "showConsent";
// 1 would skip the consent start-up once; the game only ever writes 0.
inline constexpr std::string_view kComingFromOtherScene = "Coming_From_OtherScene";

} // namespace dt::prefs
