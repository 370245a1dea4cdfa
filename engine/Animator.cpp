/*
 * Runs a state machine whose states send messages at set times and, where the object has a Model,
 * pose its joints. Each step() enters a first state if none is entered, takes at most one
 * transition, moves a running cross-fade on, advances the state's clock and then writes the pose.
 * Parameters set from outside wait in params_ until a step reads them. Changes of state go through
 * enter(), which resets the clock and the event list together. A message may destroy the component
 * or change its state, so the code checks for that after sending. The small clip player at the end
 * only keeps track of time.
 */
#include "engine/Animator.h"

#include "engine/AnimationJobs.h"
#include "engine/App.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace dt {

namespace codec {
// Bools and numbers share one double, true being 1 and false 0. A value of another kind, or one
// that is not finite, reports an error at its place and leaves v as it was.
bool Codec<AnimatorValue>::load(AnimatorValue& v, const Json& j, FieldContext& ctx, const std::string& where)
{
    if (j.is_boolean()) {
        v.number = j.get<bool>() ? 1 : 0;
        return true;
    }
    if (!j.is_number() || !std::isfinite(j.get<double>()))
        return ctx.error(where, "expected a bool or a number, got " + jsonTypeName(j)), false;
    v.number = j.get<double>();
    return true;
}
} // namespace codec

void AnimatorParameter::describeRecord(RecordBuilder<AnimatorParameter>& b)
{
    b.field("name", &AnimatorParameter::name);
    b.field("type", &AnimatorParameter::type);
    // The key in the data differs from the member here, since "default" is a reserved word in C++.
    b.field("default", &AnimatorParameter::defaultValue);
}

void AnimationEvent::describeRecord(RecordBuilder<AnimationEvent>& b)
{
    b.field("time", &AnimationEvent::time);
    b.field("message", &AnimationEvent::message);
    b.field("arg", &AnimationEvent::arg);
    b.field("onExit", &AnimationEvent::onExit);
}

void AnimatorBlendClip::describeRecord(RecordBuilder<AnimatorBlendClip>& b)
{
    b.field("clip", &AnimatorBlendClip::clip);
    b.field("threshold", &AnimatorBlendClip::threshold);
}

void AnimatorState::describeRecord(RecordBuilder<AnimatorState>& b)
{
    b.field("name", &AnimatorState::name);
    b.field("length", &AnimatorState::length);
    b.field("loop", &AnimatorState::loop);
    b.field("next", &AnimatorState::next);
    b.field("events", &AnimatorState::events);
    b.field("clip", &AnimatorState::clip);
    b.field("speed", &AnimatorState::speed);
    b.field("blendParameter", &AnimatorState::blendParameter);
    b.field("blend", &AnimatorState::blend);
}

void AnimatorTransition::describeRecord(RecordBuilder<AnimatorTransition>& b)
{
    b.field("from", &AnimatorTransition::from);
    b.field("to", &AnimatorTransition::to);
    b.field("parameter", &AnimatorTransition::parameter);
    b.field("condition", &AnimatorTransition::condition);
    b.field("value", &AnimatorTransition::value);
    b.field("duration", &AnimatorTransition::duration);
}

namespace {

constexpr float kMinLiveWindow = 2 * static_cast<float>(Time::kFixedDeltaTime);

// Returns pairs of field and message, empty when all is well. It goes on after a problem, so that
// one load reports them all. Parameter names are gathered first because the states and transitions
// are checked against them.
std::vector<std::pair<std::string, std::string>> validateAnimator(const Animator& a)
{
    std::vector<std::pair<std::string, std::string>> out;
    auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
    std::set<std::string, std::less<>> names;
    for (std::size_t i = 0; i < a.parameters.size(); ++i) {
        const auto& p = a.parameters[i];
        std::string at = "parameter " + std::to_string(i);
        if (p.name.empty()) out.emplace_back("parameters", at + " has no name");
        else if (!names.insert(p.name).second) out.emplace_back("parameters", at + ": " + quoted(p.name) + " is declared twice");
    }
    std::set<std::string, std::less<>> stateNames;
    // All names are collected before any state is checked, so that next may point to a state
    // further down the list.
    for (const auto& s : a.states) stateNames.insert(s.name);
    auto isState = [&](const std::string& n) { return stateNames.count(n) > 0; };
    // Finds duplicates as the loop goes; stateNames cannot, since it already holds every name.
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < a.states.size(); ++i) {
        const auto& s = a.states[i];
        std::string at = "state " + std::to_string(i) + " (" + quoted(s.name) + ")";
        if (s.name.empty()) out.emplace_back("states", "state " + std::to_string(i) + " has no name");
        else if (!seen.insert(s.name).second) out.emplace_back("states", at + " is declared twice");
        // A state with a clip takes the clip's length; the loader checks its events against it.
        const bool clipped = !s.clip.empty() || !s.blend.empty();
        if (s.length < 0) out.emplace_back("states", at + ": length must not be negative");
        if (s.loop && s.length <= 0 && !clipped) out.emplace_back("states", at + ": a looping state needs a positive length");
        // The negated comparison also catches NaN, which fails every comparison; infinity needs
        // the second test.
        if (!(s.speed >= 0) || !std::isfinite(s.speed)) out.emplace_back("states", at + ": speed must be zero or more");
        if (!s.next.empty() && !isState(s.next)) out.emplace_back("states", at + ": next " + quoted(s.next) + " names no state");
        if (!s.clip.empty() && !s.blend.empty()) out.emplace_back("states", at + ": a state plays a clip or a blend, not both");
        // An empty blendParameter is reported too, since nameless parameters never enter the set.
        if (!s.blend.empty() && !names.count(s.blendParameter))
            out.emplace_back("states", at + ": blendParameter " + quoted(s.blendParameter) + " is not declared");
        // Equal thresholds are refused as well as falling ones: 0, 2, 2 is reported at blend 2.
        // blendPoint() needs them ascending.
        for (std::size_t b = 1; b < s.blend.size(); ++b)
            if (!(s.blend[b].threshold > s.blend[b - 1].threshold))
                out.emplace_back("states", at + ", blend " + std::to_string(b) + ": thresholds must rise from clip to clip");
        for (std::size_t e = 0; e < s.events.size(); ++e) {
            const auto& ev = s.events[e];
            std::string eat = at + ", event " + std::to_string(e);
            if (ev.message.empty()) out.emplace_back("states", eat + " has no message");
            if (ev.time < 0 || (!clipped && ev.time > s.length)) out.emplace_back("states", eat + ": time must lie within the state's length");
            // Limb volumes move once a frame and contacts are found once a physics step; a window
            // of two steps holds at least one step whose pose and flag are the same frame's.
            float before = -1;
            // Finds the latest ordinary event at or before this one, taken as the one that opens
            // its window. Addresses are compared because ev refers into the same vector. With
            // steps of 0.02 s, an opening event at 0.30 would need its on-exit event at 0.34 or
            // later; the small allowance forgives float rounding.
            for (const auto& other : s.events)
                if (&other != &ev && other.time <= ev.time && !other.onExit) before = std::max(before, other.time);
            if (ev.onExit && before >= 0 && ev.time - before < kMinLiveWindow - 1e-6f)
                out.emplace_back("states", eat + ": an on-exit event must come at least " + formatNumber(kMinLiveWindow) +
                                               " s (two physics steps) after the event that opens its window");
        }
    }
    for (std::size_t i = 0; i < a.transitions.size(); ++i) {
        const auto& t = a.transitions[i];
        std::string at = "transition " + std::to_string(i);
        // An empty from is valid and means any state; to must name one.
        if (!t.from.empty() && !isState(t.from)) out.emplace_back("transitions", at + ": from " + quoted(t.from) + " names no state");
        if (!isState(t.to)) out.emplace_back("transitions", at + ": to " + quoted(t.to) + " names no state");
        if (!t.parameter.empty() && !names.count(t.parameter))
            out.emplace_back("transitions", at + ": parameter " + quoted(t.parameter) + " is not declared");
    }
    for (std::size_t i = 0; i < a.transitions.size(); ++i)
        if (!(a.transitions[i].duration >= 0) || !std::isfinite(a.transitions[i].duration))
            out.emplace_back("transitions", "transition " + std::to_string(i) + ": duration must be zero or more");
    if (!(a.crossFade >= 0) || !std::isfinite(a.crossFade)) out.emplace_back("crossFade", "must be zero or more");
    // An empty default is valid too: ensureEntered() then takes the first state.
    if (!a.defaultState.empty() && !isState(a.defaultState))
        out.emplace_back("defaultState", quoted(a.defaultState) + " names no state");
    return out;
}

constexpr double kEps = Time::kTolerance;

} // namespace

void Animator::describe(TypeBuilder<Animator>& t)
{
    t.summary("Animation controller: parameters, states with lengths, transitions, and events that send messages at set times.");
    t.field("parameters", &Animator::parameters);
    t.field("states", &Animator::states);
    t.field("transitions", &Animator::transitions);
    t.field("defaultState", &Animator::defaultState);
    t.field("unscaledTime", &Animator::unscaledTime);
    t.field("crossFade", &Animator::crossFade);
    t.op("SetTrigger", &Animator::SetTrigger);
    t.op("ResetTrigger", &Animator::ResetTrigger);
    t.op("Play", &Animator::Play);
    t.op("SetBoolTrue", &Animator::SetBoolTrue);
    t.op("SetBoolFalse", &Animator::SetBoolFalse);
    t.validate(validateAnimator);
}

// ---- Parameters ------------------------------------------------------------------------------

void Animator::ensureParams() const
{
    // Builds the live parameters from the declared ones on first use, so that they can be read or
    // set before the first step. Later calls return at once.
    if (paramsReady_) return;
    paramsReady_ = true;
    for (const auto& p : parameters) {
        // Of two parameters with one name, the first wins.
        if (p.name.empty() || findParam(p.name)) continue;
        // A trigger starts unfired whatever its default says. A bool becomes exactly 0 or 1, and
        // an int drops its fraction, so 2.7 starts as 2.
        double v = p.type == AnimatorParameterType::Trigger ? 0 : p.defaultValue.number;
        if (p.type == AnimatorParameterType::Bool) v = v != 0 ? 1 : 0;
        if (p.type == AnimatorParameterType::Int) v = std::trunc(v);
        params_.push_back({p.name, p.type, v, 0});
    }
}

// Does not build the list itself, so callers run ensureParams() first. The pointer holds only
// until params_ grows.
const Animator::Param* Animator::findParam(std::string_view name) const
{
    for (const auto& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

// Finds the parameter to write to. One known under another type gives null, and the setter then
// does nothing; an unknown name is added with the asked type and the value 0, so that code may set
// parameters the controller does not declare.
Animator::Param* Animator::param(std::string_view name, AnimatorParameterType type)
{
    if (name.empty()) return nullptr;
    ensureParams();
    for (auto& p : params_)
        if (p.name == name) return p.type == type ? &p : nullptr;
    // This may move the vector's storage, so pointers from earlier lookups must not be used after
    // it.
    params_.push_back({std::string(name), type, 0, 0});
    return &params_.back();
}

void Animator::setBool(std::string_view name, bool v)
{
    if (Param* p = param(name, AnimatorParameterType::Bool)) p->value = v ? 1 : 0;
}

bool Animator::getBool(std::string_view name) const
{
    // Unlike the setters, the getters add nothing: an unknown name or another type reads as false
    // or 0.
    ensureParams();
    const Param* p = findParam(name);
    return p && p->type == AnimatorParameterType::Bool && p->value != 0;
}

void Animator::setTrigger(std::string_view name)
{
    if (Param* p = param(name, AnimatorParameterType::Trigger)) {
        // The value says that a firing is waiting, and fired counts firings. Two calls before a
        // step leave the value at 1, enough for one transition, while the count rises by 2.
        p->value = 1;
        ++p->fired;
    }
}

// Withdraws a waiting firing; the count keeps it, and an unknown name is not added.
void Animator::resetTrigger(std::string_view name)
{
    ensureParams();
    for (auto& p : params_)
        if (p.name == name && p.type == AnimatorParameterType::Trigger) p.value = 0;
}

int Animator::triggerCount(std::string_view name) const
{
    ensureParams();
    const Param* p = findParam(name);
    return p && p->type == AnimatorParameterType::Trigger ? p->fired : 0;
}

void Animator::setInteger(std::string_view name, int v)
{
    if (Param* p = param(name, AnimatorParameterType::Int)) p->value = v;
}

int Animator::getInteger(std::string_view name) const
{
    ensureParams();
    const Param* p = findParam(name);
    return p && p->type == AnimatorParameterType::Int ? static_cast<int>(p->value) : 0;
}

void Animator::setFloat(std::string_view name, float v)
{
    if (Param* p = param(name, AnimatorParameterType::Float)) p->value = v;
}

float Animator::getFloat(std::string_view name) const
{
    ensureParams();
    const Param* p = findParam(name);
    return p && p->type == AnimatorParameterType::Float ? static_cast<float>(p->value) : 0.0f;
}

std::optional<Value> Animator::readParameter(std::string_view name) const
{
    // The name "state" is taken before any lookup, so a parameter of that name cannot be read
    // through here.
    if (name == "state") return Value::ofText(currentState());
    ensureParams();
    const Param* p = findParam(name);
    if (!p) return std::nullopt;
    switch (p->type) {
    case AnimatorParameterType::Bool: return Value::ofBool(p->value != 0);
    // A trigger reads as its count of firings. Its value goes back to 0 once a transition uses it,
    // so a reader looking later would miss it.
    case AnimatorParameterType::Trigger: return Value::ofNumber(p->fired);
    case AnimatorParameterType::Int:
    case AnimatorParameterType::Float: return Value::ofNumber(p->value);
    }
    return std::nullopt;
}

// ---- States ----------------------------------------------------------------------------------

const AnimatorState* Animator::findState(std::string_view name) const
{
    // The result points into states. clipsOf() depends on that to work out the index, so do not
    // hand it a copy.
    for (const auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

const std::string& Animator::currentState() const
{
    // Lets the function return a reference even when there are no states.
    static const std::string none;
    if (entered_) return current_;
    // Before the first frame the controller stands in its default state.
    if (const AnimatorState* s = findState(defaultState)) return s->name;
    return states.empty() ? none : states.front().name;
}

// Starts a state from time 0, blending from the old one over fade seconds. The steps are ordered:
// owed exits and the old name and time are saved before they are overwritten, and messages go out
// last, so that a receiver sees the new state and may itself change it.
void Animator::enter(const AnimatorState& s, double fade)
{
    // What the state being left still owes: its on-exit events not yet sent in this pass.
    std::vector<AnimationEvent> owed = takeOwedExits();
    // The first state has nothing to fade from. Only one outgoing state is held, so a change
    // during a fade replaces the earlier one.
    if (entered_ && fade > 0) {
        fadeFrom_ = current_;
        fadeFromTime_ = stateTime_;
        fadeElapsed_ = 0;
        fadeLength_ = fade;
    } else {
        fadeFrom_.clear();
    }
    entered_ = true;
    current_ = s.name;
    stateTime_ = 0;
    finished_ = false;
    // Counts entries, so that sendEvents() notices a change even when a state is entered again
    // under the same name.
    ++entries_;
    // A sorted copy, because sendEvents() walks it with one index and stops at the first event
    // still to come. The stable sort keeps events of equal time in their listed order.
    sortedEvents_ = s.events;
    std::stable_sort(sortedEvents_.begin(), sortedEvents_.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    nextEvent_ = 0;
    exitSent_.assign(sortedEvents_.size(), false);
    // The list is local, so a receiver that calls play() replaces sortedEvents_ without disturbing
    // this loop.
    for (const AnimationEvent& e : owed) {
        gameObject().sendMessage(e.message, e.arg);
        if (isDestroyed()) return;
    }
}

// Collects the on-exit events not yet reached and marks them sent, so that this pass cannot send
// them twice. With an on-exit event at 0.5, leaving at 0.3 returns it and leaving at 0.6 does not.
// It is owed even if the event that opens its window had not come yet.
std::vector<AnimationEvent> Animator::takeOwedExits()
{
    std::vector<AnimationEvent> owed;
    if (!entered_) return owed;
    for (std::size_t i = nextEvent_; i < sortedEvents_.size(); ++i)
        if (sortedEvents_[i].onExit && !exitSent_[i]) {
            owed.push_back(sortedEvents_[i]);
            exitSent_[i] = true;
        }
    return owed;
}

// Switched off mid-state (a ragdoll takes over), the state's pass is left as a change of state
// leaves it: its on-exit events go now, and not again at their times if it is switched back on.
void Animator::onDisable()
{
    // Works on a returned copy, so receivers may change the controller meanwhile.
    for (const AnimationEvent& e : takeOwedExits()) {
        gameObject().sendMessage(e.message, e.arg);
        if (isDestroyed()) return;
    }
}

void Animator::ensureEntered()
{
    // With no states this enters nothing, and step() returns early.
    if (entered_) return;
    if (const AnimatorState* s = findState(defaultState)) enter(*s, 0);
    else if (!states.empty()) enter(states.front(), 0);
}

// Unlike a transition held by a bool or a value, this restarts the state even if it is the current
// one. An unknown name is ignored.
void Animator::play(std::string_view state)
{
    if (const AnimatorState* s = findState(state)) enter(*s, crossFade);
}

bool Animator::conditionHolds(const AnimatorTransition& t)
{
    // A transition with no parameter holds at once, whatever its condition and value say.
    if (t.parameter.empty()) return true;
    ensureParams();
    const Param* p = findParam(t.parameter);
    if (!p) return false;
    // For a trigger only a waiting firing counts; condition and value are not looked at.
    if (p->type == AnimatorParameterType::Trigger) return p->value != 0;
    // Both sides are brought to 0 or 1 for a bool, so a written value of 2 equals true.
    double have = p->type == AnimatorParameterType::Bool ? (p->value != 0 ? 1 : 0) : p->value;
    double want = p->type == AnimatorParameterType::Bool ? (t.value.number != 0 ? 1 : 0) : t.value.number;
    switch (t.condition) {
    case AnimatorCondition::Equals: return have == want;
    case AnimatorCondition::NotEqual: return have != want;
    case AnimatorCondition::Greater: return have > want;
    case AnimatorCondition::Less: return have < want;
    }
    return false;
}

void Animator::step()
{
    ensureEntered();
    if (!entered_) return;   // no states
    // One transition per frame, the first in list order whose condition holds.
    for (const auto& t : transitions) {
        // An empty from lets the transition leave any state.
        if (!t.from.empty() && t.from != current_) continue;
        if (!conditionHolds(t)) continue;
        Param* trigger = nullptr;
        if (!t.parameter.empty())
            for (auto& p : params_)
                if (p.name == t.parameter && p.type == AnimatorParameterType::Trigger) trigger = &p;
        // A held bool or value must not restart the state it already led to every frame; a
        // trigger may, since each firing asks for the state again.
        if (!trigger && t.to == current_) continue;
        const AnimatorState* to = findState(t.to);
        if (!to) continue;
        // The trigger is used up only once the target is known to exist. It is cleared before
        // enter(), whose messages may fire it again, which clearing afterwards would undo; they
        // may also add parameters and leave this pointer stale.
        if (trigger) trigger->value = 0;
        enter(*to, t.duration);
        if (isDestroyed()) return;
        break;
    }
    // In double precision: float frame times would drift from the clocks over a long loop.
    const Time& time = app().time();
    const double dt = unscaledTime ? time.frameLength() : time.frameDelta();
    if (!fadeFrom_.empty()) {
        fadeElapsed_ += dt;
        // Once the fade has run its length, dropping the name ends it, and writePose() then
        // samples the new state alone.
        if (fadeElapsed_ >= fadeLength_ - kEps) fadeFrom_.clear();
        else if (const AnimatorState* from = findState(fadeFrom_)) {
            const double length = lengthOf(*from);
            // The outgoing state keeps moving while it fades, but sends no events. A loop wraps,
            // so 0.9 plus 0.3 in a length of 1.0 gives 0.2; any other state stops at its end.
            fadeFromTime_ += dt * rateOf(*from);
            if (from->loop && length > 0) fadeFromTime_ = std::fmod(fadeFromTime_, length);
            else fadeFromTime_ = std::min(fadeFromTime_, length);
        }
    }
    // Looked up again, since a transition may just have changed the state. A state entered in this
    // step already advances by this frame's time.
    if (const AnimatorState* s = findState(current_)) advance(dt * rateOf(*s));
    // The messages sent by advance() may have destroyed the component, and the pose must not be
    // written then.
    if (isDestroyed()) return;
    writePose();
}

// The Model on the animator's object, looked for again only when the object's components change:
// most animators have none.
Model* Animator::findModel()
{
    if (model_ && model_->isDestroyed()) model_.reset();
    // The component count stands in for a change: while no model is found and the count stays the
    // same, the search is skipped.
    const std::size_t count = gameObject().components().size();
    if (!model_ && count != lookedAmong_) {
        lookedAmong_ = count;
        model_ = gameObject().getComponent<Model>();
    }
    return model_.get();
}

// A clip's own length overrides the written one. A blend uses its first clip's length, so the
// state's clock and event times are measured on that clip whatever the weights are. Without a
// model or a found clip, the written length applies.
double Animator::lengthOf(const AnimatorState& s)
{
    if (const StateClips* c = clipsOf(s)) {
        if (c->clip) return c->clip->length;
        if (!c->blend.empty() && c->blend[0]) return c->blend[0]->length;
    }
    return s.length;
}

// Gives the state's clips in the model's current asset, or null if it names none or there is no
// asset. Names are looked up for all states at once and kept until the asset changes.
const Animator::StateClips* Animator::clipsOf(const AnimatorState& s)
{
    if (s.clip.empty() && s.blend.empty()) return nullptr;
    const Model* model = findModel();
    const ModelAsset* asset = model ? model->asset().get() : nullptr;
    if (!asset) return nullptr;
    if (clipsFor_ != asset) {
        clipsFor_ = asset;
        stateClips_.assign(states.size(), {});
        for (std::size_t i = 0; i < states.size(); ++i) {
            const AnimatorState& st = states[i];
            StateClips& c = stateClips_[i];
            if (!st.clip.empty()) c.clip = asset->findClip(st.clip);
            for (const auto& b : st.blend) {
                // A clip that is not found still takes its place, so that the clips and thresholds
                // stay index for index with the written blend.
                c.blend.push_back(asset->findClip(b.clip));
                c.thresholds.push_back(b.threshold);
            }
        }
    }
    // The state's place is its distance from the first element, so s must be an element of states
    // itself.
    const std::size_t index = static_cast<std::size_t>(&s - states.data());
    return index < stateClips_.size() ? &stateClips_[index] : nullptr;
}

// How fast the state's clock runs against real time. For a blend halfway between clips of 1.0 s
// and 0.6 s the blended length is 0.8 s, so the clock, measured on the first clip, runs at 1.0 /
// 0.8 = 1.25 times the speed, and a full cycle takes 0.8 s.
double Animator::rateOf(const AnimatorState& s)
{
    double rate = s.speed;
    const StateClips* c = clipsOf(s);
    if (!c || c->blend.empty() || !c->blend[0]) return rate;
    // The blend's clips keep step: its phase runs at the rate of the blended length.
    const BlendPoint bp = blendPoint(c->thresholds, getFloat(s.blendParameter));
    const ModelClip* a = c->blend[bp.a];
    const ModelClip* b = c->blend[bp.b];
    if (!a || !b) return rate;
    const double blended = a->length + (b->length - a->length) * bp.w;
    return blended > 0 ? rate * c->blend[0]->length / blended : rate;
}

// One set of cursors per clip, made on first use. States that share a clip share its cursors,
// which can cost a longer walk to the key but does not change the pose.
KeyCursors& Animator::cursorsOf(const ModelClip* clip)
{
    for (auto& [c, cursors] : cursors_)
        if (c == clip) return cursors;
    return cursors_.emplace_back(clip, KeyCursors{}).second;
}

// The pose must come in filled with the rest pose, since joints the clip does not animate are left
// as they are.
void Animator::samplePose(const AnimatorState& s, double time, std::vector<JointPose>& pose)
{
    const StateClips* c = clipsOf(s);
    if (!c) return;
    if (c->clip) {
        sampleClip(*c->clip, static_cast<float>(time), pose, &cursorsOf(c->clip));
        return;
    }
    if (c->blend.empty() || !c->blend[0]) return;
    const double first = c->blend[0]->length;
    // Both clips are sampled at the same fraction of their lengths, so that their strides match:
    // at 0.5 s of a 1.0 s first clip, a 0.6 s clip is read at 0.3 s.
    const double phase = first > 0 ? time / first : 0;
    const BlendPoint bp = blendPoint(c->thresholds, getFloat(s.blendParameter));
    const ModelClip* a = c->blend[bp.a];
    const ModelClip* b = c->blend[bp.b];
    if (a) sampleClip(*a, static_cast<float>(phase * a->length), pose, &cursorsOf(a));
    if (b && bp.w > 0) {
        // Needs a buffer of its own: during a fade, pose is scratch_ itself, and using that here
        // would overwrite the first clip's result.
        scratch2_.assign(rest_.begin(), rest_.end());
        sampleClip(*b, static_cast<float>(phase * b->length), scratch2_, &cursorsOf(b));
        // The output is also the first input. That works because the sizes are equal and each
        // joint is read before it is written.
        blendPoses(pose, scratch2_, bp.w, pose);
    }
}

void Animator::writePose()
{
    // Without a model or its asset, the states and events still run; only the pose is left out.
    if (!findModel() || !model_->asset()) return;
    const ModelAsset& asset = *model_->asset();
    if (restOf_ != &asset) {
        restOf_ = &asset;
        rest_ = asset.restPose();
    }
    // Filled from the rest pose every frame, so that joints animated by the last state but not by
    // this one go back to rest.
    pose_.assign(rest_.begin(), rest_.end());
    if (const AnimatorState* s = findState(current_)) samplePose(*s, stateTime_, pose_);
    if (!fadeFrom_.empty())
        if (const AnimatorState* from = findState(fadeFrom_)) {
            scratch_.assign(rest_.begin(), rest_.end());
            samplePose(*from, fadeFromTime_, scratch_);
            // The weight goes from the old pose to the new: 0.05 s into a fade of 0.2 s gives 0.25
            // of the new state. enter() sets fadeFrom_ only with a positive length, so the
            // division is defined.
            blendPoses(scratch_, pose_, static_cast<float>(std::clamp(fadeElapsed_ / fadeLength_, 0.0, 1.0)), pose_);
        }
    model_->writePose(pose_);
}

// Sends the events up to and including the given time, in order. False means that a receiver
// destroyed the component or changed the state; the caller must then stop, since the clock and
// event list it was working on are no longer its own.
bool Animator::sendEvents(double until)
{
    const std::uint64_t entry = entries_;
    while (nextEvent_ < sortedEvents_.size() && sortedEvents_[nextEvent_].time <= until + kEps) {
        // Already sent by takeOwedExits(), when the component was switched off in this pass.
        if (exitSent_[nextEvent_]) {
            ++nextEvent_;
            continue;
        }
        // Copy: the receiver may change the controller.
        AnimationEvent e = sortedEvents_[nextEvent_++];
        // The index has moved on before the message goes, so a receiver that changes the state
        // does not make this same event count as owed.
        gameObject().sendMessage(e.message, e.arg);
        if (isDestroyed() || entries_ != entry) return false;
    }
    return true;
}

// Moves the state's clock by dt, already scaled by rateOf(), and sends the events it passes. A
// finished state does nothing until another is entered.
void Animator::advance(double dt)
{
    const AnimatorState* s = findState(current_);
    if (!s || finished_) return;
    const double length = lengthOf(*s);
    stateTime_ += dt;
    if (s->loop && length > 0) {
        // A long frame may pass the end more than once; a bounded count keeps a tiny state from
        // stalling the frame.
        for (int laps = 0; stateTime_ >= length - kEps && laps < 1000; ++laps) {
            // Each lap sends what is left of the pass before starting again. With a length of 0.5
            // and a clock at 1.2, two laps send every event twice, and the remaining 0.2 is
            // handled after the loop.
            if (!sendEvents(length)) return;
            // The end is accepted slightly early, so the difference can fall just below zero.
            stateTime_ = std::max(0.0, stateTime_ - length);
            nextEvent_ = 0;
            // A new pass owes its on-exit events again.
            exitSent_.assign(sortedEvents_.size(), false);
        }
        sendEvents(stateTime_);
        return;
    }
    if (stateTime_ < length - kEps) {
        sendEvents(stateTime_);
        return;
    }
    // Held exactly at the end, so the pose stays on the clip's last moment and events placed there
    // are sent.
    stateTime_ = length;
    if (!sendEvents(length)) return;
    // Time past the end is not carried over: enter() starts the next state at 0.
    if (const AnimatorState* next = s->next.empty() ? nullptr : findState(s->next)) {
        enter(*next, crossFade);
        return;
    }
    finished_ = true;   // holds its last pose
}

// ---- Animation (the simple clip player) --------------------------------------------------------

void Animation::describe(TypeBuilder<Animation>& t)
{
    t.summary("Simple clip player: plays one of its clips by name for the clip's length.");
    t.field("clip", &Animation::clip);
    t.field("clips", &Animation::clips);
    t.field("playAutomatically", &Animation::playAutomatically);
    t.property("isPlaying", &Animation::isPlaying);
    t.op("Play", &Animation::Play);
    t.op("Stop", &Animation::Stop);
}

// Picks the default clip for an empty name or its own name, and otherwise searches the list, where
// the last of several equal names wins. It moves no joints; it records the name and the end time,
// so playing again starts the time anew. False means no such clip, or a component that is not
// active and enabled.
bool Animation::play(std::string_view name)
{
    ClipRef found;
    if (name.empty() || (clip && clip->name == name)) found = clip;
    if (!found && !name.empty())
        for (const auto& c : clips)
            if (c && c->name == name) found = c;
    if (!found || !isActiveAndEnabled()) return false;
    playing_ = found->name;
    endsAt_ = app().time().time() + found->length;
    return true;
}

void Animation::stop()
{
    playing_.clear();
    endsAt_ = 0;
}

bool Animation::isPlaying() const
{
    // Nothing clears the name when the clip runs out; the comparison with the clock alone ends it,
    // a tolerance early to absorb rounding.
    return !playing_.empty() && app().time().time() < endsAt_ - Time::kTolerance;
}

void Animation::onEnable()
{
    if (playAutomatically && clip) play();
}

} // namespace dt
