/*
 * Turns the scene's widgets into a flat list of pixel rectangles, back to front, and finds the
 * item under a point. layoutUi() builds a Layout for one target size; it takes the canvas scale
 * from CanvasScaler, resolves each object's frame from its parent's and caches it. Frames are in
 * canvas units from the canvas centre, and rectOf() converts them to target pixels from the bottom
 * left. The hit tests walk the finished list backwards, so their point must be in pixels of the
 * same target. Items hold raw pointers to buttons and objects, so a list must not be used after
 * those are gone.
 */
#include "engine/UiLayout.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Registry.h"
#include "engine/Scene.h"
#include "engine/UI.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_map>

namespace dt {

// ---- the canvas ----------------------------------------------------------------------------------

float CanvasScaler::scale(int w, int h) const
{
    // Keeps zero and negative sizes away from the division and the logarithm.
    if (reference.x <= 0 || reference.y <= 0 || w <= 0 || h <= 0) return 1.0f;
    const float byWidth = std::log(static_cast<float>(w) / reference.x);
    const float byHeight = std::log(static_cast<float>(h) / reference.y);
    // For a 1920 by 1080 reference and a 960 by 1080 target, match 0 gives 0.5, match 1 gives 1,
    // and match 0.5 gives about 0.71, the geometric mean.
    return std::exp(byWidth + (byHeight - byWidth) * match);
}

// Each setting is judged alone: a bad one is reported and keeps its default, while a good one
// beside it still applies.
CanvasScaler CanvasScaler::read(const Json& settings, const std::function<void(const std::string&, const std::string&)>& report)
{
    CanvasScaler s;
    if (!settings.is_object()) return s;
    auto ui = settings.find("ui");
    if (ui == settings.end()) return s;
    if (!ui->is_object()) {
        report("/settings/ui", "expected an object with referenceResolution and match");
        return s;
    }
    for (auto it = ui->begin(); it != ui->end(); ++it)
        if (it.key() != "referenceResolution" && it.key() != "match")
            report("/settings/ui/" + it.key(), "unknown UI setting (known: referenceResolution, match)");
    if (auto r = ui->find("referenceResolution"); r != ui->end()) {
        // The type tests must come before the get calls, which throw on a value that is not a
        // number. The minimum of 1 also keeps zero out of the divisors in scale().
        if (!r->is_array() || r->size() != 2 || !(*r)[0].is_number() || !(*r)[1].is_number() || (*r)[0].get<double>() < 1 ||
            (*r)[1].get<double>() < 1 || (*r)[0].get<double>() > 100000 || (*r)[1].get<double>() > 100000)
            report("/settings/ui/referenceResolution", "expected two numbers of pixels, width and height, from 1 to 100000");
        else
            s.reference = {(*r)[0].get<float>(), (*r)[1].get<float>()};
    }
    if (auto m = ui->find("match"); m != ui->end()) {
        if (!m->is_number() || m->get<double>() < 0 || m->get<double>() > 1)
            report("/settings/ui/match", "expected a number from 0 (by width) to 1 (by height)");
        else
            s.match = m->get<float>();
    }
    return s;
}

CanvasScaler CanvasScaler::of(App& app)
{
    CanvasScaler s;
    s.reference = {static_cast<float>(app.screenWidth()), static_cast<float>(app.screenHeight())};
    if (Scene* scene = app.scene()) {
        // Reports are dropped here; the check added by registerCanvasSettings() passes them on.
        CanvasScaler given = read(scene->settings, [](const std::string&, const std::string&) {});
        // Without a "ui" entry the app's screen size stays the reference. With one that lacks
        // referenceResolution, the reference is the struct's default of 1920 by 1080.
        if (scene->settings.contains("ui")) s = given;
    }
    return s;
}

void registerCanvasSettings(Registry& registry)
{
    registry.addSettingsCheck([](const Json& settings, const std::function<void(const std::string&, const std::string&)>& report) {
        // Run for its reports alone, so the check and the layout share one set of rules.
        CanvasScaler::read(settings, report);
    });
}

// ---- the widgets ---------------------------------------------------------------------------------

namespace {

template <class C>
bool shown(const C* c)
{
    // Accepts null, so a getComponent result can be passed straight in.
    return c && c->isActiveAndEnabled();
}

// An object's place in canvas units, from the canvas centre, y up: its centre, the box its
// children anchor to, the scale it passes on, and which axes an anchor stretched.
struct Frame {
    Vec2 centre{0, 0};
    // Already multiplied by the scale, so children anchor to it as it stands.
    Vec2 box{0, 0};
    Vec2 scale{1, 1};
    bool stretched[2] = {false, false};
};

// The size an object's own widgets give it, for its children's anchors.
Vec2 ownSize(const GameObject& o, Vec2 fallback)
{
    // The first match wins, so an image's size goes before a button's, as it does for a button's
    // rectangle in layoutUi().
    if (auto* i = o.getComponent<Image>()) return i->size;
    if (auto* b = o.getComponent<Button>()) return b->size;
    if (auto* s = o.getComponent<Slider>()) return s->size;
    if (auto* t = o.getComponent<Text>()) return t->size;
    return fallback;
}

// Resolves frames for a single layout pass. The cache is keyed by object address and never
// refreshed, so an instance must not outlive a change to the hierarchy, transforms or anchors.
class Layout {
public:
    Layout(App& app, int w, int h) : w_(w), h_(h)
    {
        scale_ = CanvasScaler::of(app).scale(w, h);
        // Needs scale_ set first. A 2160 by 2160 target with a 1080 high reference and match 1 has
        // scale 2 and a canvas of 1080 by 1080 units.
        canvas_.box = {static_cast<float>(w) / scale_, static_cast<float>(h) / scale_};
    }

    // Recurses up to the root, computing each ancestor once per pass. The returned reference
    // survives later insertions, since unordered_map does not move its elements when it grows.
    const Frame& frameOf(const GameObject& o)
    {
        if (auto it = frames_.find(&o); it != frames_.end()) return it->second;
        const Frame parent = o.parent() ? frameOf(*o.parent()) : canvas_;
        const Transform& t = o.transform();
        Frame f;
        f.scale = parent.scale * Vec2(t.localScale.x, t.localScale.y);
        const Vec2 local{t.localPosition.x, t.localPosition.y};
        // An object without a widget passes on its parent's box. Dividing by the scale cancels the
        // multiplication below: a parent 400 wide at scale 2 gives 200, then 400 again.
        const Vec2 size = ownSize(o, parent.box / f.scale);
        if (const Anchor* a = o.getComponent<Anchor>()) {
            const Frame& against = a->canvas ? canvas_ : parent;
            const Vec2 lo = against.centre - against.box * 0.5f;
            // The axes are decided separately, so an object can stretch across the width while
            // pinned in height.
            for (int i = 0; i < 2; ++i) {
                const float from = lo[i] + a->anchorMin[i] * against.box[i];
                const float to = lo[i] + a->anchorMax[i] * against.box[i];
                if (a->anchorMin[i] == a->anchorMax[i]) {
                    // In a box 400 wide centred on 0, an anchor of 1 lies at 200, and a local x of
                    // -50 puts the centre at 150.
                    f.centre[i] = from + local[i] * parent.scale[i];
                    f.box[i] = size[i] * f.scale[i];
                } else {
                    // Local position and own scale play no part on a stretched axis. In the same
                    // box, anchors 0 and 1 with offsets 10 and -10 run from -190 to 190: centre 0,
                    // width 380.
                    const float low = from + a->offsetMin[i] * parent.scale[i];
                    const float high = to + a->offsetMax[i] * parent.scale[i];
                    f.centre[i] = (low + high) * 0.5f;
                    // Insets that cross give an empty box and not a negative one.
                    f.box[i] = std::max(0.0f, high - low);
                    f.stretched[i] = true;
                }
            }
        } else {
            f.centre = parent.centre + local * parent.scale;
            f.box = size * f.scale;
        }
        return frames_.emplace(&o, f).first->second;
    }

    // A widget of `size` on its object, in target pixels.
    UiRect rectOf(const GameObject& o, Vec2 size)
    {
        const Frame& f = frameOf(o);
        // Widgets on one object share its centre but keep their own sizes, except on a stretched
        // axis, where the frame's box replaces them.
        Vec2 extent = size * f.scale;
        for (int i = 0; i < 2; ++i)
            if (f.stretched[i]) extent[i] = f.box[i];
        // Moves the origin from the canvas centre to the target's corner. On a 1280 wide target at
        // scale 2/3, a centre of 300 and a width of 150 give cx 840, width 100 and x 790.
        const float cx = w_ * 0.5f + f.centre.x * scale_, cy = h_ * 0.5f + f.centre.y * scale_;
        return {cx - extent.x * scale_ * 0.5f, cy - extent.y * scale_ * 0.5f, extent.x * scale_, extent.y * scale_};
    }

    // Follows the vertical scale alone, so widening or stretching an object leaves its letters the
    // same height.
    float fontPixels(const GameObject& o, int fontSize) { return static_cast<float>(fontSize) * scale_ * frameOf(o).scale.y; }

private:
    int w_, h_;
    float scale_ = 1;
    Frame canvas_;
    std::unordered_map<const GameObject*, Frame> frames_;
};

// A finished item with its sort key, since widgets are collected type by type but drawn object by
// object.
struct Placed {
    std::uint64_t sequence;
    int order;   // within one object: image, slider, button, text
    UiItem item;
};

} // namespace

std::vector<UiItem> layoutUi(App& app, int w, int h)
{
    Layout layout(app, w, h);
    std::vector<Placed> placed;
    for (Image* img : app.findObjectsOfType<Image>()) {
        if (!shown(img)) continue;
        UiItem it;
        it.kind = UiItem::Kind::Panel;
        it.object = &img->gameObject();
        it.rect = layout.rectOf(img->gameObject(), img->size);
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
        it.object = &sl->gameObject();
        it.rect = layout.rectOf(sl->gameObject(), sl->size);
        it.color = {0.85f, 0.85f, 0.85f, 1.0f};
        it.fill = sl->normalizedValue();
        placed.push_back({sl->gameObject().sequence(), 1, it});
    }
    for (Button* b : app.findObjectsOfType<Button>()) {
        if (!shown(b)) continue;
        UiItem it;
        it.kind = UiItem::Kind::Button;
        it.object = &b->gameObject();
        const Image* image = b->gameObject().getComponent<Image>();
        const bool hasImage = shown(image);
        // A visible image on the same object already made a panel item, so the button takes that
        // image's size as its touch area and draws nothing itself. With the image hidden it falls
        // back to its own size and the grey face.
        it.rect = layout.rectOf(b->gameObject(), hasImage ? image->size : b->size);
        // A button without an image of its own is drawn as a plain grey face.
        it.color = hasImage ? Color{0, 0, 0, 0} : (b->accepts() ? Color{0.75f, 0.75f, 0.75f, 1} : Color{0.45f, 0.45f, 0.45f, 1});
        // Set for Button items alone; buttonAt() relies on it without a null check.
        it.button = b;
        placed.push_back({b->gameObject().sequence(), 2, it});
    }
    for (Text* t : app.findObjectsOfType<Text>()) {
        if (!shown(t) || t->text.empty()) continue;
        UiItem it;
        it.kind = UiItem::Kind::Text;
        it.object = &t->gameObject();
        it.rect = layout.rectOf(t->gameObject(), t->size);
        it.color = t->color;
        it.text = t->text;
        it.fontPixels = layout.fontPixels(t->gameObject(), t->fontSize);
        placed.push_back({t->gameObject().sequence(), 3, it});
    }
    // Within one object the text comes last and so lies over the button's face. Equal keys keep
    // the order in which they were collected.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return std::tie(a.sequence, a.order) < std::tie(b.sequence, b.order); });
    std::vector<UiItem> out;
    out.reserve(placed.size());
    for (auto& p : placed) out.push_back(std::move(p.item));
    return out;
}

Button* buttonAt(const std::vector<UiItem>& items, float x, float y)
{
    // The first button hit from the front decides: if it does not accept touches the answer is
    // null, and a button behind it is not tried. Panels, sliders and texts in front do not block.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->kind == UiItem::Kind::Button && it->rect.contains(x, y)) return it->button->accepts() ? it->button : nullptr;
    return nullptr;
}

const UiItem* itemAt(const std::vector<UiItem>& items, float x, float y, std::string_view component)
{
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (it->kind == UiItem::Kind::Text || !it->rect.contains(x, y)) continue;
        // Asks the object and not the item's kind, so an object with an image and a button is
        // found through its Button item, which lies in front of its panel. This must precede the
        // blocking test below, or a button could not be found by its own components. The result
        // points into the given list and is valid as long as that list is unchanged.
        if (it->object && it->object->getComponent(component)) return &*it;
        // A widget in front of the one sought takes the touch.
        if (it->kind == UiItem::Kind::Button) return nullptr;
    }
    return nullptr;
}

} // namespace dt
