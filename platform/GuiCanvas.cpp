/*
 * Records GUI texture draws for one frame at a time; the frame number kept with the list decides
 * when it is cleared and who may still read it.
 */
#include "platform/GuiCanvas.h"

#include "engine/App.h"
#include "engine/Time.h"

namespace dt {

void GuiCanvas::drawTexture(const Time& time, const GuiRect& rect, std::string texture, std::string material)
{
    // The first draw of a frame starts its list afresh.
    if (draws_.empty() || frame_ != time.frame()) {
        draws_.clear();
        frame_ = time.frame();
    }
    draws_.push_back({std::move(texture), std::move(material), rect});
}

std::span<const GuiTextureDraw> GuiCanvas::frameDraws(const Time& time) const
{
    const std::uint64_t now = time.frame();
    // Draws made in frame 7 are returned in frames 7 and 8, no longer in 9.
    if (frame_ == now || frame_ + 1 == now) return draws_;
    return {};
}

GuiCanvas& guiCanvas(App& app) { return app.shared<GuiCanvas>(); }

} // namespace dt
