/*
 * Starts a laugh on the AudioSource that start() looked up; a request without a source or a clip
 * does nothing.
 */
#include "game/enemies/jokerlaugh.h"

#include "engine/Audio.h"
#include "engine/GameObject.h"

namespace dt {

void jokerlaugh::describe(TypeBuilder<jokerlaugh>& t)
{
    t.summary("jokerlaughs plays laugh as a one-shot on the audio source of its own object (taken at the first "
              "frame), only while that source is not already playing.");
    t.field("laugh", &jokerlaugh::laugh);
    t.field("audio", &jokerlaugh::audio);
    t.op("jokerlaughs", &jokerlaugh::jokerlaughs);
}

void jokerlaugh::start() { audio = gameObject().getComponent<AudioSource>(); }

void jokerlaugh::jokerlaughs()
{
    AudioSource* source = audio.get();
    // isPlaying() asks about the source as a whole, so another clip playing on it holds the laugh
    // back too.
    if (source && laugh && !source->isPlaying()) source->PlayOneShot(laugh);
}

} // namespace dt
