/*
 * Fills the given registry with the built-in component types. GameObject::attach looks types up by
 * C++ type: one not found there has no name, gets every hook and answers no call.
 */
#include "engine/EngineComponents.h"

#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Model.h"
#include "engine/Render.h"
#include "engine/UI.h"
#include "engine/UiLayout.h"

namespace dt {

void registerEngineComponents(Registry& r)
{
    r.add<Camera>();
    r.add<Renderer>();
    r.add<Light>();
    r.add<LineRenderer>();
    r.add<Animator>();
    r.add<Animation>();
    r.add<Model>();
    r.add<AudioSource>();
    r.add<AudioListener>();
    r.add<Text>();
    r.add<Image>();
    r.add<Button>();
    r.add<Slider>();
    r.add<Anchor>();
    registerCanvasSettings(r);
}

} // namespace dt
