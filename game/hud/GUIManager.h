#pragma once

#include "engine/Component.h"
#include "platform/GuiCanvas.h"

#include <string>
#include <string_view>

namespace dt {

// Draws the minimap: the picture the minimap camera renders into `MiniMapTexture`, put into a
// rectangle given as fractions of the screen, measured from its top-left corner.
class GUIManager : public Component {
public:
    static constexpr std::string_view kTypeName = "GUIManager";
    static void describe(TypeBuilder<GUIManager>& t);

    std::string MiniMapTexture;    // a render texture, by name
    std::string MiniMapMaterial;   // a material, by name (a circular mask, say)
    float posX = 0.03f;
    float posY = 0.05f;
    float sizeX = 0.18f;
    float sizeY = 0.28f;

    // The minimap's rectangle on a screen of that size, in GUI pixels.
    GuiRect miniMapRect(int screenWidth, int screenHeight) const;
    // Where the latest GUI pass drew MiniMapTexture; all zero when it was not drawn.
    GuiRect drawnRect() const;
    float drawnX() const { return drawnRect().x; }
    float drawnY() const { return drawnRect().y; }
    float drawnWidth() const { return drawnRect().width; }
    float drawnHeight() const { return drawnRect().height; }

    void awake() override;
    void onGUI() override;
};

} // namespace dt
