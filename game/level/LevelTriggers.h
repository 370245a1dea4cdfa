#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// The closing sequence of the game: when the player leaves the volume, the fade closes after
// 2.5 s and the main menu loads after 10 s. Every exit starts both waits again.
class win : public Component {
public:
    static constexpr std::string_view kTypeName = "win";
    static void describe(TypeBuilder<win>& t);

    static constexpr float kFadeDelay = 2.5f;

    Ref<GameObject> showcontinue;
    Ref<GameObject> fade;   // carries the fade overlay's PanelTween

    void onTriggerExit(Collider& other) override;

    Routine fade_black();
    Routine mainmenu();
};

// An end volume: an enemy reaching it first fails the level, the player reaching it completes the
// level and makes every enemy vanish.
class endgame : public Component {
public:
    static constexpr std::string_view kTypeName = "endgame";
    static void describe(TypeBuilder<endgame>& t);

    void onTriggerEnter(Collider& other) override;
};

// Stops the arriving player and shows a text; the entry that brings the count to 2 completes the
// level.
class nexttoplayer : public Component {
public:
    static constexpr std::string_view kTypeName = "nexttoplayer";
    static void describe(TypeBuilder<nexttoplayer>& t);

    Ref<GameObject> textshow;
    int enter = 0;

    void onTriggerEnter(Collider& other) override;
};

// Advances the objective once, on the first entry of the player or the driven car.
class objchange : public Component {
public:
    static constexpr std::string_view kTypeName = "objchange";
    static void describe(TypeBuilder<objchange>& t);

    void onTriggerEnter(Collider& other) override;
};

} // namespace dt
