/*
 * Draws a named texture into a screen rectangle in each GUI pass and reports where it landed. The
 * rectangle is worked out from the fractions at each draw, so a new screen size or field value
 * counts from the next pass. The result is not stored here: the drawn properties search the
 * canvas's draws for the same texture name. On waking, the component also removes an audio
 * listener from its object.
 */
#include "game/hud/GUIManager.h"

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"

namespace dt {

void GUIManager::describe(TypeBuilder<GUIManager>& t)
{
    t.summary("Draws the minimap: MiniMapTexture with MiniMapMaterial into the rectangle posX, posY, sizeX, sizeY "
              "(fractions of the screen, from its top-left corner) in every GUI pass. drawnX, drawnY, drawnWidth and "
              "drawnHeight read where the latest pass drew it, in screen pixels from the top-left corner (all 0 "
              "when it was not drawn).");
    t.field("MiniMapTexture", &GUIManager::MiniMapTexture);
    t.field("MiniMapMaterial", &GUIManager::MiniMapMaterial);
    t.field("posX", &GUIManager::posX);
    t.field("posY", &GUIManager::posY);
    t.field("sizeX", &GUIManager::sizeX);
    t.field("sizeY", &GUIManager::sizeY);
    t.property("drawnX", &GUIManager::drawnX);
    t.property("drawnY", &GUIManager::drawnY);
    t.property("drawnWidth", &GUIManager::drawnWidth);
    t.property("drawnHeight", &GUIManager::drawnHeight);
}

GuiRect GUIManager::miniMapRect(int screenWidth, int screenHeight) const
{
    const auto w = static_cast<float>(screenWidth);
    const auto h = static_cast<float>(screenHeight);
    // On a 1000 by 500 screen the defaults give x 30, y 25, width 180 and height 140. Width and
    // height scale separately, so the shape changes with the screen's aspect ratio.
    return {posX * w, posY * h, sizeX * w, sizeY * h};
}

GuiRect GUIManager::drawnRect() const
{
    // The first draw with this texture name wins, whichever component issued it.
    for (const GuiTextureDraw& d : guiCanvas(app()).frameDraws(app().time()))
        if (d.texture == MiniMapTexture) return d.rect;
    return {};
}

void GUIManager::awake()
{
    // Only the main camera's listener may hear the scene.
    if (auto* listener = gameObject().getComponent<AudioListener>()) app().destroy(listener);
}

void GUIManager::onGUI()
{
    // The engine's GUI pass is the repaint pass; there is no layout pass to skip.
    guiCanvas(app()).drawTexture(app().time(), miniMapRect(app().screenWidth(), app().screenHeight()), MiniMapTexture,
                                 MiniMapMaterial);
}

} // namespace dt
