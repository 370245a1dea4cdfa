/*
 * Hands control from one of three characters to another by moving the "Player" tag, then points
 * what tracks the controlled one at the new holder. start() fills the shared Team from this
 * level's fields before the first switch, because characterchange() takes its candidates from the
 * Team and not from the fields. A switch writes the tags before it calls SetFollowPlayer(), which
 * finds leader and companions by tag alone. The button panel keeps its own open flag, and meets
 * the switch only in the enabled state of the three buttons.
 */
#include "game/player/CharacterManager.h"

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/nav/NavComponents.h"
#include "game/core/AnimParams.h"
#include "game/core/Names.h"
#include "game/core/Tags.h"
#include "game/hud/LookAt.h"
#include "game/level/GameManager.h"
#include "game/level/UIController.h"
#include "game/player/ThirdPersonUserControl.h"
#include "platform/Cameras.h"
#include "platform/FollowTarget.h"

#include <string>

namespace dt {

void CharacterManager::describe(TypeBuilder<CharacterManager>& t)
{
    t.summary("Character switching for a team of three: characterchange1/2/3 give the \"Player\" tag to one "
              "character (\"OtherPlayer\" to the others) and point the follow camera, the map camera, the header "
              "picture and the fire button at it; with AIFollowPlayer the others walk after it. spritechange and "
              "spritechangetozero open and close the panel of the buttons \"g1\", \"g2\" and \"g3\". "
              "currentCharacter and character1..3 are shared by the whole game.");
    t.property("currentCharacter", &CharacterManager::currentCharacter);
    t.property("character1", &CharacterManager::character1);
    t.property("character2", &CharacterManager::character2);
    t.property("character3", &CharacterManager::character3);
    t.field("character1obj", &CharacterManager::character1obj);
    t.field("character2obj", &CharacterManager::character2obj);
    t.field("character3obj", &CharacterManager::character3obj);
    t.field("camerachange", &CharacterManager::camerachange);
    t.field("mapcamerachange", &CharacterManager::mapcamerachange);
    t.field("headerchange", &CharacterManager::headerchange);
    t.field("character1header", &CharacterManager::character1header);
    t.field("character2header", &CharacterManager::character2header);
    t.field("character3header", &CharacterManager::character3header);
    t.field("characterchange_sprite", &CharacterManager::characterchange_sprite);
    t.field("changevalue", &CharacterManager::changevalue);
    t.field("changesprite", &CharacterManager::changesprite);
    t.field("gunFireButton", &CharacterManager::gunFireButton);
    t.field("AIFollowPlayer", &CharacterManager::AIFollowPlayer);
    t.op("characterchange1", &CharacterManager::characterchange1);
    t.op("characterchange2", &CharacterManager::characterchange2);
    t.op("characterchange3", &CharacterManager::characterchange3);
    t.op("spritechange", &CharacterManager::spritechange);
    t.op("spritechangetozero", &CharacterManager::spritechangetozero);
    t.op("SetFollowPlayer", &CharacterManager::SetFollowPlayer);
}

// Const although it returns a mutable reference: the Team belongs to the App, so writing to it
// changes nothing in this component.
CharacterManager::Team& CharacterManager::team() const { return app().shared<Team>(); }

Ref<GameObject> CharacterManager::currentCharacter() const { return team().currentCharacter; }

// n counts from 1 and must be 1 to 3, since it is used without a range check; character 3 sits in
// slot 2.
Ref<GameObject> CharacterManager::character(int n) const { return team().characters[n - 1]; }

void CharacterManager::start()
{
    Team& t = team();
    t.characters = {character1obj, character2obj, character3obj};
    // If character1obj is empty this returns early, and tags, cameras and the shared number stay
    // as they were.
    characterchange1();
}

void CharacterManager::characterchange(int n)
{
    Team& t = team();
    GameObject* chosen = t.characters[n - 1].get();
    // Without the character there is nobody to hand the "Player" tag to; taking it from the one who
    // has it would leave the level without a player.
    if (!chosen) return;

    // A reference, so the log shows the number before the switch: going from 1 to 3 logs "1", and
    // the new value is stored further down.
    int& number = app().shared<CharacterNumber>().value;
    app().log(std::to_string(number));

    // Rewrites the tag of each filled slot, so that at most one of them is the player. With n = 2,
    // slot 1 gets "Player" and slots 0 and 2 get "OtherPlayer".
    for (int i = 0; i < 3; ++i)
        if (GameObject* c = t.characters[i].get()) c->setTag(std::string(i == n - 1 ? tags::kPlayer : tags::kOtherPlayer));

    if (GameObject* cam = camerachange.get())
        if (auto* follow = cam->getComponent<FollowCamera>()) follow->target = chosen;
    if (GameObject* map = mapcamerachange.get())
        if (auto* follow = map->getComponent<FollowTarget>()) follow->target = chosen;

    number = n;
    const SpriteRef headers[] = {character1header, character2header, character3header};
    if (Image* header = headerchange.get()) header->sprite = headers[n - 1];
    t.currentCharacter = chosen;

    // Must come after the tags are set, or the companions would follow the previous player.
    if (AIFollowPlayer) SetFollowPlayer();

    // Only the first character carries the gun.
    if (n == 1) {
        if (GameObject* fire = gunFireButton.get()) fire->setActive(true);
        setButtonsEnabled(true);
    } else {
        setButtonsEnabled(true);
        if (GameObject* fire = gunFireButton.get()) fire->setActive(false);
    }
}

// Gives the tagged player to the sticks and the "OtherPlayer" objects to navigation. It works from
// the tags and not from the Team, so an object outside the team with that tag follows too.
void CharacterManager::SetFollowPlayer()
{
    GameObject* player = app().findWithTag(tags::kPlayer);
    for (GameObject* other : app().findAllWithTag(tags::kOtherPlayer)) {
        if (auto* follower = other->getComponent<NavFollower>()) {
            follower->target = player;
            follower->setEnabled(true);
        }
        // Stick control goes off as the follower goes on, so that the two do not both steer one
        // character.
        if (auto* control = other->getComponent<ThirdPersonUserControl>()) control->setEnabled(false);
        if (auto* agent = other->getComponent<NavAgent>()) agent->setEnabled(true);
    }
    // The reverse for the leader, who may have been a companion until this switch and still have
    // its follower and agent running.
    if (player) {
        if (auto* follower = player->getComponent<NavFollower>()) follower->setEnabled(false);
        if (auto* control = player->getComponent<ThirdPersonUserControl>()) control->setEnabled(true);
        if (auto* agent = player->getComponent<NavAgent>()) agent->setEnabled(false);
    }
    // The level's arrow moves along with the player only here, so a switch with AIFollowPlayer off
    // leaves its target alone. A missing link in the chain skips the step.
    if (GameObject* gmObject = app().find(names::kGameManager))
        if (auto* gm = gmObject->getComponent<GameManager>())
            if (LookAt2D* arrow = gm->arrow2D.get())
                if (auto* follow = arrow->gameObject().getComponent<FollowTarget>()) follow->target = player;
}

// Toggles the panel: changesprite is true while it is open, and the buttons are enabled or
// disabled to match.
void CharacterManager::spritechange()
{
    if (changesprite) {
        playPanel(anim::kMinusChange);
        changesprite = false;
        setButtonsEnabled(false);
    } else {
        playPanel(anim::kCharacChange);
        changesprite = true;
        setButtonsEnabled(true);
    }
}

// Closes the panel whatever its state, so the next spritechange() opens it.
void CharacterManager::spritechangetozero()
{
    playPanel(anim::kMinusChange);
    changesprite = false;
    setButtonsEnabled(false);
}

// Looks the buttons up by name at each call and skips those not found. Only the Button component
// is switched; the object's active state is untouched.
void CharacterManager::setButtonsEnabled(bool on)
{
    for (std::string_view name : {names::kCharacterButton1, names::kCharacterButton2, names::kCharacterButton3})
        if (GameObject* o = app().find(name))
            if (auto* button = o->getComponent<Button>()) button->setEnabled(on);
}

// Without a panel or animator nothing plays, but the callers still update changesprite and the
// buttons.
void CharacterManager::playPanel(std::string_view state)
{
    if (GameObject* panel = characterchange_sprite.get())
        if (auto* animator = panel->getComponent<Animator>()) animator->play(state);
}

} // namespace dt
