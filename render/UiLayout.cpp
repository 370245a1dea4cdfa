/*
 * Turns the app's active widgets into a flat list of rectangles, colours and texts in target
 * pixels, and finds the button under a point in such a list. layoutUi gathers one widget type
 * after another, tags each item with its object's sequence number and a rank, then sorts by both.
 * buttonAt depends on that order, as it walks the list from the end to meet the front-most item
 * first.
 */
#include "render/UiLayout.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/UI.h"

#include <algorithm>
#include <tuple>

namespace dt {

namespace {

struct Placed {
    std::uint64_t sequence;
    int order;   // within one object: image, slider, button, text
    UiItem item;
};

// The position is the rectangle's centre. On a 1280x720 target at scale 2, an unscaled 100x40
// widget at (10, 20) has its centre at (660, 400), so the result is 200x80 with its corner at
// (560, 360).
UiRect rectOf(const GameObject& o, Vec2 size, float scale, int w, int h)
{
    const Vec3 p = o.transform().position();
    const Vec3 s = o.transform().lossyScale();
    const float rw = size.x * s.x * scale, rh = size.y * s.y * scale;
    const float cx = w * 0.5f + p.x * scale, cy = h * 0.5f + p.y * scale;
    return {cx - rw * 0.5f, cy - rh * 0.5f, rw, rh};
}

template <class C>
bool shown(const C* c)
{
    return c && c->isActiveAndEnabled();
}

} // namespace

std::vector<UiItem> layoutUi(App& app, int w, int h)
{
    // Only the heights count: a 720 high screen on a 1440 high target gives 2, whatever the
    // widths.
    const float scale = app.screenHeight() > 0 ? static_cast<float>(h) / app.screenHeight() : 1.0f;
    std::vector<Placed> placed;
    for (Image* img : app.findObjectsOfType<Image>()) {
        if (!shown(img)) continue;
        UiItem it;
        it.kind = UiItem::Kind::Panel;
        it.rect = rectOf(img->gameObject(), img->size, scale, w, h);
        it.color = img->color;
        it.fill = img->fillAmount();
        // A button that does not take touches shows it.
        if (Button* b = img->gameObject().getComponent<Button>(); b && !b->accepts())
            it.color = {it.color.r * 0.55f, it.color.g * 0.55f, it.color.b * 0.55f, it.color.a};
        placed.push_back({img->gameObject().sequence(), 0, it});
    }
    for (Slider* sl : app.findObjectsOfType<Slider>()) {
        if (!shown(sl)) continue;
        UiItem it;
        it.kind = UiItem::Kind::Slider;
        it.rect = rectOf(sl->gameObject(), sl->size, scale, w, h);
        it.color = {0.85f, 0.85f, 0.85f, 1.0f};
        it.fill = sl->normalizedValue();
        placed.push_back({sl->gameObject().sequence(), 1, it});
    }
    for (Button* b : app.findObjectsOfType<Button>()) {
        if (!shown(b)) continue;
        UiItem it;
        it.kind = UiItem::Kind::Button;
        // Over a shown image the button takes the image's size and a fully transparent colour,
        // since the panel item already draws its face.
        const bool hasImage = shown(b->gameObject().getComponent<Image>());
        it.rect = hasImage ? rectOf(b->gameObject(), b->gameObject().getComponent<Image>()->size, scale, w, h)
                           : rectOf(b->gameObject(), b->size, scale, w, h);
        // A button without an image of its own is drawn as a plain grey face.
        it.color = hasImage ? Color{0, 0, 0, 0} : (b->accepts() ? Color{0.75f, 0.75f, 0.75f, 1} : Color{0.45f, 0.45f, 0.45f, 1});
        it.button = b;
        placed.push_back({b->gameObject().sequence(), 2, it});
    }
    for (Text* t : app.findObjectsOfType<Text>()) {
        if (!shown(t) || t->text.empty()) continue;
        UiItem it;
        it.kind = UiItem::Kind::Text;
        it.rect = rectOf(t->gameObject(), t->size, scale, w, h);
        it.color = t->color;
        it.text = t->text;
        const Vec3 s = t->gameObject().transform().lossyScale();
        it.fontPixels = static_cast<float>(t->fontSize) * scale * s.y;
        placed.push_back({t->gameObject().sequence(), 3, it});
    }
    // Items of one object share a sequence number, so the rank puts its text over its image.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return std::tie(a.sequence, a.order) < std::tie(b.sequence, b.order); });
    std::vector<UiItem> out;
    out.reserve(placed.size());
    for (auto& p : placed) out.push_back(std::move(p.item));
    return out;
}

Button* buttonAt(const std::vector<UiItem>& items, float x, float y)
{
    // The first button hit decides alone: if it refuses touches the result is null, and a button
    // behind it is not tried. Panels and texts in front do not block.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->kind == UiItem::Kind::Button && it->rect.contains(x, y)) return it->button->accepts() ? it->button : nullptr;
    return nullptr;
}

} // namespace dt
