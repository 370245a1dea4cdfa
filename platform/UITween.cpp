/*
 * Turns frame time into a position or scale that runs from a start value to an end value. update()
 * adds up seconds, takes off the delay, maps the rest to a progress between 0 and 1, bends that
 * through the curve and passes it to apply(), where the two concrete tweens write valueAt() into
 * the transform. The clock restarts through begin(), which both PlayForward() and onEnable()
 * reach.
 */
#include "platform/UITween.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

#include <algorithm>
#include <cmath>

namespace dt {

double tweenDelta(App& app, bool scaledTime) { return scaledTime ? app.time().frameDelta() : app.time().frameLength(); }

void UITween::begin()
{
    elapsed_ = 0;
    progress_ = 0;
    begun_ = true;
    finished_ = false;
}

void UITween::PlayForward()
{
    // begin() runs whatever onEnable() decided, so a tween that is still playing or paused halfway
    // also starts over from 0.
    setEnabled(true);
    begin();
}

void UITween::onEnable()
{
    // Enabled again after a pause it goes on; after its end it plays again.
    if (!begun_ || finished_) begin();
}

void UITween::update()
{
    elapsed_ += tweenDelta(app(), scaledTime);
    const double t = elapsed_ - delay;
    if (t < -Time::kTolerance) return;   // the delay: the object stays as it is
    const double d = duration;
    // A duration of 0 ends here in any style, which also keeps the divisions by d away from zero.
    if (style == TweenStyle::Once || d <= 0) {
        if (t < d - Time::kTolerance) {
            progress_ = static_cast<float>(std::max(0.0, t) / d);
            apply(curveValue(progress_));
            return;
        }
        progress_ = 1;
        apply(curveValue(1));
        // The end state is set before the handlers run, so a handler that calls PlayForward() is
        // not undone by the disabling.
        finished_ = true;
        setEnabled(false);
        invokeAll(onFinished);
        return;
    }
    const double cycles = std::max(0.0, t) / d;
    double phase = cycles - std::floor(cycles);
    // Odd cycles run backwards: with d = 2 and t = 2.5, cycles is 1.25, phase 0.25, and PingPong
    // shows 0.75.
    if (style == TweenStyle::PingPong && static_cast<long long>(std::floor(cycles)) % 2 == 1) phase = 1 - phase;
    progress_ = static_cast<float>(phase);
    apply(curveValue(progress_));
}

float UITween::curveValue(float t) const
{
    const auto& k = animationCurve;
    if (k.empty()) return t;
    if (t <= k.front().x) return k.front().y;
    if (t >= k.back().x) return k.back().y;
    // Finds the first key at or after t. With keys (0, 0) and (0.5, 1), t = 0.25 gives u = 0.5 and
    // the value 0.5.
    for (std::size_t i = 1; i < k.size(); ++i) {
        if (t > k[i].x) continue;
        const float span = k[i].x - k[i - 1].x;
        if (span <= 0) return k[i].y;
        const float u = (t - k[i - 1].x) / span;
        return k[i - 1].y * (1 - u) + k[i].y * u;
    }
    return k.back().y;
}

// `f` is not clamped: a curve value of 1.2 between 0 and 10 overshoots to 12.
Vec3 UITween::valueAt(float f) const
{
    // Written so that 0 and 1 give the start and end values exactly, with no rounding drift.
    return from * (1 - f) + to * f;
}

std::vector<std::pair<std::string, std::string>> UITween::problems() const
{
    std::vector<std::pair<std::string, std::string>> out;
    // The isfinite test also reports NaN, which `< 0` would let through.
    if (!std::isfinite(duration) || duration < 0) out.emplace_back("duration", "must be 0 or more seconds");
    if (!std::isfinite(delay) || delay < 0) out.emplace_back("delay", "must be 0 or more seconds");
    for (std::size_t i = 1; i < animationCurve.size(); ++i)
        if (animationCurve[i].x < animationCurve[i - 1].x) {
            out.emplace_back("animationCurve", "key " + std::to_string(i) + " comes before key " + std::to_string(i - 1) +
                                                   ": keys must be in time order");
            break;
        }
    return out;
}

void PositionTween::describe(TypeBuilder<PositionTween>& t)
{
    t.summary("The UI toolkit's position tween: moves the local position from `from` to `to` over duration seconds "
              "after delay, along animationCurve (keys of time and value); real time unless scaledTime is set. "
              "Plays when first enabled and again on PlayForward; played Once it disables itself at the end and "
              "runs onFinished.");
    describeTween(t);
}

void PositionTween::apply(float f) { transform().localPosition = valueAt(f); }

void ScaleTween::describe(TypeBuilder<ScaleTween>& t)
{
    t.summary("The UI toolkit's scale tween: scales the object from `from` to `to` over duration seconds after "
              "delay, along animationCurve; real time unless scaledTime is set. Plays when first enabled and again "
              "on PlayForward; played Once it disables itself at the end and runs onFinished.");
    describeTween(t);
}

void ScaleTween::apply(float f) { transform().localScale = valueAt(f); }

} // namespace dt
