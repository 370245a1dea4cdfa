/*
 * Registers one scene check that walks the components of every object in the scene and passes each
 * slider_dec and HackingPanelScript to its own test. The tests read the scene without changing it
 * and hand what they find to the report callback. Each report carries a JSON pointer, built from
 * placeOf and the component's index, that leads back to the entry in the file.
 */
#include "game/puzzles/PuzzleSceneChecks.h"

#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/Scene.h"
#include "engine/UI.h"
#include "game/puzzles/HackingPanelScript.h"
#include "game/puzzles/slider_dec.h"

#include <algorithm>
#include <functional>
#include <string>

namespace dt {

namespace {

using Report = std::function<void(const std::string& where, const std::string& reason)>;

// The JSON pointer of a loaded object in its file: the loader builds objects and their components in
// file order, so the positions in the scene are the positions in the file.
std::string placeOf(const Scene& scene, const GameObject& o)
{
    // The path is built from the root down by recursion: the second child of the third root object
    // gives /objects/2/children/1.
    if (const GameObject* parent = o.parent()) {
        const auto& kids = parent->transform().children();
        const auto at = std::find(kids.begin(), kids.end(), &o) - kids.begin();
        return placeOf(scene, *parent) + "/children/" + std::to_string(at);
    }
    std::size_t root = 0;
    // The list can hold children among the roots, so only objects without a parent advance the
    // index: for A, a child of A, then B, the result for B is /objects/1.
    for (const auto& other : scene.objects.objects()) {
        if (other.get() == &o) break;
        if (!other->parent()) ++root;
    }
    return "/objects/" + std::to_string(root);
}

void checkCountdown(const GameObject& o, const std::string& where, const Report& report)
{
    const Slider* s = o.getComponent<Slider>();
    // Without a Slider there is no range to judge, so the remaining tests are skipped.
    if (!s) {
        report(where, "slider_dec counts down the Slider on its own object, and this object has none");
        return;
    }
    // The count-down ends only when the value reaches exactly 0 in steps of 0.05.
    if (s->minValue != 0 || !(s->maxValue > 0))
        report(where, "slider_dec needs its Slider's range to run from 0 up (minValue 0, maxValue above 0), got " +
                          formatNumber(s->minValue) + " to " + formatNumber(s->maxValue));
    if (s->wholeNumbers) report(where, "slider_dec steps its Slider by 0.05, which a Slider with wholeNumbers cannot hold");
}

void checkPanel(const HackingPanelScript& panel, const std::string& where, const Report& report)
{
    // A full image counts as a finished hack.
    if (const Image* splash = panel.hackingSplash.get(); splash && splash->fillAmount() == 1.0f)
        report(where + "/hackingSplash", "its Image starts full (fillAmount 1), so the hack would complete at the "
                                         "first frame without a press; give it a fillAmount below 1");
}

} // namespace

void addPuzzleSceneChecks(Registry& r)
{
    r.addSceneCheck([](const Scene& scene, const Report& report) {
        for (const auto& o : scene.objects.objects()) {
            const auto& components = o->components();
            for (std::size_t k = 0; k < components.size(); ++k) {
                const Component* c = components[k].get();
                const bool countdown = dynamic_cast<const slider_dec*>(c) != nullptr;
                const auto* panel = dynamic_cast<const HackingPanelScript*>(c);
                // Other components are dropped before the path is built, because placeOf searches
                // sibling and object lists each time.
                if (!countdown && !panel) continue;
                const std::string where = placeOf(scene, *o) + "/components/" + std::to_string(k);
                if (countdown) checkCountdown(*o, where, report);
                if (panel) checkPanel(*panel, where, report);
            }
        }
    });
}

} // namespace dt
