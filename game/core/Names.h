#pragma once

#include <array>
#include <string_view>

// Names of scene objects that the game looks up or compares. Spaces, punctuation and underscores are
// part of the name.
namespace dt::names {

// Looked up in the loaded scene (first active object of that name).
inline constexpr std::string_view kGameManager = "GameManager";
inline constexpr std::string_view kUIController = "UIController";
inline constexpr std::string_view kMiniMapCamera = "MiniMapCamera";
inline constexpr std::string_view kMainCameraObject = "_Main Camera";
inline constexpr std::string_view kThirdPersonController = "ThirdPersonController";
inline constexpr std::string_view kCharacterButton1 = "g1";
inline constexpr std::string_view kCharacterButton2 = "g2";
inline constexpr std::string_view kCharacterButton3 = "g3";
inline constexpr std::string_view kChildSlider = "ChildSlider"; // carries the slider count-down
inline constexpr std::string_view kImage1 = "Image (1)";        // the police image with a scale tween
inline constexpr std::string_view kDebugText = "DebugText";

// Compared with an object's own name.
inline constexpr std::string_view kPoliceDisguise = "PoliceDisguise";
// Only this bone of an enemy deals melee damage.
inline constexpr std::string_view kEnemyRightForeArm = "mixamorig:RightForeArm";

} // namespace dt::names

// Names of direct children looked up under their owner.
namespace dt::children {

// Parts of a pedestrian's look, in the order they are hidden and shown.
inline constexpr auto kPedestrianParts =
    std::to_array<std::string_view>({"Tops", "Bottoms", "Body", "Shoes", "Eyes", "Hair_1", "Hair_2", "Hair",
                                     "WhiteClown", "Mesh", "Tunic", "Hats", "Beards"});
inline constexpr std::string_view kEnemyCamera = "Camera";      // under an enemy
inline constexpr std::string_view kEngineSound = "engineSound"; // under a traffic car
inline constexpr std::string_view kSkidSound = "skidSound";     // under a traffic car
inline constexpr std::string_view kHips = "mixamorig:Hips";     // an enemy's ragdoll root

} // namespace dt::children

// Rendering layers radar markers move between.
namespace dt::layers {

inline constexpr std::string_view kRadar = "Radar";
inline constexpr std::string_view kInvisible = "Invisible";

} // namespace dt::layers
