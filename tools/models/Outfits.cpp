// The outfits: named sets of the humanoid's slot colours, written as assets/models/outfits.json in
// the form of a Model component's "materials" list, for the character prefabs to take.
// An outfit without a hat gives the hat slot its hair colour (the cap then reads as hair).

#include "tools/models/Model.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace models {

namespace {

// ---- Parameters ---------------------------------------------------------------------------
struct Outfit {
    const char* name;   // a role, numbered when it has several looks
    glm::vec3 skin, shirt, trousers, shoes, hair, hat;
};

const glm::vec3 kLight{0.86f, 0.67f, 0.52f}, kTan{0.72f, 0.52f, 0.36f}, kBrown{0.45f, 0.30f, 0.20f}, kDeep{0.30f, 0.19f, 0.12f};
const glm::vec3 kBlack{0.05f, 0.05f, 0.05f}, kDarkBrown{0.20f, 0.13f, 0.08f}, kBlond{0.80f, 0.66f, 0.36f},
    kGrey{0.62f, 0.62f, 0.62f}, kAuburn{0.45f, 0.18f, 0.08f};
const glm::vec3 kJeans{0.20f, 0.27f, 0.45f}, kBlackShoes{0.06f, 0.06f, 0.06f}, kWhiteShoes{0.90f, 0.90f, 0.88f},
    kBrownShoes{0.32f, 0.20f, 0.10f};

const Outfit kOutfits[] = {
    // Police: navy uniform and cap.
    {"police", kLight, {0.10f, 0.15f, 0.36f}, {0.07f, 0.09f, 0.20f}, kBlackShoes, kDarkBrown, {0.06f, 0.09f, 0.26f}},
    // Thugs: a red hoodie and black beanie; an olive jacket; a white vest and grey joggers.
    {"thug1", kTan, {0.62f, 0.09f, 0.07f}, {0.07f, 0.07f, 0.07f}, kWhiteShoes, kBlack, {0.04f, 0.04f, 0.04f}},
    {"thug2", kBrown, {0.30f, 0.34f, 0.14f}, {0.46f, 0.40f, 0.27f}, kBrownShoes, kBlack, kBlack},
    {"thug3", kLight, {0.90f, 0.90f, 0.86f}, {0.42f, 0.42f, 0.45f}, kBlackShoes, kAuburn, {0.72f, 0.08f, 0.08f}},
    // The armed guard: security grey-blue shirt, black trousers and cap.
    {"guard", kTan, {0.48f, 0.56f, 0.66f}, {0.05f, 0.05f, 0.06f}, kBlackShoes, kDarkBrown, {0.03f, 0.03f, 0.03f}},
    // Hostages: office clothes.
    {"hostage1", kLight, {0.95f, 0.95f, 0.97f}, {0.34f, 0.35f, 0.40f}, kBrownShoes, kDarkBrown, kDarkBrown},
    {"hostage2", kBrown, {0.92f, 0.74f, 0.22f}, {0.40f, 0.24f, 0.14f}, kBlackShoes, kBlack, kBlack},
    // Pedestrians.
    {"pedestrian1", kLight, {0.20f, 0.55f, 0.25f}, kJeans, kWhiteShoes, kBlond, kBlond},
    {"pedestrian2", kDeep, {0.52f, 0.25f, 0.62f}, {0.78f, 0.70f, 0.55f}, kBrownShoes, kBlack, kBlack},
    {"pedestrian3", kTan, {0.95f, 0.50f, 0.12f}, {0.12f, 0.14f, 0.28f}, kWhiteShoes, kDarkBrown, kDarkBrown},
    {"pedestrian4", kLight, {0.85f, 0.35f, 0.50f}, {0.18f, 0.18f, 0.18f}, kBlackShoes, kAuburn, kAuburn},
    {"pedestrian5", kBrown, {0.25f, 0.60f, 0.70f}, {0.55f, 0.52f, 0.48f}, kBrownShoes, kGrey, {0.60f, 0.45f, 0.25f}},
    // Students: the school's light blue shirt and green trousers; the teacher in a brown jacket.
    {"student1", kLight, {0.56f, 0.73f, 0.92f}, {0.10f, 0.26f, 0.15f}, kBlackShoes, kBlond, kBlond},
    {"student2", kBrown, {0.56f, 0.73f, 0.92f}, {0.10f, 0.26f, 0.15f}, kWhiteShoes, kBlack, kBlack},
    {"student3", kTan, {0.56f, 0.73f, 0.92f}, {0.10f, 0.26f, 0.15f}, kBlackShoes, kAuburn, kAuburn},
    {"teacher", kLight, {0.46f, 0.32f, 0.19f}, {0.24f, 0.17f, 0.11f}, kBrownShoes, kGrey, kGrey},
};

double round3(float x) { return std::round(x * 1000.0) / 1000.0; }

} // namespace

std::string outfitsJson()
{
    // One slot a line, so that a reader sees an outfit at a glance.
    std::string out = "{\n";
    for (const Outfit& o : kOutfits) {
        out += (&o == kOutfits ? "  " : ",\n  ") + nlohmann::json(o.name).dump() + ": [\n";
        const std::pair<const char*, glm::vec3> colours[] = {{"skin", o.skin},   {"shirt", o.shirt}, {"trousers", o.trousers},
                                                             {"shoes", o.shoes}, {"hair", o.hair},   {"hat", o.hat}};
        for (const auto& [slot, c] : colours) {
            const nlohmann::ordered_json record = {{"slot", slot}, {"color", {round3(c.r), round3(c.g), round3(c.b), 1}}};
            out += "    " + record.dump() + (slot == colours[5].first ? "\n" : ",\n");
        }
        out += "  ]";
    }
    return out + "\n}\n";
}

} // namespace models
