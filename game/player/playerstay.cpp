/*
 * Switches a group of companions between standing still and following by writing their navigation
 * agents' speeds. speedset alternates on s_set, which is true while they are held, and changes the
 * header picture along with the speeds.
 */
#include "game/player/playerstay.h"

#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/nav/NavComponents.h"

namespace dt {

void playerstay::describe(TypeBuilder<playerstay>& t)
{
    t.summary("Stay/follow toggle of the companions: speedset holds every listed companion (agent speed 0, "
              "character1header) or lets the first three follow at 0.85, 1 and 0.7 m/s (character2header).");
    t.field("characterspeed", &playerstay::characterspeed);
    t.field("s_set", &playerstay::s_set);
    t.field("headerchange", &playerstay::headerchange);
    t.field("character1header", &playerstay::character1header);
    t.field("character2header", &playerstay::character2header);
    t.op("speedset", &playerstay::speedset);
}

namespace {

// An empty reference or an object without a NavAgent is skipped, so gaps in the list do no harm.
void setAgentSpeed(const Ref<GameObject>& companion, float speed)
{
    if (GameObject* o = companion.get())
        if (auto* agent = o->getComponent<NavAgent>()) agent->speed = speed;
}

} // namespace

void playerstay::speedset()
{
    // With s_set at its default of false, the first press holds everyone. Releasing sets only the
    // first three speeds, so a held fourth companion stays at 0.
    if (s_set) {
        // A list shorter than three lets only the companions it has follow.
        for (std::size_t i = 0; i < std::size(kFollowSpeeds) && i < characterspeed.size(); ++i)
            setAgentSpeed(characterspeed[i], kFollowSpeeds[i]);
        if (Image* header = headerchange.get()) header->sprite = character2header;
        s_set = false;
    } else {
        for (const Ref<GameObject>& c : characterspeed) setAgentSpeed(c, 0);
        if (Image* header = headerchange.get()) header->sprite = character1header;
        s_set = true;
    }
}

} // namespace dt
