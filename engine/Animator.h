#pragma once

#include "engine/AnimationJobs.h"
#include "engine/Assets.h"
#include "engine/Binding.h"
#include "engine/Component.h"
#include "engine/Model.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dt {

enum class AnimatorParameterType { Bool, Trigger, Int, Float };
inline constexpr std::array<EnumName<AnimatorParameterType>, 4> enumNames(AnimatorParameterType)
{
    return {{{AnimatorParameterType::Bool, "Bool"},
             {AnimatorParameterType::Trigger, "Trigger"},
             {AnimatorParameterType::Int, "Int"},
             {AnimatorParameterType::Float, "Float"}}};
}

// How a transition compares its parameter with its value; a trigger ignores it.
enum class AnimatorCondition { Equals, NotEqual, Greater, Less };
inline constexpr std::array<EnumName<AnimatorCondition>, 4> enumNames(AnimatorCondition)
{
    return {{{AnimatorCondition::Equals, "Equals"},
             {AnimatorCondition::NotEqual, "NotEqual"},
             {AnimatorCondition::Greater, "Greater"},
             {AnimatorCondition::Less, "Less"}}};
}

// A parameter value as a scene writes it: a bool or a number.
struct AnimatorValue {
    double number = 0;
};

namespace codec {
template <>
struct Codec<AnimatorValue> {
    static std::string typeName() { return "bool or number"; }
    static Json schema() { return {{"type", Json::array({"boolean", "number"})}}; }
    static bool load(AnimatorValue& v, const Json& j, FieldContext& ctx, const std::string& where);
    static Value read(const AnimatorValue& v) { return Value::ofNumber(v.number); }
    static Json dump(const AnimatorValue& v) { return v.number; }
};
} // namespace codec

struct AnimatorParameter {
    static constexpr const char* kRecordName = "AnimatorParameter";
    static void describeRecord(RecordBuilder<AnimatorParameter>& b);
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    AnimatorValue defaultValue;
};

// A message sent to the animator's object when the state's playback reaches `time`.
struct AnimationEvent {
    static constexpr const char* kRecordName = "AnimationEvent";
    static void describeRecord(RecordBuilder<AnimationEvent>& b);
    float time = 0;
    std::string message;
    Arg arg;
    // Also sent when the state is left before this event's time in the current pass: the event
    // that switches a limb's hit flag off, so that an interrupted blow leaves no limb live.
    bool onExit = false;
};

// One clip of a blend state and the parameter value at which it plays alone.
struct AnimatorBlendClip {
    static constexpr const char* kRecordName = "AnimatorBlendClip";
    static void describeRecord(RecordBuilder<AnimatorBlendClip>& b);
    std::string clip;
    float threshold = 0;
};

struct AnimatorState {
    static constexpr const char* kRecordName = "AnimatorState";
    static void describeRecord(RecordBuilder<AnimatorState>& b);
    std::string name;
    float length = 1;           // seconds; a state with a clip or a blend takes its clip's length
    bool loop = false;
    std::string next;           // entered when a state that does not loop finishes; "" stays
    std::vector<AnimationEvent> events;   // at times on the clip's timeline
    std::string clip;           // a clip of the object's Model, "" for none
    float speed = 1;            // playback rate
    // A blend of clips by a float parameter (locomotion: idle, walk, run by "Speed"), played in
    // step at their common phase; events and length are those of the first clip.
    std::string blendParameter;
    std::vector<AnimatorBlendClip> blend;
};

struct AnimatorTransition {
    static constexpr const char* kRecordName = "AnimatorTransition";
    static void describeRecord(RecordBuilder<AnimatorTransition>& b);
    std::string from;           // "" for any state
    std::string to;
    std::string parameter;      // "" for none: taken as soon as `from` is current
    AnimatorCondition condition = AnimatorCondition::Equals;
    AnimatorValue value{1};     // a bool's true by default
    float duration = 0.1f;      // seconds of cross-fade into the new state's pose
};

// The controller of a character's animation: parameters the game sets, states with lengths that
// play one at a time, transitions between them, and events that send messages at set times.
class Animator : public Component {
public:
    static constexpr std::string_view kTypeName = "Animator";
    static constexpr bool kAnimationStep = true;   // visited by the frame's animation step
    static void describe(TypeBuilder<Animator>& t);

    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;   // "" for the first state
    bool unscaledTime = false;  // plays on real frame time, through pauses
    float crossFade = 0.1f;     // seconds of cross-fade for play() and for a finished state's next

    // Setting a parameter nobody declared creates it; one declared with another type is left alone.
    void setBool(std::string_view name, bool v);
    bool getBool(std::string_view name) const;
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    int triggerCount(std::string_view name) const;   // times fired since the start
    void setInteger(std::string_view name, int v);
    int getInteger(std::string_view name) const;
    void setFloat(std::string_view name, float v);
    float getFloat(std::string_view name) const;

    // Starts the state from its beginning; a name that matches no state plays nothing.
    void play(std::string_view state);
    const std::string& currentState() const;
    bool isInState(std::string_view name) const { return currentState() == name; }
    bool hasState(std::string_view name) const { return findState(name) != nullptr; }
    double stateTime() const { return entered_ ? stateTime_ : 0.0; }

    // For print and expect: "state" reads the current state; a parameter reads its value (a
    // trigger the number of times it was fired); anything else reads as empty.
    std::optional<Value> readParameter(std::string_view name) const;

    // Bindable forms.
    void SetTrigger(const std::string& name) { setTrigger(name); }
    void ResetTrigger(const std::string& name) { resetTrigger(name); }
    void Play(const std::string& state) { play(state); }
    // A button's touch raises a bool that the state it leads to lowers again (an attack control).
    void SetBoolTrue(const std::string& name) { setBool(name, true); }
    void SetBoolFalse(const std::string& name) { setBool(name, false); }

    // The animation step of a frame: transitions, then time and the events it passes, then the
    // pose of the object's Model (cross-fades included) written to its joints.
    void step();

    void onDisable() override;

    // The length of a state: its clip's when it has one (and the model is loaded), else its own.
    double lengthOf(const AnimatorState& s);

private:
    struct Param {
        std::string name;
        AnimatorParameterType type;
        double value = 0;      // bool 0 or 1, int, float; a trigger's set flag
        int fired = 0;
    };

    const AnimatorState* findState(std::string_view name) const;
    Param* param(std::string_view name, AnimatorParameterType type);
    const Param* findParam(std::string_view name) const;
    void ensureParams() const;
    void ensureEntered();
    void enter(const AnimatorState& s, double fade);
    // The on-exit events of the current pass not sent yet, marked as sent.
    std::vector<AnimationEvent> takeOwedExits();
    bool conditionHolds(const AnimatorTransition& t);
    void advance(double dt);
    // The clips of each state, found in the model when it changes.
    struct StateClips {
        const ModelClip* clip = nullptr;
        std::vector<const ModelClip*> blend;
        std::vector<float> thresholds;
    };
    const StateClips* clipsOf(const AnimatorState& s);
    // Playback rate of a state in its own seconds per second: its speed, and a blend's phase rate.
    double rateOf(const AnimatorState& s);
    void samplePose(const AnimatorState& s, double time, std::vector<JointPose>& pose);
    void writePose();
    // Sends the current state's events up to `until`; false when a receiver changed the state or
    // destroyed this animator.
    bool sendEvents(double until);

    mutable std::vector<Param> params_;
    mutable bool paramsReady_ = false;
    std::string current_;
    bool entered_ = false;
    double stateTime_ = 0;
    std::vector<AnimationEvent> sortedEvents_;
    std::size_t nextEvent_ = 0;
    std::vector<bool> exitSent_;   // per entry of sortedEvents_: sent early, on exit
    bool finished_ = false;
    std::uint64_t entries_ = 0;

    // The cross-fade from the state left, which plays on under the new one until it is done.
    std::string fadeFrom_;
    double fadeFromTime_ = 0;
    double fadeElapsed_ = 0;
    double fadeLength_ = 0;
    Model* findModel();
    Ref<Model> model_;
    std::size_t lookedAmong_ = 0;   // components on the object when the Model was last looked for
    const ModelAsset* clipsFor_ = nullptr;
    std::vector<StateClips> stateClips_;
    const ModelAsset* restOf_ = nullptr;
    std::vector<JointPose> rest_, pose_, scratch_, scratch2_;
    // By clip sampled; a clip not seen before starts at its first keys.
    std::vector<std::pair<const ModelClip*, KeyCursors>> cursors_;
    KeyCursors& cursorsOf(const ModelClip* clip);
};

// The simple clip player: plays one of its clips (their lengths come from the scene's clips).
class Animation : public Component {
public:
    static constexpr std::string_view kTypeName = "Animation";
    static void describe(TypeBuilder<Animation>& t);

    ClipRef clip;                 // the default clip
    std::vector<ClipRef> clips;
    bool playAutomatically = true;

    // Plays the clip of that name from its list (the default clip for ""); false if there is none.
    bool play(std::string_view name = {});
    void stop();
    // Playing until the clip's length has passed, in scaled time.
    bool isPlaying() const;
    const std::string& playingClip() const { return playing_; }

    void Play(const std::string& name) { play(name); }
    void Stop() { stop(); }

    void onEnable() override;
    void onDisable() override { stop(); }

private:
    std::string playing_;
    double endsAt_ = 0;
};

} // namespace dt
