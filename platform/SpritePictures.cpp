/*
 * Matches the Image's current sprite by name against a list, once per late update, and switches
 * the active state of the picture at the same index.
 */
#include "platform/SpritePictures.h"

#include "engine/GameObject.h"
#include "engine/UI.h"

namespace dt {

void SpritePictures::describe(TypeBuilder<SpritePictures>& t)
{
    t.summary("Shows, every frame, the object of pictures at the index of its Image's current sprite in sprites, and "
              "hides the other pictures: a picture for each sprite, which is drawn only as the Image's colour.");
    t.field("sprites", &SpritePictures::sprites);
    t.field("pictures", &SpritePictures::pictures);
    t.validate([](const SpritePictures& s) {
        std::vector<std::pair<std::string, std::string>> out;
        if (s.pictures.size() != s.sprites.size())
            out.emplace_back("pictures", "must name one object for each of the " + std::to_string(s.sprites.size()) + " sprites");
        return out;
    });
}

void SpritePictures::lateUpdate()
{
    const Image* image = gameObject().getComponent<Image>();
    const Sprite* shown = image && image->sprite ? image->sprite.get() : nullptr;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        GameObject* picture = pictures[i].get();
        if (!picture) continue;
        // Names are compared, not pointers, so another sprite object of the same name matches, and
        // two entries with one name both show. An index past the end of sprites counts as no
        // match, which hides that picture.
        const bool on = shown && i < sprites.size() && sprites[i] && sprites[i]->name == shown->name;
        if (picture->activeSelf() != on) picture->setActive(on);
    }
}

} // namespace dt
