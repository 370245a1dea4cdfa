#pragma once

#include <string_view>

// The web pages the menus open in the system browser.
namespace dt::links {

inline constexpr std::string_view kPrivacyPolicy = "https://downtown.example.com/privacy-policy";
inline constexpr std::string_view kRateGame = "https://store.example.com/apps/downtown";
inline constexpr std::string_view kMoreGames = "https://store.example.com/developers/downtown-studio";

} // namespace dt::links
