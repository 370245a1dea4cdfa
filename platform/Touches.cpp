/*
 * Keeps one record per finger id, filled on down with what the finger landed on and dropped on up.
 * The widget is chosen once, by a hit test of the laid-out UI that tries the stick first, then a
 * slider, then a button; later moves of a stick or slider finger go to that same widget wherever
 * the finger wanders. They reuse the rectangle measured on down instead of laying out again.
 */
#include "platform/Touches.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "engine/UiLayout.h"
#include "platform/Joystick.h"

#include <algorithm>
#include <cmath>

namespace dt {

void Touches::down(App& app, std::int64_t finger, float x, float y, int w, int h)
{
    Finger f;
    f.downX = x;
    f.downY = y;
    const auto items = layoutUi(app, w, h);
    if (const UiItem* base = itemAt(items, x, y, Joystick::kTypeName)) {
        auto* stick = base->object->getComponent<Joystick>();
        if (stick->isActiveAndEnabled() && !stick->held()) {
            f.stick = Ref<Joystick>(stick);
            f.centreX = base->rect.x + base->rect.w * 0.5f;
            f.centreY = base->rect.y + base->rect.h * 0.5f;
            drive(app, f, x, y, w, h);
        }
    } else if (const UiItem* track = itemAt(items, x, y, Slider::kTypeName); track && track->kind == UiItem::Kind::Slider) {
        f.slider = Ref<Slider>(track->object->getComponent<Slider>());
        f.left = track->rect.x;
        f.width = track->rect.w;
        drive(app, f, x, y, w, h);
    } else if (Button* b = buttonAt(items, x, y)) {
        f.button = Ref<Button>(b);
        if (heard) heard("press", b->gameObject());
        b->press();
    }
    fingers_[finger] = f;
}

void Touches::drive(App& app, Finger& f, float x, float y, int w, int h)
{
    if (Slider* s = f.slider.get(); s && s->isActiveAndEnabled() && f.width > 0) {
        // Beyond either end of the track the share stays at 0 or 1. On a track 200 wide starting
        // at x 100, x 150 gives 0.25, so a 0 to 10 slider gets 2.5.
        const float share = std::clamp((x - f.left) / f.width, 0.0f, 1.0f);
        if (heard) heard("slide", s->gameObject());
        s->setValue(s->minValue + share * (s->maxValue - s->minValue));
        return;
    }
    Joystick* stick = f.stick.get();
    if (!stick) return;
    const float scale = CanvasScaler::of(app).scale(w, h);
    stick->hold(Vec2(x - f.centreX, y - f.centreY) / scale);
}

void Touches::move(App& app, std::int64_t finger, float x, float y, int w, int h)
{
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) drive(app, it->second, x, y, w, h);
}

void Touches::up(App& app, std::int64_t finger, float x, float y, int w, int h, const Handlers& handlers)
{
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    const Finger f = it->second;
    // Dropped before the widget or handler calls below, which work on the copy, so fingers() no
    // longer counts this one when they run.
    fingers_.erase(it);
    if (f.slider) return;
    if (f.stick) {
        if (Joystick* stick = f.stick.get()) stick->release();
        return;
    }
    if (Button* b = f.button.get()) {
        const auto items = layoutUi(app, w, h);
        if (heard) heard("release", b->gameObject());
        b->release();
        if (buttonAt(items, x, y) == b) {
            if (heard) heard("click", b->gameObject());
            b->click();
        }
        return;
    }
    const float dx = x - f.downX, dy = y - f.downY;
    if (std::hypot(dx, dy) >= kSwipePixels) {
        // A tie counts as horizontal, and y grows upward: dx -30 with dy -80 gives Down.
        if (handlers.swipe) handlers.swipe(std::abs(dx) >= std::abs(dy) ? (dx > 0 ? "Right" : "Left") : (dy > 0 ? "Up" : "Down"));
        return;
    }
    if (handlers.tap) handlers.tap(x, y);
}

} // namespace dt
