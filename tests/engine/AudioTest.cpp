/*
 * Measures how long an audio source counts as playing by running frames until it falls silent,
 * with 60 frames to a second. The fixture puts a listener on a camera and gives a second object a
 * source that does not start by itself, so a test decides when the clock begins. Pitch, looping,
 * pausing, disabling and one-shots then change the expected count, and the last test covers
 * listener settings kept per app.
 */
#include "engine/Audio.h"
#include "tests/engine/PlatformFixture.h"

#include <gtest/gtest.h>

namespace dt::test {
namespace {

ClipRef clip(const char* name, float length) { return std::make_shared<AudioClip>(AudioClip{name, length}); }

struct Sound : ::testing::Test {
    App app{platformRegistry(), [] { AppOptions o; o.keepTrace = true; return o; }()};   // 60 frames a second
    GameObject* camera = nullptr;
    AudioSource* source = nullptr;

    void SetUp() override
    {
        app.setScene(std::make_unique<Scene>(app));
        camera = app.createObject("Main Camera");
        camera->addComponent<AudioListener>();
        source = app.createObject("Speaker")->addComponent<AudioSource>();
        // Turned off so that sound starts only on request. The test of waking sources makes its
        // own source and relies on the default, which is on.
        source->playOnAwake = false;
    }
    // The frame count at whose start the source has fallen silent.
    int framesUntilSilent(int limit = 600)
    {
        // The check comes before the frame, so a source that is already silent gives 0. The result
        // -1 means it was still playing after the limit, by default 600 frames or 10 s.
        for (int n = 0; n < limit; ++n) {
            if (!source->isPlaying()) return n;
            app.frame();
        }
        return -1;
    }
};

TEST_F(Sound, AClipSoundsForItsLengthInRealTime)
{
    struct Case {
        const char* name;
        float pitch;
        bool loop;
        double timeScale;
        int frames;   // -1: still playing at the limit
    };
    // 0.5 s makes 30 frames; pitch 2 runs through the clip twice as fast, so 15. A looping clip
    // never falls silent by itself and reaches the limit.
    const Case cases[] = {
        {"plain", 1, false, 1, 30},
        {"paused game", 1, false, 0, 30},   // real time: a pause panel does not hold it
        {"double pitch", 2, false, 1, 15},
        {"looping", 1, true, 1, -1},
    };
    for (const Case& c : cases) {
        // One source serves the rows in turn, so it is stopped before its settings change.
        source->Stop();
        source->clip = clip("alarm", 0.5f);
        source->pitch = c.pitch;
        source->loop = c.loop;
        app.time().setTimeScale(c.timeScale);
        source->Play();
        EXPECT_EQ(framesUntilSilent(), c.frames) << c.name;
    }
}

TEST_F(Sound, AOneShotKeepsTheSourcePlayingUntilItEnds)
{
    auto laugh = clip("laugh", 1.0f);
    source->clip = clip("short", 0.25f);
    source->Play();
    source->PlayOneShot(laugh, 0.5f);
    // The clip is over after 15 frames and the one-shot after 60; the later end decides.
    EXPECT_EQ(framesUntilSilent(), 60);
    // An ASSERT, because entry 1 is read below. Entries stand in the order of the calls: 0 from
    // Play, 1 from PlayOneShot.
    ASSERT_EQ(source->played().size(), 2u);
    EXPECT_EQ(source->played()[1].clip, "laugh");
    EXPECT_TRUE(source->played()[1].oneShot);
    EXPECT_FLOAT_EQ(source->played()[1].volume, 0.5f);

    source->PlayOneShot(laugh);
    // Ten frames into a one-shot of 60 it is still sounding, so the silence below can only come
    // from Stop.
    app.runFrames(10);
    source->Stop();   // stops one-shots too
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(Sound, APausedListenerHoldsEverySourcesClock)
{
    source->clip = clip("siren", 0.5f);
    source->Play();
    app.runFrames(15);                      // 0.25 s heard
    AudioListener::setPause(app, true);
    EXPECT_TRUE(source->isPlaying());       // held, not over
    EXPECT_FALSE(source->isAudible());
    // 60 frames are twice the clip's length: had its clock run on, the source would be finished.
    app.runFrames(60);
    EXPECT_TRUE(source->isPlaying());
    AudioListener::setPause(app, false);
    EXPECT_TRUE(source->isAudible());
    EXPECT_EQ(framesUntilSilent(), 15);     // the other 0.25 s
}

TEST_F(Sound, PausingOneSourceShiftsItsEnd)
{
    source->clip = clip("engine", 0.5f);
    source->Play();
    app.runFrames(15);
    source->Pause();
    // Pausing the source itself makes isPlaying false, unlike a paused listener, under which it
    // stays true.
    EXPECT_FALSE(source->isPlaying());
    // These 30 frames exceed the 15 still to play, yet take nothing from them, as the count after
    // UnPause shows.
    app.runFrames(30);
    source->UnPause();
    EXPECT_EQ(framesUntilSilent(), 15);
}

TEST_F(Sound, ADisabledOrInactiveSourcePlaysNothingAndDisablingStopsIt)
{
    source->clip = clip("click", 1.0f);
    source->setEnabled(false);
    source->Play();
    source->PlayOneShot(source->clip);
    EXPECT_FALSE(source->isPlaying());
    source->setEnabled(true);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Switching off the object stops its source just as disabling the component would.
    source->gameObject().setActive(false);
    EXPECT_FALSE(source->isPlaying());
    // Just the Play after enabling is on record; the two calls on the disabled source left no
    // entry.
    EXPECT_EQ(source->played().size(), 1u);
}

TEST_F(Sound, PlayOnAwakeStartsTheClipWhenTheSourceWakes)
{
    GameObject* o = app.createObject("Ambience");
    // Inactive before the component is added, so the clip can be set before the source wakes.
    o->setActive(false);
    auto* s = o->addComponent<AudioSource>();
    s->clip = clip("wind", 2.0f);
    EXPECT_FALSE(s->isPlaying());
    o->setActive(true);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(Sound, IsPlayingReadsThroughTheRegistryAndCannotBeSet)
{
    TestFields fields(app);
    source->clip = clip("tick", 1.0f);
    EXPECT_EQ(TestFields::read(*source, "isPlaying").text, "false");
    source->Play();
    EXPECT_EQ(TestFields::read(*source, "isPlaying").text, "true");
    // A refused load returns false, notes the field's path with the reason and leaves the source
    // playing.
    EXPECT_FALSE(fields.load(*source, "isPlaying", false));
    EXPECT_EQ(fields.problems, (std::vector<std::string>{"/isPlaying: read-only"}));
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(Sound, TheListenerIsTheAppsOwnAndHearsOnlyWhileEnabled)
{
    App other{platformRegistry()};
    // Volumes above 1 are cut: 3 reads back as 1.
    AudioListener::setVolume(app, 3);
    EXPECT_FLOAT_EQ(AudioListener::volume(app), 1);
    AudioListener::setVolume(app, 0.25f);
    EXPECT_FLOAT_EQ(AudioListener::volume(other), 1);   // no state shared between apps
    AudioListener::setPause(app, true);
    EXPECT_FALSE(AudioListener::pause(other));
    // Lifted so that the hearing checks below depend on the listener component alone.
    AudioListener::setPause(app, false);

    EXPECT_TRUE(AudioListener::hearing(app));
    camera->getComponent<AudioListener>()->setEnabled(false);   // the pause menu silences the game
    EXPECT_FALSE(AudioListener::hearing(app));
}

} // namespace
} // namespace dt::test
