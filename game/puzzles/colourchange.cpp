/*
 * Recolours a UI image every frame as a function of the game clock. start finds the image and, if
 * asked, launches the Disable routine; update then writes the result of colourAt. No phase is
 * stored, so instances with equal durations pulse in step whenever they were started.
 */
#include "game/puzzles/colourchange.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace dt {

void colourchange::describe(TypeBuilder<colourchange>& t)
{
    t.summary("Pulses the colour of the UI image on its object from colorStart to colorEnd in duration seconds and "
              "back (scaled time since the start of the game); with disable, switches its object off disableDelay "
              "seconds after its first frame (the routine Disable).");
    t.field("colorStart", &colourchange::colorStart);
    t.field("colorEnd", &colourchange::colorEnd);
    t.field("duration", &colourchange::duration);
    t.field("image", &colourchange::image);
    t.field("disable", &colourchange::disable);
    t.field("disableDelay", &colourchange::disableDelay);
    t.routine("Disable", &colourchange::Disable);
    t.validate([](const colourchange& c) {
        std::vector<std::pair<std::string, std::string>> out;
        // The pulse divides by its duration.
        if (!(c.duration > 0)) out.emplace_back("duration", "must be above 0 seconds, got " + formatNumber(c.duration));
        if (!(c.disableDelay >= 0))
            out.emplace_back("disableDelay", "must be 0 seconds or more, got " + formatNumber(c.disableDelay));
        return out;
    });
}

void colourchange::start()
{
    // The lookup overwrites any image assigned beforehand, so the component works on its own
    // object's Image.
    image = gameObject().getComponent<Image>();
    if (disable) startRoutine("Disable");
}

void colourchange::update()
{
    if (Image* i = image.get()) i->color = colourAt(app().time().time());
}

Color colourchange::colourAt(double t) const
{
    if (!(duration > 0)) return colorStart;   // set by code to a duration the pulse cannot divide by
    const double d = duration;
    // p rises from 0 to d and falls back over a period of 2d. With d = 2, t = 3 gives 2 - |3 - 2|
    // = 1, so f is 0.5, halfway back to colorStart; t = 2 gives f = 1, which is colorEnd.
    const double p = d - std::abs(std::fmod(t, 2 * d) - d);
    const float f = static_cast<float>(p / d);
    return Color{colorStart.r + (colorEnd.r - colorStart.r) * f, colorStart.g + (colorEnd.g - colorStart.g) * f,
                 colorStart.b + (colorEnd.b - colorStart.b) * f, colorStart.a + (colorEnd.a - colorStart.a) * f};
}

Routine colourchange::Disable()
{
    co_await seconds(disableDelay);
    // This switches off the whole object, not just the pulse.
    gameObject().setActive(false);
}

} // namespace dt
