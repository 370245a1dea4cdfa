// Clips are sound files named by a scene's asset list: their length is the file's, and a file that
// is missing or broken is a load error naming it.
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace dt::test {
namespace {

std::string bankFile(const std::string& name) { return sourcePath("assets/sounds/" + name); }

// A file that cannot be opened gives an empty string, not an error, so callers that need real
// content have to check the size.
std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// clipEntry is pasted in as raw JSON: a file name must bring its own quotes, while 1.25 or an
// object goes in as it is. sourceClip is the bare clip name and is quoted here. The one declared
// clip is called "hit", so any other sourceClip refers to nothing.
std::string sceneWithClip(const std::string& clipEntry, const std::string& sourceClip = "hit")
{
    return R"({ "scene": "Clips", "assets": { "clips": { "hit": )" + clipEntry + R"( } },
  "objects": [ { "id": "src", "name": "Src", "components": [ { "type": "AudioSource", "clip": ")" + sourceClip +
           R"(", "playOnAwake": false } ] } ] })";
}

TEST(ClipFiles, BrokenSoundFilesAreLoadErrorsNamingTheFile)
{
    TempFolder dir;
    const std::string wav = bytesOf(bankFile("punch_light.wav"));
    // Makes sure the bank file was read and is long enough for the 10,000-byte cut below to remove
    // something.
    ASSERT_GT(wav.size(), 10000u);
    struct Case {
        const char* what;
        std::string file;      // written into the folder; "" for none
        std::string content;
        const char* reason;
    };
    // The last row's figures belong to this very bank file: 10,000 bytes less a 44-byte header
    // leave 9,956, which at two bytes a frame are the 4,978 frames in the message. Replacing
    // punch_light.wav means working them out again.
    const Case cases[] = {
        {"missing", "", "", "no such sound file"},
        {"not a sound", "notes.wav", "these are words, not a sound\n", "not a readable sound file"},
        {"empty", "empty.wav", "", "not a readable sound file"},
        {"cut off after its header", "header.wav", wav.substr(0, 30), "not a readable sound file"},
        {"cut off in its samples", "cut.wav", wav.substr(0, 10000), "the sound file is cut short: its header promises 7200 frames, it holds 4978"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // nowhere.wav is never written to the folder, which is what makes the first case a missing
        // file.
        const std::string name = c.file.empty() ? "nowhere.wav" : c.file;
        if (!c.file.empty()) dir.write(c.file, c.content);
        const std::string scene = dir.write("scene" + std::to_string(n++) + ".json", sceneWithClip("\"" + name + "\""));
        const CliResult checked = runDowntown({"check", scene});
        // The same broken clip ends check with status 1 and play with status 2: check reports on
        // files, while play cannot start its run.
        EXPECT_EQ(checked.status, 1);
        // Wants a single problem, so one bad sound file must not also be reported at the source
        // that uses the clip.
        EXPECT_NE(checked.out.find("1 problem in 1 of 1 file"), std::string::npos) << checked.out;
        EXPECT_NE(checked.out.find("/assets/clips/hit: " + std::string(c.reason)), std::string::npos) << checked.out;
        EXPECT_NE(checked.out.find(name), std::string::npos) << checked.out;
        const CliResult played = runDowntown({"play", "--scene", scene, "--seconds", "0.1", "--fresh"});
        EXPECT_EQ(played.status, 2);
        EXPECT_NE(played.err.find(name), std::string::npos) << played.err;
    }
}

// Measures a clip's length by ear of the script: the source is started once and isPlaying is asked
// shortly before and shortly after the expected end.
TEST(ClipFiles, TheLengthIsTheFilesAndANumberIsASilentClip)
{
    TempFolder dir;
    dir.write("punch.wav", bytesOf(bankFile("punch_light.wav")));
    struct Case {
        const char* what;
        std::string entry;
        // In seconds, as text that std::stod reads when the script's times are worked out.
        const char* length;
    };
    const Case cases[] = {
        {"a file named from the scene's folder", R"("punch.wav")", "0.3"},
        {"a music file", R"({"file": "punch.wav", "music": true})", "0.3"},
        {"a silent clip of a length", "1.25", "1.25"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scene and its script share one number, which is raised only when the script is
        // written. Started at 0.1 s, a clip of 0.3 s must still play at 0.36 s and be over at 0.44
        // s; for 1.25 s the two moments are 1.31 s and 1.39 s.
        const std::string scene = dir.write("scene" + std::to_string(n) + ".json", sceneWithClip(c.entry));
        // Played until the one-shot's length has just passed, and a moment before that.
        const std::string script = dir.write("len" + std::to_string(n++) + ".play",
                                             std::string("at 0.1 call src AudioSource.Play\nat 0.1 expect src AudioSource.isPlaying true\n") +
                                                 "at " + std::to_string(0.1 + std::stod(c.length) - 0.04) + " expect src AudioSource.isPlaying true\n" +
                                                 "at " + std::to_string(0.1 + std::stod(c.length) + 0.04) + " expect src AudioSource.isPlaying false\n");
        // A failed expect in the script shows up as a non-zero status, so this one comparison
        // covers all the checks written above.
        const CliResult r = runDowntown({"play", "--scene", scene, "--script", script, "--fresh"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
    }
}

TEST(ClipFiles, CheckRefusesWhatTheAssetListDoesNotDeclare)
{
    TempFolder dir;
    // The sound file is a real one, so a refusal comes from how the scene declares or names the
    // clip and not from the file.
    dir.write("punch.wav", bytesOf(bankFile("punch_light.wav")));
    struct Case {
        const char* what;
        std::string scene;
        const char* problem;
    };
    // In the first row the source asks for "punch", which is the file's name without its ending,
    // while the asset list declares only "hit": clips are found by their declared key.
    const Case cases[] = {
        {"a clip no asset declares", sceneWithClip(R"("punch.wav")", "punch"), R"(no clip "punch" in the scene's assets)"},
        {"a clip entry with an unknown key", sceneWithClip(R"({"file": "punch.wav", "loud": true})"), R"(unknown key "loud")"},
        {"a clip entry without its file", sceneWithClip(R"({"music": true})"), R"(a clip needs its sound file under "file")"},
        {"a clip that is neither file nor length", sceneWithClip("true"), "expected a sound file"},
        {"a music flag that is not a bool", sceneWithClip(R"({"file": "punch.wav", "music": 1})"), "expected true or false"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own file name, so no scene overwrites an earlier one.
        const CliResult r = runDowntown({"check", dir.write("bad" + std::to_string(n++) + ".json", c.scene)});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(c.problem), std::string::npos) << r.out;
    }
}

} // namespace
} // namespace dt::test
