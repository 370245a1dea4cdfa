#pragma once

#include "engine/Assets.h"
#include "engine/Binding.h"
#include "engine/Component.h"

#include <string>
#include <vector>

namespace dt {

// UI widgets. Each sits at its object's transform: localPosition is the anchored position in
// pixels. Without an Anchor that is from the centre of the parent's place (the screen's centre at
// the top); with one, from the anchor point it names.

// Where a widget's object is pinned in its parent's box (the canvas at the top): anchorMin and
// anchorMax in 0 to 1 of the box, (0, 0) bottom left. Where the two are equal on an axis, the
// object's local position is its centre's offset from that point; where they differ, the object
// stretches between them, inset by offsetMin (from the lower anchor) and offsetMax (from the
// upper), and its widgets take that extent in place of their size.
class Anchor : public Component {
public:
    static constexpr std::string_view kTypeName = "Anchor";
    static void describe(TypeBuilder<Anchor>& t);

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 offsetMin{0, 0};
    Vec2 offsetMax{0, 0};
    bool canvas = false;   // pinned to the whole canvas rather than the parent's box
};

class Text : public Component {
public:
    static constexpr std::string_view kTypeName = "Text";
    static void describe(TypeBuilder<Text>& t);

    std::string text;
    int fontSize = 14;
    Vec2 size{160, 30};   // the label's box in pixels, text centred in it
    Color color{0.2f, 0.2f, 0.2f, 1.0f};
};

class Image : public Component {
public:
    static constexpr std::string_view kTypeName = "Image";
    static void describe(TypeBuilder<Image>& t);

    SpriteRef sprite;
    Color color;
    Vec2 size{100, 100};   // pixels; filled from the left by the fill amount

    // Always within 0 to 1: a larger value is stored as 1, a smaller (or not a number) as 0.
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float v);

private:
    float fillAmount_ = 1;
};

// A clickable control. It reacts only while its object is active, the component enabled and the
// button interactable.
class Button : public Component {
public:
    static constexpr std::string_view kTypeName = "Button";
    static void describe(TypeBuilder<Button>& t);

    bool interactable = true;
    Vec2 size{160, 40};   // the touch area in pixels
    std::vector<Binding> onClick;
    std::vector<Binding> onPress;     // pointer down
    std::vector<Binding> onRelease;   // pointer up

    bool accepts() const { return interactable && isActiveAndEnabled(); }
    // Each returns whether the button took the event.
    bool click();
    bool press();
    bool release();
};

class Slider : public Component {
public:
    static constexpr std::string_view kTypeName = "Slider";
    static void describe(TypeBuilder<Slider>& t);

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Vec2 size{160, 20};
    // Run with the new value whenever it changes.
    std::vector<ValueBinding> onValueChanged;

    // Within the range (and whole when wholeNumbers is set), whatever was stored.
    float value() const { return constrain(value_); }
    // Stores the value within the range; runs onValueChanged when that changes it.
    void setValue(float v);
    void setValueWithoutNotify(float v) { value_ = constrain(v); }
    float normalizedValue() const;

    void awake() override { value_ = constrain(value_); }

private:
    float constrain(float v) const;
    // Scene fields arrive in any order, so a loaded value is kept as given until the range is
    // known; reads constrain it.
    void loadValue(float v) { value_ = v; }

    float value_ = 0;
};

} // namespace dt
