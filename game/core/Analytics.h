#pragma once

#include <string_view>

// Analytics: every event has the same name and a payload of exactly one key and text value.
namespace dt::analytics {

// The misspelling is the event's real name; dashboards count it under this name.
inline constexpr std::string_view kEventName = "CutomEvent";

// Payload keys.
inline constexpr std::string_view kMainMenu = "MainMenu";
inline constexpr std::string_view kGamePlay = "GamePlay";

// Values under "MainMenu".
inline constexpr std::string_view kStart = "Start";
inline constexpr std::string_view kPlayClickedStart = "PlayClickedStart";
inline constexpr std::string_view kPlayClickedEnd = "PlayClickedEnd";
inline constexpr std::string_view kLevelSelectionStart = "LevelSelectionStart";
inline constexpr std::string_view kLevelSelectionEnd = "LevelSelectionEnd";
inline constexpr std::string_view kEnd = "End";

// Values under "GamePlay".
inline constexpr std::string_view kPauseClickedStart = "PauseClickedStart";
inline constexpr std::string_view kPauseClickedEnd = "PauseClickedEnd";
inline constexpr std::string_view kLevelCompleteStart = "LevelCompleteStart";
inline constexpr std::string_view kLevelCompleteEnd = "LevelCompleteEnd";
inline constexpr std::string_view kLevelFailed = "LevelFailed";
inline constexpr std::string_view kBackButtonClicked = "BackButtonClicked";

} // namespace dt::analytics
