/*
 * Keeps a Detour crowd in step with the navigation agents and reads its results back. prepare
 * comes first and may replace the crowd; then join loads each agent's place and wanted velocity
 * into a slot, update runs the step, and position and neighbour read the outcome. A slot holds
 * good only with the generation it was given in and while owners_ names the same agent there. The
 * settings functions turn a scene's avoidance name into a quality, which make looks up as a
 * sampling pattern.
 */
#include "engine/nav/AgentCrowd.h"

#include "engine/Registry.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <array>

namespace dt {

namespace {

struct Quality {
    const char* name;
    AvoidanceQuality quality;
    unsigned char divs, rings, depth;   // the adaptive sampling pattern of the velocities tried
};

const std::array<Quality, 5> kQualities{{
    {"off", AvoidanceQuality::Off, 0, 0, 0},
    {"low", AvoidanceQuality::Low, 5, 2, 1},
    {"medium", AvoidanceQuality::Medium, 5, 2, 2},
    {"good", AvoidanceQuality::Good, 7, 2, 3},
    {"high", AvoidanceQuality::High, 7, 3, 3},
}};

const Quality& qualityOf(AvoidanceQuality q)
{
    // The result is dereferenced without a test for the end, so every AvoidanceQuality needs a row
    // in kQualities.
    return *std::find_if(kQualities.begin(), kQualities.end(), [&](const Quality& k) { return k.quality == q; });
}

constexpr unsigned short kWalkableFlag = 1;   // as the mesh marks its polygons
// Far enough for the crowd's grid to find any character's neighbours.
constexpr float kMaxAgentRadius = 1.0f;

} // namespace

void AvoidanceSettings::check(const Json& avoidance, const std::function<void(const std::string&, const std::string&)>& report)
{
    if (avoidance.is_null()) return;
    std::string known;
    // Built from the table, so the names in the messages follow it when a row is added.
    for (const auto& q : kQualities) known += (known.empty() ? "" : ", ") + std::string(q.name);
    if (!avoidance.is_string()) {
        report("/settings/avoidance", "expected one of " + known + ", got " + codec::jsonTypeName(avoidance));
        return;
    }
    const std::string& name = avoidance.get_ref<const std::string&>();
    if (std::none_of(kQualities.begin(), kQualities.end(), [&](const Quality& q) { return name == q.name; }))
        report("/settings/avoidance", "unknown avoidance \"" + name + "\" (known: " + known + ")");
}

AvoidanceSettings AvoidanceSettings::read(const Json& avoidance)
{
    AvoidanceSettings out;
    if (!avoidance.is_string()) return out;
    // A name that matches no row leaves the default, Medium.
    for (const auto& q : kQualities)
        if (avoidance.get_ref<const std::string&>() == q.name) out.quality = q.quality;
    return out;
}

namespace nav {

AgentCrowd::AgentCrowd(AvoidanceQuality quality) : quality_(quality) {}

AgentCrowd::~AgentCrowd() { dtFreeCrowd(crowd_); }

bool AgentCrowd::make(dtNavMesh* mesh, int capacity)
{
    dtFreeCrowd(crowd_);
    crowd_ = dtAllocCrowd();
    // Raised even if the making fails below, so slots of the freed crowd can't pass for slots of a
    // later one.
    ++generation_;
    owners_.assign(static_cast<std::size_t>(capacity), nullptr);
    mesh_ = mesh;
    capacity_ = capacity;
    if (!crowd_ || !crowd_->init(capacity, kMaxAgentRadius, mesh)) {
        dtFreeCrowd(crowd_);
        crowd_ = nullptr;
        // With a null crowd and no capacity the other methods turn back early, and the next
        // prepare tries again from 16.
        capacity_ = 0;
        return false;
    }
    crowd_->getEditableFilter(0)->setIncludeFlags(kWalkableFlag);
    crowd_->getEditableFilter(0)->setExcludeFlags(0);
    // Starts from the crowd's own parameters, so whatever is not set here keeps Detour's default.
    dtObstacleAvoidanceParams p = *crowd_->getObstacleAvoidanceParams(0);
    const Quality& q = qualityOf(quality_);
    p.adaptiveDivs = q.divs;
    p.adaptiveRings = q.rings;
    p.adaptiveDepth = q.depth;
    if (quality_ == AvoidanceQuality::Low) p.velBias = 0.5f;
    crowd_->setObstacleAvoidanceParams(0, &p);
    return true;
}

bool AgentCrowd::prepare(dtNavMesh* mesh, int agents)
{
    if (crowd_ && mesh_ == mesh && agents <= capacity_) return true;
    // Doubling keeps remakes rare, as each one voids every slot: 40 agents with room for 16 go 16,
    // 32, 64. A new mesh alone keeps the present capacity.
    int capacity = std::max(16, capacity_);
    while (capacity < agents) capacity *= 2;
    return make(mesh, capacity);
}

bool AgentCrowd::join(int& slot, int& generation, const CrowdMember& m)
{
    if (!crowd_) return false;
    dtCrowdAgentParams p{};
    p.radius = m.radius;
    p.height = m.height;
    p.maxSpeed = m.maxSpeed;
    // Quick to change its mind: the path, not the crowd, sets the pace.
    p.maxAcceleration = 10.0f;
    // In proportion to the agent's size: a radius of 0.5 looks 4 m around.
    p.collisionQueryRange = m.radius * 8.0f;
    p.pathOptimizationRange = m.radius * 30.0f;
    p.separationWeight = 1.0f;
    // One that stands has nothing to steer (and a top speed of 0 the avoidance cannot divide by).
    p.updateFlags = m.wanted == Vec3(0.0f) ? 0 : DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    // The owner is compared too, since a slot given up by leave may have gone to another agent
    // within the same generation.
    const bool mine = slot >= 0 && slot < capacity_ && generation == generation_ && owners_[static_cast<std::size_t>(slot)] == m.agent;
    if (!mine) {
        slot = crowd_->addAgent(&m.position.x, &p);
        generation = generation_;
        // A full crowd gives -1, which stays in the caller's slot, so its next join asks for a new
        // one.
        if (slot < 0) return false;
        owners_[static_cast<std::size_t>(slot)] = m.agent;
    } else {
        crowd_->updateAgentParameters(slot, &p);
    }
    // The agent's own path knows where it is: the crowd starts each step from there.
    dtCrowdAgent* ag = crowd_->getEditableAgent(slot);
    ag->corridor.reset(m.poly, &m.position.x);
    dtVcopy(ag->npos, &m.position.x);
    dtVcopy(ag->vel, &m.velocity.x);
    ag->vel[1] = 0.0f;
    // addAgent marks an agent invalid when it finds no polygon near it, and the crowd would then
    // skip it; the polygon is known here, so it walks.
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    crowd_->requestMoveVelocity(slot, &m.wanted.x);
    if (m.wanted == Vec3(0.0f)) dtVset(ag->dvel, 0.0f, 0.0f, 0.0f);
    return true;
}

void AgentCrowd::leave(const NavAgent* agent, int slot, int generation)
{
    // A stale slot is ignored, so leaving twice, or after the crowd was remade, does not throw out
    // whoever holds that slot now.
    if (!crowd_ || slot < 0 || slot >= capacity_ || generation != generation_ || owners_[static_cast<std::size_t>(slot)] != agent) return;
    crowd_->removeAgent(slot);
    owners_[static_cast<std::size_t>(slot)] = nullptr;
}

void AgentCrowd::update(float dt)
{
    if (crowd_) crowd_->update(dt, nullptr);
}

Vec3 AgentCrowd::position(int slot) const
{
    // Needs a slot from a join that succeeded in the present crowd; nothing is checked here.
    const float* p = crowd_->getAgent(slot)->npos;
    return Vec3(p[0], p[1], p[2]);
}

int AgentCrowd::neighbourCount(int slot) const
{
    if (!crowd_ || slot < 0 || slot >= capacity_) return 0;
    return crowd_->getAgent(slot)->nneis;
}

NavAgent* AgentCrowd::neighbour(int slot, int k) const
{
    // The index is a crowd slot, the same one owners_ goes by. k must be below neighbourCount. An
    // agent that left since the last update comes back as null.
    const int other = crowd_->getAgent(slot)->neis[k].idx;
    return other >= 0 && other < capacity_ ? owners_[static_cast<std::size_t>(other)] : nullptr;
}

} // namespace nav
} // namespace dt
