/*
 * Reads a script of timed actions, checks it against the registry and the scenes, and plays it
 * into a running App. readScript splits the text into Action values, and checkActions then has
 * each action's parse function fill in its typed fields and report problems through ScriptChecker.
 * During the run, ScriptRun::frameStart calls the apply function of each action that is due, and
 * finish counts the expectations never reached. The apply functions rely on what parse stored, so
 * an action must be checked before it is played. A row of kActions ties a name to its form, parse
 * and apply.
 */
#include "app/Scenario.h"

#include "app/Words.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Camera.h"
#include "engine/UI.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/core/Tags.h"
#include "platform/Gestures.h"
#include "engine/SettingsStore.h"
#include "platform/Joystick.h"
#include "platform/ads/AdNetworks.h"
#include "engine/Files.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace dt {

namespace {

std::string lineOf(int line) { return "line " + std::to_string(line); }

// Where a line stops being UTF-8 text, or npos. Words of a script end up in JSON values and trace
// records, which hold only UTF-8.
std::size_t firstBadUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        // The smallest code point that needs this many bytes. A lower result means that a longer
        // form than necessary was used.
        unsigned lowest = 0;
        if (b < 0x80) length = 1;
        else if (b >= 0xC2 && b <= 0xDF) length = 2, lowest = 0x80;
        else if (b >= 0xE0 && b <= 0xEF) length = 3, lowest = 0x800;
        else if (b >= 0xF0 && b <= 0xF4) length = 4, lowest = 0x10000;
        else return i;
        // A sequence cut off by the end of the line is reported at its first byte.
        if (i + length > text.size()) return i;
        // The mask strips the length bits of the first byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For C3 A9, C3 gives 3, and adding the six low bits of A9 (0x29) gives
        // 0xE9.
        unsigned code = length == 1 ? b : b & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return i;
            code = (code << 6) | (c & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not text.
        if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return i;
        i += length;
    }
    return std::string_view::npos;
}

// The text after the first `n` words, trimmed.
std::string_view afterWords(std::string_view text, std::size_t n)
{
    // Works on the original text instead of a list of words, so the spacing inside a value
    // survives. With n = 2, "door Lock.Say  a  b" gives "a  b". Asking for more words than there
    // are gives an empty view.
    std::size_t i = 0;
    auto space = [&](std::size_t k) { return text[k] == ' ' || text[k] == '\t' || text[k] == '\r'; };
    for (std::size_t w = 0; w < n; ++w) {
        while (i < text.size() && space(i)) ++i;
        while (i < text.size() && !space(i)) ++i;
    }
    return trim(text.substr(std::min(i, text.size())));
}

// A comment starts at a "#" that begins a word outside "…": ids of copies ("blood#2") hold one.
std::string_view withoutComment(std::string_view line)
{
    // Each quote mark flips the state, so after an unclosed quote a "#" no longer starts a comment
    // on that line.
    bool inQuotes = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') inQuotes = !inQuotes;
        else if (line[i] == '#' && !inQuotes && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    }
    return line;
}

std::string argWant(ArgKind k)
{
    switch (k) {
    case ArgKind::Int: return "an integer";
    case ArgKind::Float: return "a number";
    case ArgKind::Bool: return "true or false";
    case ArgKind::String: return "a word";
    case ArgKind::Object: return "an object id";
    case ArgKind::None: break;
    }
    return "no argument";
}

// Reports the action's form from its kActions row and returns false, so that a parse function can
// end with it in one statement.
bool wrongForm(const Action& a, ScriptChecker& c) { return c.problem("expected \"" + std::string(a.kind->form) + "\""); }

// ---- The actions -----------------------------------------------------------------------------

bool parseAxis(Action& a, ScriptChecker& c)
{
    // The name goes to path and the value to number, which is where applyAxis reads them. Both
    // ends of the range, -1 and 1, are accepted.
    if (a.words.size() != 2) return wrongForm(a, c);
    auto v = parseNumber(a.words[1]);
    if (!v) return c.problem("bad axis value " + inQuotes(a.words[1]) + ": expected a number from -1 to 1");
    if (*v < -1 || *v > 1) return c.problem("axis value " + a.words[1] + " is outside -1 to 1");
    a.path = a.words[0];
    a.number = static_cast<float>(*v);
    return true;
}
void applyAxis(const Action& a, ScriptRun& r)
{
    // The player's own stick wins over the bot.
    r.stopWalking();
    r.app().input().setJoystickAxis(a.path, a.number);
}

bool parseButton(Action& a, ScriptChecker& c)
{
    if (a.words.size() != 1) return wrongForm(a, c);
    a.path = a.words[0];
    return true;
}
void applyButton(const Action& a, ScriptRun& r) { r.app().input().pressButton(a.path); }

bool parseKey(Action& a, ScriptChecker& c)
{
    if (a.words.empty() || a.words.size() > 2) return wrongForm(a, c);
    a.path = a.words[0];
    // With no second word the state stays empty, and applyKey takes that as a single press.
    if (a.words.size() == 2) {
        if (a.words[1] != "down" && a.words[1] != "up")
            return c.problem("bad key state " + inQuotes(a.words[1]) + ": expected down or up (or nothing for one press)");
        a.state = a.words[1];
    }
    return true;
}
void applyKey(const Action& a, ScriptRun& r)
{
    Input& in = r.app().input();
    if (a.state == "down") in.keyDown(a.path);
    else if (a.state == "up") in.keyUp(a.path);
    else in.keyPress(a.path);
}

bool parseOneObject(Action& a, ScriptChecker& c)
{
    // Shared by click, press, release, tap and walk, which all take one object id and differ only
    // in their apply function.
    if (a.words.size() != 1) return wrongForm(a, c);
    a.target = a.words[0];
    return c.knownObject(a.target);
}
// The button on the action's object; null (the run failed, or the object is gone) when there is none.
Button* buttonOf(const Action& a, ScriptRun& r)
{
    // r.object has already failed the run when it returns null, so no second report is made here.
    GameObject* o = r.object(a, a.target);
    if (!o) return nullptr;
    auto* button = o->getComponent<Button>();
    if (!button) r.fail(a, "object " + inQuotes(a.target) + " has no Button");
    return button;
}

// An inactive or non-interactable button does not take the touch, as a player's.
void applyClick(const Action& a, ScriptRun& r)
{
    if (Button* b = buttonOf(a, r)) b->click();
}

// A touch held on a button (its press bindings) and let go (its release bindings); a whole tap
// on a button is a click.
void applyPress(const Action& a, ScriptRun& r)
{
    if (Button* b = buttonOf(a, r)) b->press();
}

void applyRelease(const Action& a, ScriptRun& r)
{
    if (Button* b = buttonOf(a, r)) b->release();
}

void applyWalk(const Action& a, ScriptRun& r)
{
    // Only names the goal. The steering itself happens in steerWalk, on this frame and those that
    // follow.
    if (GameObject* o = r.object(a, a.target)) r.walkTo(o);
}

// A touch on an object's collider; a touch where nothing can be touched does nothing, as for a player.
void applyTap(const Action& a, ScriptRun& r)
{
    if (GameObject* o = r.object(a, a.target)) physics::tap(*o);
}

bool parseSwipe(Action& a, ScriptChecker& c)
{
    if (a.words.size() != 1) return wrongForm(a, c);
    if (!Gestures::isDirection(a.words[0]))
        return c.problem("bad swipe direction " + inQuotes(a.words[0]) + ": expected Left, Right, Up or Down");
    a.path = a.words[0];
    return true;
}
// A whole swipe on the touch screen: the gesture package's swipe start, swipe and swipe end.
void applySwipe(const Action& a, ScriptRun& r) { Gestures::of(r.app()).swipe(a.path); }

// A finger on an on-screen stick: down on its centre, at once at (DX, DY) canvas pixels from it, y
// up, held there for SECONDS, then lifted. A later drag of the same stick moves the finger held.
bool parseDrag(Action& a, ScriptChecker& c)
{
    if (a.words.size() != 4) return wrongForm(a, c);
    a.target = a.words[0];
    // An unknown id is reported but parsing goes on, so a bad offset or time on the same line is
    // reported as well.
    bool ok = c.knownObject(a.target);
    for (int i = 1; i <= 2; ++i) {
        auto v = parseNumber(a.words[i]);
        if (!v || std::abs(*v) > 100000)
            return c.problem("bad drag offset " + inQuotes(a.words[i]) + ": expected canvas pixels from -100000 to 100000");
        (i == 1 ? a.drag.x : a.drag.y) = static_cast<float>(*v);
    }
    auto seconds = parseNumber(a.words[3]);
    // Written as !(x > 0) so that a value that is not a number is refused too, since every
    // comparison with one is false.
    if (!seconds || !(*seconds > 0) || *seconds > 1e6)
        return c.problem("bad drag time " + inQuotes(a.words[3]) + ": expected seconds more than 0");
    a.number = static_cast<float>(*seconds);
    return ok;
}
void applyDrag(const Action& a, ScriptRun& r)
{
    GameObject* o = r.object(a, a.target);
    if (!o) return;
    auto* stick = o->getComponent<Joystick>();
    if (!stick) return r.fail(a, "object " + inQuotes(a.target) + " has no Joystick");
    // A stick that is hidden or switched off takes no finger, as for a player.
    if (!stick->isActiveAndEnabled()) return;
    // The player's own stick wins over the bot.
    r.stopWalking();
    // stopWalking comes before the hold because it sets both walking axes to zero, which must not
    // land on top of the new finger's input.
    stick->hold(a.drag);
    // The end is counted from the action's scripted time, not from the frame that plays it: a drag
    // at 2 for 0.5 seconds is due to lift at 2.5.
    r.holdStick(stick, a.time + a.number);
}

// The ad simulators' policy: whether a format is ready, or how the rewarded video ends.
bool parseAds(Action& a, ScriptChecker& c)
{
    if (a.words.size() != 3) return wrongForm(a, c);
    if (!AdNetworks::knownName(a.words[0]))
        return c.problem("unknown ad network " + inQuotes(a.words[0]) + ": expected Admob, Ironsource, Vexel or Applovin");
    if (a.words[1] != "interstitial" && a.words[1] != "rewarded")
        return c.problem("bad ad format " + inQuotes(a.words[1]) + ": expected interstitial or rewarded");
    if (a.words[0] == "Applovin" && a.words[1] == "rewarded") return c.problem("Applovin has no rewarded videos in this game");
    const std::string& w = a.words[2];
    // The three words that say how a video ends, as against ready and empty, which say whether
    // there is one to show. They are refused for interstitials below.
    bool video = w == "finish" || w == "skip" || w == "fail";
    if (w != "ready" && w != "empty" && !video)
        return c.problem("bad ad policy " + inQuotes(w) + ": expected ready or empty (rewarded: also finish, skip or fail)");
    if (video && a.words[1] != "rewarded") return c.problem(inQuotes(w) + " is for rewarded videos only");
    a.target = a.words[0];
    a.path = a.words[1];
    a.state = w;
    return true;
}
void applyAds(const Action& a, ScriptRun& r)
{
    // Used without a null test: it relies on parseAds having accepted the name.
    AdNetworkSim* n = adNetworks(r.app()).byName(a.target);
    AdFormat format = a.path == "rewarded" ? AdFormat::Rewarded : AdFormat::Interstitial;
    if (a.state == "ready") n->setFill(format, AdFill::Ready);
    else if (a.state == "empty") n->setFill(format, AdFill::Empty);
    else n->endVideo(a.state == "finish" ? VideoEnd::Finish : a.state == "skip" ? VideoEnd::Skip : VideoEnd::Fail);
}

bool parseCall(Action& a, ScriptChecker& c)
{
    if (a.words.size() < 2) return wrongForm(a, c);
    a.target = a.words[0];
    a.path = a.words[1];
    bool ok = c.knownObject(a.target);
    const auto dot = a.path.find('.');
    // Both sides of the dot must have text, so ".Open" and "Door." are refused. The first dot is
    // the one that splits, here and in applyCall.
    if (dot == std::string::npos || dot == 0 || dot + 1 == a.path.size())
        return c.problem("expected Component.Operation, got " + inQuotes(a.path));
    const std::string component = a.path.substr(0, dot), name = a.path.substr(dot + 1);
    const TypeInfo* type = c.registry().find(component);
    if (!type) return c.problem("unknown component " + inQuotes(component));
    ArgKind kind;
    // An operation is looked up first, so it wins over a routine of the same name.
    if (const OpInfo* op = type->op(name)) kind = op->arg;
    else if (const RoutineInfo* routine = type->routine(name)) kind = routine->arg;
    else return c.problem(component + " has no operation or routine " + inQuotes(name));

    // Taken from the raw arguments and not from words, so that a string argument of several words
    // keeps its spacing.
    const std::string rest(afterWords(a.args, 2));
    if (kind == ArgKind::None) {
        if (!rest.empty()) return c.problem(a.path + " takes no argument");
        return ok;
    }
    if (rest.empty()) return c.problem(a.path + " takes " + argWant(kind));
    auto wrong = [&] { return c.problem(a.path + " takes " + argWant(kind) + ", got " + inQuotes(rest)); };
    // Numbers, booleans and object ids are a single word; only a string may run to the end of the
    // line.
    if (kind != ArgKind::String && a.words.size() > 3) return wrong();
    switch (kind) {
    case ArgKind::Int:
        if (auto v = parseInt(rest)) a.arg = *v;
        else return wrong();
        break;
    case ArgKind::Float:
        // The bound keeps the value inside what a float can hold, as converting a larger double is
        // undefined.
        if (auto v = parseNumber(rest); v && std::abs(*v) <= 3.4e38) a.arg = static_cast<float>(*v);
        else return wrong();
        break;
    case ArgKind::Bool:
        if (rest == "true" || rest == "1") a.arg = true;
        else if (rest == "false" || rest == "0") a.arg = false;
        else return wrong();
        break;
    case ArgKind::String: a.arg = unquote(rest); break;
    case ArgKind::Object:
        // The word null passes an empty reference. Any other id is kept as text in argId and
        // looked up when the action plays, because the objects belong to the running scene.
        if (rest == "null") a.arg = Ref<GameObject>();
        else {
            a.argId = rest;
            // knownObject stands first so that it runs, and reports, even when the target id was
            // already found unknown.
            ok = c.knownObject(rest) && ok;
        }
        break;
    case ArgKind::None: break;
    }
    return ok;
}
void applyCall(const Action& a, ScriptRun& r)
{
    GameObject* o = r.object(a, a.target);
    if (!o) return;
    const std::string component = a.path.substr(0, a.path.find('.'));
    Component* c = o->getComponent(component);
    if (!c) return r.fail(a, "object " + inQuotes(a.target) + " has no " + component);
    // The action is const, so the argument is copied before an object id is resolved into it.
    Arg arg = a.arg;
    if (!a.argId.empty()) {
        GameObject* target = r.object(a, a.argId);
        if (!target) return;
        arg = Ref<GameObject>(target);
    }
    // A component that is being destroyed, or a routine on an inactive object, does nothing,
    // as for a binding.
    c->call(a.path.substr(a.path.find('.') + 1), arg);
}

bool parseSet(Action& a, ScriptChecker& c)
{
    if (a.words.size() < 3) return wrongForm(a, c);
    a.target = a.words[0];
    a.path = a.words[1];
    const std::string rest(afterWords(a.args, 2));
    // For stored settings the path is the key itself. It has no object or component to check, and
    // the value has to be a whole number because applySetAction reads it back as an int.
    if (a.target == kPrefsTarget) {
        auto v = parseInt(rest);
        if (!v) return c.problem("a stored value is a whole number, got " + inQuotes(rest));
        a.value = *v;
        return true;
    }
    if (a.target == kAppTarget) return c.problem("app cannot be set (its time scale is the game's to set)");
    // The result is held until the end, so one pass can report both an unknown id and a bad path
    // or value.
    bool ok = c.knownObject(a.target);
    // Fills a.setPath, which the next checks and applySetAction all use, so it has to come first.
    if (auto why = checkSetPath(c.registry(), a.path, a.setPath)) return c.problem(*why);
    if (auto why = setValueJson(a.setPath, rest, a.value)) return c.problem(*why);
    // Only a path to a component's field gets a scratch component for its check; the other kinds
    // pass null.
    Component* scratch = a.setPath.kind == SetPath::Kind::Field ? c.values().scratchComponent(*a.setPath.type) : nullptr;
    if (auto why = checkSetValue(a.setPath, a.value, c.values(), scratch)) return c.problem(a.path + ": " + *why);
    return ok;
}
void applySetAction(const Action& a, ScriptRun& r)
{
    if (a.target == kPrefsTarget) {
        r.app().prefs().setInt(a.path, a.value.get<int>());
        return;
    }
    GameObject* o = r.object(a, a.target);
    if (!o) return;
    if (auto why = applySet(*o, a.setPath, a.value, r.liveValues())) r.fail(a, a.path + ": " + *why);
}

// A scene's file written over, to test `play --watch`: both files are named from the script's
// folder, the new text read before the run.
bool parseRewrite(Action& a, ScriptChecker& c)
{
    if (a.words.size() != 2) return wrongForm(a, c);
    if (!c.watching()) return c.problem("rewrite changes the files of a run that watches them: play the script with --watch");
    // A script named without a folder has an empty parent path, and the two names are then
    // relative to the working directory.
    const std::filesystem::path folder = std::filesystem::path(c.file()).parent_path();
    a.target = (folder / a.words[0]).lexically_normal().string();
    a.path = (folder / a.words[1]).lexically_normal().string();
    std::string text, reason;
    if (!readTextFile(a.path, text, reason)) return c.problem("cannot read " + inQuotes(a.words[1]) + ": " + reason);
    a.value = std::move(text);
    return true;
}
void applyRewrite(const Action& a, ScriptRun& r)
{
    // Only a file the running scene was made from, so that a script never writes anything else.
    const Scene* scene = r.app().scene();
    std::error_code ec;
    // The error code overload returns false for a file that can't be looked up, where the other
    // one would throw. Comparing the files themselves, not their names, lets two spellings of one
    // path match.
    const bool watched = scene && std::any_of(scene->sources.begin(), scene->sources.end(), [&](const std::string& f) {
                             return std::filesystem::equivalent(f, a.target, ec);
                         });
    if (!watched) return r.fail(a, inQuotes(a.words[0]) + " is not a file of the running scene");
    // Whole or not at all: written beside it, then renamed over it, as an editor saves.
    const std::string temporary = a.target + ".rewrite";
    std::string error;
    if (!writeWholeFile(temporary, a.value.get<std::string>(), error)) return r.fail(a, error);
    if (std::rename(temporary.c_str(), a.target.c_str()) != 0) {
        // A failed rename must not leave the temporary file lying beside the scene.
        std::remove(temporary.c_str());
        return r.fail(a, "cannot replace " + inQuotes(a.words[0]));
    }
}

bool parsePrint(Action& a, ScriptChecker& c)
{
    if (a.words.size() != 2) return wrongForm(a, c);
    a.target = a.words[0];
    a.path = a.words[1];
    bool ok = c.knownTarget(a.target);
    // Filled in by the check but not needed here, as print takes a value of any shape.
    ValueShape shape;
    if (auto why = checkReadPath(c.registry(), a.target, a.path, shape)) return c.problem(*why);
    return ok;
}
void applyPrint(const Action& a, ScriptRun& r)
{
    // A value that can't be read is printed as "missing" and the run goes on.
    auto v = readTarget(r.app(), a.target, a.path);
    r.app().trace().print(a.target, a.path, v ? v->text : "missing");
}

bool parseExpect(Action& a, ScriptChecker& c)
{
    if (a.words.size() < 3) return wrongForm(a, c);
    a.target = a.words[0];
    a.path = a.words[1];
    bool ok = c.knownTarget(a.target);
    ValueShape shape;
    if (auto why = checkReadPath(c.registry(), a.target, a.path, shape)) return c.problem(*why);

    std::string value(afterWords(a.args, 2));
    const std::size_t n = a.words.size();
    // Five words are the least that can hold a tolerance: target, path, value, "~" and the number.
    // In a shorter line a "~" is part of the expected value.
    if (n >= 5 && a.words[n - 2] == "~") {
        auto tol = parseNumber(a.words[n - 1]);
        if (!tol || *tol < 0) return c.problem("bad tolerance " + inQuotes(a.words[n - 1]) + ": expected a number 0 or more");
        a.expected.tolerance = *tol;
        // Cuts at the last "~", so "1 2 3 ~ 0.5" leaves "1 2 3" as the value.
        value = std::string(trim(value.substr(0, value.rfind('~'))));
    }
    a.expected.text = unquote(value);
    std::vector<double> numbers;
    // Either every word is a number or none counts: "1 2 red" leaves the list empty and is
    // compared as text. Quotes keep a value such as "12" as text.
    if (!isQuoted(value)) {
        for (const auto& w : splitWords(value)) {
            auto x = parseNumber(w);
            if (!x) {
                numbers.clear();
                break;
            }
            numbers.push_back(*x);
        }
    }
    a.expected.numbers = numbers;
    if (a.expected.tolerance && numbers.empty()) return c.problem("a tolerance goes with numbers, not with " + inQuotes(value));
    // Accepted for a value of any shape, since matchesExpected takes this word to mean that
    // nothing could be read.
    if (a.expected.text == "missing") return ok;
    // A mismatch of shape is caught before the run. A vector needs exactly three numbers, so "1 2"
    // is refused here instead of failing later as a wrong value.
    switch (shape) {
    case ValueShape::Number:
        if (numbers.size() != 1) return c.problem(a.path + " is a number, not " + inQuotes(value));
        break;
    case ValueShape::Vector:
        if (numbers.size() != 3) return c.problem(a.path + " is three numbers x y z, not " + inQuotes(value));
        break;
    case ValueShape::Bool:
        if (value != "true" && value != "false") return c.problem(a.path + " is true or false, not " + inQuotes(value));
        break;
    case ValueShape::Any: break;
    }
    return ok;
}
void applyExpect(const Action& a, ScriptRun& r)
{
    auto v = readTarget(r.app(), a.target, a.path);
    const bool ok = matchesExpected(v, a.expected);
    r.app().trace().expect(a.target, a.path, a.expected.text, v ? v->text : "missing", ok);
    // A failed expectation is traced and counted but doesn't fail the App, so the actions after it
    // still play.
    r.expectation(ok);
}

bool parseQuit(Action& a, ScriptChecker& c) { return a.words.empty() || wrongForm(a, c); }
void applyQuit(const Action&, ScriptRun& r) { r.app().quit(); }

// Every action a script can take. A new kind of action is a new row.
constexpr ActionKind kActions[] = {
    {"axis", "axis NAME VALUE", parseAxis, applyAxis},
    {"button", "button NAME", parseButton, applyButton},
    {"key", "key KEY [down|up]", parseKey, applyKey},
    {"click", "click ID", parseOneObject, applyClick},
    {"press", "press ID", parseOneObject, applyPress},
    {"release", "release ID", parseOneObject, applyRelease},
    {"tap", "tap ID", parseOneObject, applyTap},
    {"swipe", "swipe Left|Right|Up|Down", parseSwipe, applySwipe},
    {"ads", "ads NETWORK interstitial|rewarded ready|empty|finish|skip|fail", parseAds, applyAds},
    {"walk", "walk ID", parseOneObject, applyWalk},
    {"drag", "drag ID DX DY SECONDS", parseDrag, applyDrag},
    {"call", "call ID Component.Operation [ARG]", parseCall, applyCall},
    {"set", "set ID PATH VALUE… or set prefs KEY N", parseSet, applySetAction},
    {"rewrite", "rewrite FILE FROM", parseRewrite, applyRewrite},
    {"print", "print TARGET PATH", parsePrint, applyPrint},
    {"expect", "expect TARGET PATH VALUE [~ TOLERANCE]", parseExpect, applyExpect},
    {"quit", "quit", parseQuit, applyQuit},
};

std::string actionNames()
{
    std::string s;
    for (const auto& k : kActions) s += (s.empty() ? "" : ", ") + std::string(k.name);
    return s;
}


} // namespace

std::span<const ActionKind> actionKinds() { return kActions; }

// Returns null for an unknown name; readScript uses that both to refuse an action and to spot one
// that lacks its "at TIME".
const ActionKind* findActionKind(std::string_view name)
{
    for (const auto& k : kActions)
        if (k.name == name) return &k;
    return nullptr;
}

// ---- Reading -------------------------------------------------------------------------------

Script readScript(std::string_view text, const std::string& file, std::vector<LoadProblem>& problems)
{
    // Each problem is recorded and reading goes on with the next line, so that one pass finds as
    // many mistakes as it can. The actions have only their line, time, kind and words when this
    // returns; checkActions fills in the rest.
    Script script;
    script.file = file;
    // Zero means not seen yet, which is free to use because lines are numbered from 1.
    int seedLine = 0, quitLine = 0, lastLine = 0;
    double lastTime = 0;
    auto problem = [&](int line, const std::string& reason) { problems.push_back({file, lineOf(line), reason}); };

    // Editors on some systems begin a UTF-8 file with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    int number = 0;
    std::size_t start = 0;
    // The "<=" gives text that ends in a newline one last empty line, which is skipped. For "a\n"
    // the start goes 0, 2, 3 and the loop ends.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (const std::size_t bad = firstBadUtf8(raw); bad != std::string_view::npos) {
            problem(number, fmt::format("the line is not UTF-8 text (byte {} of the line is 0x{:02X})", bad + 1,
                                        static_cast<unsigned char>(raw[bad])));
            continue;
        }
        const std::string_view line = trim(withoutComment(raw));
        if (line.empty()) continue;
        const auto words = splitWords(line);
        const std::string& head = words[0];

        if (head == "seed" || head == "scene") {
            if (!script.actions.empty()) {
                problem(number, inQuotes(head) + " is a header line: it comes before the first action");
                continue;
            }
            if (head == "seed") {
                if (seedLine) {
                    problem(number, "a second seed line (the first is line " + std::to_string(seedLine) + ")");
                    continue;
                }
                // Noted before the number is read, so that a second seed line is reported as such
                // even when the first was malformed.
                seedLine = number;
                auto seed = words.size() == 2 ? parseUnsigned(words[1]) : std::nullopt;
                if (!seed) problem(number, "expected \"seed N\" with a whole number N of 0 or more");
                else script.seed = *seed;
            } else {
                if (script.sceneLine) {
                    problem(number, "a second scene line (the first is line " + std::to_string(script.sceneLine) + ")");
                    continue;
                }
                script.sceneLine = number;
                // Takes the rest of the line, not one word, so a file name may hold spaces.
                script.scene = unquote(afterWords(line, 1));
                if (script.scene.empty()) problem(number, "expected \"scene N\" (a build index) or \"scene FILE\"");
            }
            continue;
        }
        if (head != "at") {
            if (findActionKind(head)) problem(number, "an action line starts with \"at TIME\": at TIME " + std::string(line));
            else problem(number, "unknown line " + inQuotes(head) + ": expected seed, scene or at TIME ACTION");
            continue;
        }
        // The three words are "at", the time and the action's name. This also guards the reads of
        // words[1] and words[2] below.
        if (words.size() < 3) {
            problem(number, "expected \"at TIME ACTION …\"");
            continue;
        }
        auto time = parseSeconds(words[1]);
        if (!time) {
            problem(number, "bad time " + inQuotes(words[1]) + ": expected " + secondsForm());
            continue;
        }
        // The order is checked first, so that a line with a mistake still counts for it.
        if (lastLine && *time < lastTime)
            problem(number, fmt::format("time {} comes before the time {} of line {}: actions are in time order", words[1],
                                        formatNumber(lastTime), lastLine));
        // A line that goes back in time does not lower the mark. With times 5, 3 and 4, both 3 and
        // 4 are reported against the 5.
        if (*time >= lastTime) {
            lastTime = *time;
            lastLine = number;
        }
        const ActionKind* kind = findActionKind(words[2]);
        if (!kind) {
            problem(number, "unknown action " + inQuotes(words[2]) + " (known: " + actionNames() + ")");
            continue;
        }
        if (quitLine) {
            problem(number, "the script ends with quit at line " + std::to_string(quitLine) + "; nothing after it runs");
            continue;
        }
        Action a;
        a.line = number;
        a.time = *time;
        a.kind = kind;
        // args and words both begin after the same three words, so parse functions can pair a
        // word's index with afterWords(a.args, n).
        a.args = std::string(afterWords(line, 3));
        a.words.assign(words.begin() + 3, words.end());
        script.actions.push_back(std::move(a));
        if (kind->name == "quit") quitLine = number;
    }
    return script;
}

// Runs every parse function even after one has failed. The return values can be dropped because
// each problem is already in the checker's list; setLine comes first so that it carries the right
// line.
void checkActions(Script& script, ScriptChecker& checker)
{
    for (Action& a : script.actions) {
        checker.setLine(a.line);
        a.kind->parse(a, checker);
    }
}

ScriptChecker::ScriptChecker(std::shared_ptr<const Registry> registry, const SceneCatalog& catalog, std::string file,
                             std::vector<LoadProblem>& problems)
    : registry_(registry), catalog_(catalog), values_(registry, catalog), file_(std::move(file)), problems_(problems)
{
}

// Always returns false, which lets a caller report and reject in a single return.
bool ScriptChecker::problem(const std::string& reason)
{
    problems_.push_back({file_, lineOf(line_), reason});
    return false;
}

bool ScriptChecker::knownObject(const std::string& id)
{
    // Asks whether the id can exist in the scenes of this run. Whether it is there at the moment
    // of the action is for ScriptRun::object to find out.
    if (catalog_.knowsObject(id)) return true;
    return problem("unknown id " + inQuotes(id) + ": no object of the run's scenes, nor a copy \"<template id>#<n>\", has it");
}

bool ScriptChecker::knownTarget(const std::string& target)
{
    // The two special targets are tested first, as knownObject would report them as unknown ids.
    return target == kAppTarget || target == kPrefsTarget || knownObject(target);
}

// ---- Running -------------------------------------------------------------------------------

ScriptRun::ScriptRun(App& app, const Script& script) : app_(app), script_(script), live_(std::make_unique<LiveValues>(app)) {}

ScriptRun::~ScriptRun() = default;

// Works in a fixed order: lift the fingers that are due, play the actions that are due, then steer
// the walk. Steering last lets a walk begun in this frame move in this frame.
void ScriptRun::frameStart()
{
    const double now = app_.time().realTime();
    // Fingers due to lift go before this frame's actions, so a drag that follows on takes over.
    std::erase_if(sticks_, [now](HeldStick& held) {
        // The tolerance absorbs rounding in the summed frame times, so a moment missed by a hair
        // is not put off to the next frame. The actions below use the same margin.
        if (held.until > now + Time::kTolerance) return false;
        if (Joystick* stick = held.stick.get()) stick->release();
        return true;
    });
    while (next_ < script_.actions.size() && script_.actions[next_].time <= now + Time::kTolerance) {
        // The index moves on before the action is applied, so each action plays once. Several that
        // are due together play in script order within one frame.
        const Action& a = script_.actions[next_++];
        a.kind->apply(a, *this);
        // Once the run has failed or been told to quit, the rest of the actions due now, and the
        // steering, are left out.
        if (app_.failure() || app_.quitRequested()) return;
    }
    steerWalk();
}

void ScriptRun::holdStick(Joystick* stick, double until)
{
    // One entry per stick. If a drag at 1 holds for 2 seconds and another at 2 holds for 3, the
    // end moves from 3 to 5; with two entries the first would lift the finger at 3.
    for (HeldStick& held : sticks_)
        if (held.stick.get() == stick) {
            held.until = until;
            return;
        }
    sticks_.push_back({Ref<Joystick>(stick), until});
}

void ScriptRun::walkTo(GameObject* target)
{
    // A new walk replaces the one under way, and the axes are next written by steerWalk.
    walkTarget_ = target;
    walking_ = true;
}

void ScriptRun::stopWalking()
{
    // Without a walk the axes are left alone, since their values may come from an axis action.
    // With one, both go to zero, so applyAxis has to call this before it sets its own value.
    if (!walking_) return;
    walking_ = false;
    walkTarget_.reset();
    app_.input().setJoystickAxis("Horizontal", 0);
    app_.input().setJoystickAxis("Vertical", 0);
}

void ScriptRun::steerWalk()
{
    if (!walking_) return;
    GameObject* target = walkTarget_.get();
    if (!target || target->isDestroyed()) return stopWalking();   // gone: let go of the stick
    // The player on foot is looked for first, and the car is steered only when no object has the
    // player's tag.
    GameObject* walker = app_.findWithTag(tags::kPlayer);
    const bool driving = !walker;
    if (driving) walker = app_.findWithTag(tags::kPlayerCar);
    if (!walker) return;   // nobody to steer yet: the stick stays where it is
    Vec3 d = target->transform().position() - walker->transform().position();
    // Distance and direction are measured on the ground plane, so a target straight above or below
    // the walker counts as reached.
    d.y = 0;
    const float dist = glm::length(d);
    // Tested before the division by dist, which shrinks towards zero as the walker arrives.
    if (dist < kWalkNear) return stopWalking();
    const Vec3 dir = d / dist;
    float h = 0, v = 0;
    if (driving) {
        // A car: full throttle, steering by the angle off its nose.
        Vec3 f = walker->transform().forward();
        f.y = 0;
        const float angle = signedAngle(f, dir, Vec3(0, 1, 0));
        // Steering grows with the angle and is full from 45 on: 22.5 gives 0.5 and 90 gives 1.
        // Past 120 to either side the throttle below turns to reverse.
        h = std::clamp(angle / 45.0f, -1.0f, 1.0f);
        v = std::abs(angle) > 120.0f ? -1.0f : 1.0f;
    } else if (Camera* cam = app_.mainCamera()) {
        // On foot the stick is read relative to the camera's heading.
        Vec3 f = cam->transform().forward();
        f.y = 0;
        const float len = glm::length(f);
        // A camera that looks straight down has no heading on the ground, and dividing by its zero
        // length would spoil both axes, so world Z stands in.
        f = len > 0 ? f / len : Vec3(0, 0, 1);
        const Vec3 right = cam->transform().right();
        // The right vector needs no flattening: dir.y is zero, so its height drops out of the
        // product.
        h = glm::dot(dir, right);
        v = glm::dot(dir, f);
    } else {
        // With no camera to give a heading, the stick is set along the world's X and Z axes.
        h = dir.x;
        v = dir.z;
    }
    app_.input().setJoystickAxis("Horizontal", h);
    app_.input().setJoystickAxis("Vertical", v);
}

// Finds an object at the moment an action plays. One already marked as destroyed counts as gone.
// Null means that the run has been failed, so callers just return.
GameObject* ScriptRun::object(const Action& a, const std::string& id)
{
    GameObject* o = app_.findById(id);
    if (o && !o->isDestroyed()) return o;
    fail(a, "no object " + inQuotes(id) + " in the scene now");
    return nullptr;
}

void ScriptRun::fail(const Action& a, const std::string& reason)
{
    // The reason is prefixed with the script's name and line, and 2 is the exit status for
    // rejected input. frameStart sees the failure and plays no further action.
    app_.fail(script_.file + ": " + lineOf(a.line) + ": " + reason, 2);
}

void ScriptRun::expectation(bool ok)
{
    if (!ok) ++failed_;
}

CollectingContext& ScriptRun::liveValues() { return *live_; }

void ScriptRun::finish()
{
    // Goes through what was left when the run ended. An expect that never played counts as failed;
    // other actions are passed over. The index ends at the end of the list, so a second call would
    // add nothing.
    for (; next_ < script_.actions.size(); ++next_) {
        const Action& a = script_.actions[next_];
        // An expect is recognised by its apply function, so a new kind of check with a function of
        // its own would not be counted here.
        if (a.kind->apply != applyExpect) continue;
        app_.trace().expect(a.target, a.path, a.expected.text, "not reached", false);
        ++failed_;
    }
}

bool matchesExpected(const std::optional<Value>& actual, const Expected& expected)
{
    // A value that couldn't be read matches the word "missing" and nothing else.
    if (!actual) return expected.text == "missing";
    const double tol = expected.tolerance.value_or(kDefaultTolerance);
    // The limit itself still matches: with a tolerance of 0.5, 10.5 passes for 10.
    auto near = [tol](double a, double b) { return std::abs(a - b) <= tol; };
    const Value& v = *actual;
    switch (v.kind) {
    case Value::Kind::Number: return expected.numbers.size() == 1 && near(v.number, expected.numbers[0]);
    case Value::Kind::Vector:
        // The tolerance applies to each part separately and not to the distance between the two
        // points.
        return expected.numbers.size() == 3 && near(v.vector.x, expected.numbers[0]) && near(v.vector.y, expected.numbers[1]) &&
               near(v.vector.z, expected.numbers[2]);
    case Value::Kind::Bool:
    // Compared letter for letter; a tolerance plays no part.
    case Value::Kind::Reference: return v.text == expected.text;
    case Value::Kind::Text: break;
    }
    if (v.text == expected.text) return true;
    // Text made of numbers (a colour, a 2D vector) compares as numbers.
    if (expected.numbers.empty()) return false;
    // Pairs the words by position, so "1 0.50 0" matches an expected "1 0.5 0" though the texts
    // differ. A different count, or a word that is no number, is a mismatch.
    const auto words = splitWords(v.text);
    if (words.size() != expected.numbers.size()) return false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        auto x = parseNumber(words[i]);
        if (!x || !near(*x, expected.numbers[i])) return false;
    }
    return true;
}

} // namespace dt
