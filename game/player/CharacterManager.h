#pragma once

#include "engine/Assets.h"
#include "engine/Component.h"

#include <array>
#include <string_view>

namespace dt {

class Image;

// The team of three: which character the user controls, and what follows from it. The controlled
// one carries the tag "Player", the others "OtherPlayer"; the follow camera, the map camera, the
// HUD header, the fire button and (when companions follow) the navigation followers all track the
// last switch. Also opens and closes the slide-out panel with the three character buttons.
class CharacterManager : public Component {
public:
    static constexpr std::string_view kTypeName = "CharacterManager";
    static void describe(TypeBuilder<CharacterManager>& t);

    // One set for the whole game (the App keeps it): the next level's manager overwrites it at its
    // first frame.
    struct Team {
        Ref<GameObject> currentCharacter;
        std::array<Ref<GameObject>, 3> characters;
    };

    Ref<GameObject> character1obj;
    Ref<GameObject> character2obj;
    Ref<GameObject> character3obj;
    Ref<GameObject> camerachange;      // carries the on-foot follow camera
    Ref<GameObject> mapcamerachange;   // carries a follow-target utility
    Ref<Image> headerchange;
    SpriteRef character1header;
    SpriteRef character2header;
    SpriteRef character3header;
    Ref<GameObject> characterchange_sprite;   // the switch panel, with its animator
    float changevalue = 0;
    bool changesprite = false;
    Ref<GameObject> gunFireButton;
    bool AIFollowPlayer = false;

    Ref<GameObject> currentCharacter() const;
    Ref<GameObject> character1() const { return character(1); }
    Ref<GameObject> character2() const { return character(2); }
    Ref<GameObject> character3() const { return character(3); }

    void start() override;

    void characterchange1() { characterchange(1); }
    void characterchange2() { characterchange(2); }
    void characterchange3() { characterchange(3); }
    void spritechange();
    void spritechangetozero();
    void SetFollowPlayer();

private:
    Team& team() const;
    Ref<GameObject> character(int n) const;
    void characterchange(int n);
    void setButtonsEnabled(bool on);
    void playPanel(std::string_view state);
};

} // namespace dt
