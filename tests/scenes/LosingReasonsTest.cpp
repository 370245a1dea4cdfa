// Every level's losing playthrough ends on a result panel that says why in the level's own words,
// and how long the attempt took.
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace dt::test {
namespace {

using nlohmann::json;

// The text a scene's EndingReasons gives a requester, "" when it gives none.
std::string sceneReason(const json& j, const std::string& requester)
{
    // Searches depth first in document order and stops at the first non-empty text. An object that
    // is an EndingReasons without this requester is still walked into, so a nested one can answer.
    if (j.is_object()) {
        if (j.value("type", "") == "EndingReasons")
            for (const json& r : j.value("reasons", json::array()))
                if (r.value("requester", "") == requester) return r.value("text", "");
        for (const auto& [key, value] : j.items())
            if (std::string found = sceneReason(value, requester); !found.empty()) return found;
    } else if (j.is_array()) {
        for (const json& e : j)
            if (std::string found = sceneReason(e, requester); !found.empty()) return found;
    }
    return {};
}

TEST(LosingReasons, EachLevelsResultPanelGivesItsOwnReasonAndTheTimeTaken)
{
    struct Case {
        int level;
        const char* requester;   // what the playthrough ends the level by
    };
    // Levels 1 and 6 end by the same requester, so the words have to come from each level's own
    // scene and not from the requester's name.
    const Case cases[] = {
        {1, "PlayerDied"},         {2, "PedestrianDied"},    {3, "PlayerTouchedLaser"},
        {4, "SliderCountdownEnded"}, {5, "CarInWater"},      {6, "PlayerDied"},
        {7, "PlaneInWater"},       {8, "HovercraftInWater"}, {9, "EndgameEnemyEnters"},
    };
    TempFolder dir;
    std::map<std::string, int> levelsByText;
    for (const Case& c : cases) {
        const std::string level = "level" + std::to_string(c.level);
        SCOPED_TRACE(level);
        std::ifstream sceneFile(sourcePath("scenes/" + level + ".json"));
        const std::string text = sceneReason(json::parse(sceneFile), c.requester);
        // A failed ASSERT leaves the whole test, so the levels after this one are not tried; the
        // EXPECT checks let the loop go on.
        ASSERT_FALSE(text.empty()) << "the scene gives " << c.requester << " no text";
        // No two levels fail with the same words.
        EXPECT_TRUE(levelsByText.emplace(text, c.level).second) << "level " << levelsByText[text] << " says it too";

        // The playthrough as it stands, with the panel read where it quits.
        std::ifstream play(sourcePath("scenes/playthroughs/" + level + "_lose.play"));
        std::ostringstream script;
        std::string line, quit;
        while (std::getline(play, line)) {
            // The script is rewritten into a temporary folder, so the scene path, which starts
            // after the six characters of "scene ", is resolved against the source tree.
            if (line.rfind("scene ", 0) == 0) line = "scene " + sourcePath(line.substr(6));
            // The quit line is held back so that the prints can go in before it; after it they
            // would come too late.
            if (line.find(" quit") != std::string::npos) quit = line;
            else script << line << "\n";
        }
        ASSERT_FALSE(quit.empty());
        // Whatever stands before " quit" is reused as the prefix of each print: "30 quit" gives
        // "30 print ...", so the panel is read at the moment of quitting.
        const std::string at = quit.substr(0, quit.find(" quit"));
        for (const char* read : {"gm EndingReasons.requester", "failPanel/title Text.text", "failPanel/reason Text.text",
                                 "failPanel/time Text.text", "gm EndingReasons.timeTaken"})
            script << at << " print " << read << "\n";
        script << quit << "\n";
        const auto r = runDowntown({"play", "--script", dir.write(level + ".play", script.str()), "--fresh", "--trace"});
        ASSERT_EQ(r.status, 0) << r.err;

        std::map<std::string, json> printed;
        std::istringstream out(r.out);
        while (std::getline(out, line)) {
            const json record = json::parse(line);
            // The key is the target and path joined by a space, the same text as the print
            // command's argument. A later print of the same value replaces the earlier one.
            if (record["kind"] == "print") printed[record["target"].get<std::string>() + " " + record["path"].get<std::string>()] = record["value"];
        }
        // A print that never came out reads as JSON null here, so the comparison fails.
        EXPECT_EQ(printed["gm EndingReasons.requester"], c.requester);
        EXPECT_EQ(printed["failPanel/title Text.text"], "Mission failed");
        EXPECT_EQ(printed["failPanel/reason Text.text"], text);
        const std::string time = printed["failPanel/time Text.text"].get<std::string>();
        std::smatch m;
        ASSERT_TRUE(std::regex_match(time, m, std::regex("Time taken (\\d\\d):(\\d\\d)"))) << time;
        const json& takenValue = printed["gm EndingReasons.timeTaken"];
        // The trace may give the number as text or as a JSON number; both are accepted.
        const float taken = takenValue.is_string() ? std::stof(takenValue.get<std::string>()) : takenValue.get<float>();
        // The cast drops the fraction as the panel must: 75.8 s has to read 01:15, since 1 * 60 +
        // 15 is 75. Rounding up to 01:16 would fail.
        EXPECT_EQ(std::stoi(m[1]) * 60 + std::stoi(m[2]), static_cast<int>(taken));
        // Without this, a clock that never started would pass with 00:00 and 0.
        EXPECT_GT(taken, 1.0f);
    }
}

} // namespace
} // namespace dt::test
