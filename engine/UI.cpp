/*
 * Publishes the widgets' fields to the type system by name and holds the logic that keeps their
 * values in range and runs their bindings. Button events pass through accepts() before any binding
 * runs. Slider values pass through constrain() both when set and when read, so a later change of
 * the range takes effect without storing the value again.
 */
#include "engine/UI.h"

#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>

namespace dt {

void Anchor::describe(TypeBuilder<Anchor>& t)
{
    t.summary("Pins a UI object to a point of its parent's box (a corner, an edge's middle, the centre) or "
              "stretches it between two.");
    t.field("anchorMin", &Anchor::anchorMin);
    t.field("anchorMax", &Anchor::anchorMax);
    t.field("offsetMin", &Anchor::offsetMin);
    t.field("offsetMax", &Anchor::offsetMax);
    t.field("canvas", &Anchor::canvas);
}

void Text::describe(TypeBuilder<Text>& t)
{
    t.summary("UI text label.");
    t.field("text", &Text::text);
    t.field("fontSize", &Text::fontSize);
    t.field("color", &Text::color);
    t.field("size", &Text::size);
}

void Image::describe(TypeBuilder<Image>& t)
{
    t.summary("UI image with a fill amount kept within 0 to 1.");
    t.field("sprite", &Image::sprite);
    t.field("color", &Image::color);
    t.field("size", &Image::size);
    t.property("fillAmount", &Image::fillAmount, &Image::setFillAmount);
}

// NaN is tested first because std::clamp would hand it back unchanged.
void Image::setFillAmount(float v) { fillAmount_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void Button::describe(TypeBuilder<Button>& t)
{
    t.summary("UI button: runs its bindings when clicked, pressed or released while interactable.");
    t.field("interactable", &Button::interactable);
    t.field("size", &Button::size);
    t.field("onClick", &Button::onClick);
    t.field("onPress", &Button::onPress);
    t.field("onRelease", &Button::onRelease);
}

bool Button::click()
{
    // Asked once, before the bindings run; true means the event was taken, even when the list is
    // empty.
    if (!accepts()) return false;
    invokeAll(onClick);
    return true;
}

bool Button::press()
{
    if (!accepts()) return false;
    invokeAll(onPress);
    return true;
}

bool Button::release()
{
    // Asked afresh and not remembered from press(): a button made non-interactable between the two
    // runs onPress but not onRelease.
    if (!accepts()) return false;
    invokeAll(onRelease);
    return true;
}

void Slider::describe(TypeBuilder<Slider>& t)
{
    t.summary("UI slider: a value kept within its range, optionally whole numbers.");
    t.field("minValue", &Slider::minValue);
    t.field("maxValue", &Slider::maxValue);
    t.field("wholeNumbers", &Slider::wholeNumbers);
    t.field("size", &Slider::size);
    // Loading stores the raw number and runs no bindings. With setValue here, a value of 5 read
    // before a maxValue of 10 would be cut to the default maximum of 1.
    t.property("value", &Slider::value, &Slider::loadValue);
    t.field("onValueChanged", &Slider::onValueChanged);
}

float Slider::constrain(float v) const
{
    // The ends may be given in either order; std::clamp is undefined when its lower bound exceeds
    // the upper.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    // Halves go to the even neighbour, as the engine's rounding does.
    if (wholeNumbers) {
        // Rounding can step outside the range, hence the second clamp: in 0.2 to 2.8, 2.8 rounds
        // to 3 and comes back to 2. In 0.2 to 0.8, a is 1 and b is 0, so the value stays
        // fractional.
        const float a = std::ceil(lo), b = std::floor(hi);
        if (a <= b) v = std::clamp(std::nearbyint(v), a, b);   // else no whole number lies in range
    }
    return v;
}

void Slider::setValue(float v)
{
    // Compares against the constrained value, not the stored one: with 5 loaded into a range of 0
    // to 1, setValue(1) notifies nobody. The new value is stored before the bindings run, so they
    // read it from the slider too.
    const float before = value();
    value_ = constrain(v);
    if (value_ != before) invokeAll(onValueChanged, Arg(value_));
}

float Slider::normalizedValue() const
{
    if (maxValue == minValue) return 0;
    // The signed difference also serves a reversed range: from 10 to 0, a value of 7.5 gives -2.5
    // / -10 = 0.25.
    return (value() - minValue) / (maxValue - minValue);
}

} // namespace dt
