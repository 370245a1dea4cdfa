#pragma once

#include "engine/Binding.h"
#include "engine/Component.h"
#include "engine/Math.h"

#include <array>
#include <string_view>
#include <vector>

namespace dt {

class App;

// How a tween goes on once it reaches its end value.
enum class TweenStyle { Once, Loop, PingPong };
inline auto enumNames(TweenStyle)
{
    return std::to_array<EnumName<TweenStyle>>(
        {{TweenStyle::Once, "Once"}, {TweenStyle::Loop, "Loop"}, {TweenStyle::PingPong, "PingPong"}});
}

// Seconds an animation advances in this frame: the frame's real length by default, since pause and
// result panels are shown at time scale 0, or its scaled length. Animations advance in update(),
// once a frame, the frame they start in included; a disabled one holds where it is.
double tweenDelta(App& app, bool scaledTime);

// The UI toolkit's value tween: from `from` to `to` over `duration` seconds after `delay`, shaped by
// an animation curve. It plays by itself from the first time it is enabled; PlayForward plays it
// again from its start. A tween played once disables itself at its end and then runs its finish
// handlers.
class UITween : public Component {
public:
    Vec3 from{0.0f};
    Vec3 to{0.0f};
    // Keys (time, value), both from 0 to 1 in the usual case, joined by straight lines; values
    // before the first key and after the last are those keys'. No keys: a straight line.
    std::vector<Vec2> animationCurve{Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f)};
    float duration = 1;
    float delay = 0;
    TweenStyle style = TweenStyle::Once;
    bool scaledTime = false;
    std::vector<Binding> onFinished;

    void PlayForward();
    // Between 0 (the start value) and 1 (the end value), before the curve.
    float progress() const { return progress_; }
    bool finished() const { return finished_; }

    void onEnable() override;
    void update() override;

    float curveValue(float t) const;
    // Settings that cannot play, each with its field.
    std::vector<std::pair<std::string, std::string>> problems() const;

protected:
    template <class C>
    static void describeTween(TypeBuilder<C>& t)
    {
        t.template field<Vec3>("from", &C::from);
        t.template field<Vec3>("to", &C::to);
        t.template field<std::vector<Vec2>>("animationCurve", &C::animationCurve);
        t.template field<float>("duration", &C::duration);
        t.template field<float>("delay", &C::delay);
        t.template field<TweenStyle>("style", &C::style);
        t.template field<bool>("scaledTime", &C::scaledTime);
        t.template field<std::vector<Binding>>("onFinished", &C::onFinished);
        t.op("PlayForward", &C::PlayForward);
        t.template property<float>("progress", &C::progress);
        t.template property<bool>("finished", &C::finished);
        t.validate([](const C& c) { return c.problems(); });
    }

    // Shows the value at curve value `f` (0 the start value, 1 the end value, exactly).
    virtual void apply(float f) = 0;
    Vec3 valueAt(float f) const;

private:
    void begin();

    double elapsed_ = 0;
    float progress_ = 0;
    bool begun_ = false;
    bool finished_ = false;
};

// Moves its object's local position.
class PositionTween : public UITween {
public:
    static constexpr std::string_view kTypeName = "PositionTween";
    static void describe(TypeBuilder<PositionTween>& t);

protected:
    void apply(float f) override;
};

// Scales its object.
class ScaleTween : public UITween {
public:
    ScaleTween() { from = to = Vec3(1.0f); }
    static constexpr std::string_view kTypeName = "ScaleTween";
    static void describe(TypeBuilder<ScaleTween>& t);

protected:
    void apply(float f) override;
};

} // namespace dt
