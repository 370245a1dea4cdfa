/*
 * Draws the inspector's ImGui panels over the game and turns clicks and typed text into calls on
 * the Inspector. Each draw runs one ImGui frame, in which build lays out the reload banner, then
 * the scene panel and, with an object selected, the object panel. The panels' rectangles are kept
 * for covers to test until the next draw. It works with a window's input through the SDL backend,
 * or without a window, where draw supplies size and time itself. init must come before the other
 * calls, since they make its ImGui context current.
 */
#include "render/InspectorView.h"

#include "app/Inspector.h"
#include "engine/App.h"
#include "engine/GameObject.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_stdlib.h>

#include <fmt/format.h>

#include <algorithm>

namespace dt {

namespace {

constexpr float kMargin = 8.0f;
constexpr float kSceneWidth = 380.0f;
constexpr float kObjectWidth = 440.0f;
const ImVec4 kRefused{1.0f, 0.45f, 0.4f, 1.0f};

ImGuiContext* ctx(void* c) { return static_cast<ImGuiContext*>(c); }

} // namespace

// Also cleans up after an init that failed halfway: gl_ and sdl_ tell which backends started. Both
// must shut down while their ImGui context still exists and is current, and the GL backend needs
// the GL context to delete its objects.
InspectorView::~InspectorView()
{
    if (!context_) return;
    ImGui::SetCurrentContext(ctx(context_));
    if (gl_) ImGui_ImplOpenGL3_Shutdown();
    if (sdl_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(ctx(context_));
}

bool InspectorView::init(SDL_Window* window, void* glContext, std::string& error)
{
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(ctx(context_));
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the inspector's layout is written into the player's folder.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    window_ = window;
    if (window) {
        sdl_ = ImGui_ImplSDL2_InitForOpenGL(window, glContext);
        // The comma sets the reason, then returns false. The context stays in context_ for the
        // destructor to free.
        if (!sdl_) return error = "the inspector could not take the window's input", false;
    }
    gl_ = ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!gl_) return error = "the inspector could not draw with OpenGL 3.3", false;
    return true;
}

// A key pressed and released between two frames has its release held back, so that the next frame
// still sees the key down. If Enter goes down and up before frame 11, that frame sees it down,
// draw then passes on the release, and frame 12 sees it up.
void InspectorView::processEvent(const SDL_Event& e)
{
    ImGui::SetCurrentContext(ctx(context_));
    if (!sdl_) return;
    const int code = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP ? static_cast<int>(e.key.keysym.scancode) : -1;
    if (e.type == SDL_KEYDOWN) downSinceFrame_.push_back(code);
    if (e.type == SDL_KEYUP && std::find(downSinceFrame_.begin(), downSinceFrame_.end(), code) != downSinceFrame_.end()) {
        heldBack_.emplace_back(code, static_cast<int>(e.key.keysym.sym));
        return;
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
}

// Tests the panels of the last draw. Left and top edges count, right and bottom don't: a panel at
// x 8, 380 wide, covers 8 up to but not including 388.
bool InspectorView::covers(float x, float y) const
{
    return std::any_of(panels_.begin(), panels_.end(),
                       [x, y](const Rect& r) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; });
}

bool InspectorView::wantsKeyboard() const
{
    ImGui::SetCurrentContext(ctx(context_));
    return ImGui::GetIO().WantCaptureKeyboard;
}

void InspectorView::draw(App& app, Inspector& inspector, int width, int height)
{
    ImGui::SetCurrentContext(ctx(context_));
    // The backends' new-frame calls come before ImGui's own, which reads the display size and time
    // step they or the else branch set. Once it has begun, earlier key presses are taken in, so
    // their list can be cleared.
    auto frame = [&] {
        ImGui_ImplOpenGL3_NewFrame();
        if (sdl_) {
            ImGui_ImplSDL2_NewFrame();
        } else {
            ImGuiIO& io = ImGui::GetIO();
            io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
            io.DeltaTime = static_cast<float>(app.time().frameLength());
        }
        ImGui::NewFrame();
        downSinceFrame_.clear();
        panels_.clear();
        build(app, inspector, width, height);
    };
    // A picture is one frame: the first frame of a panel only measures what it holds.
    if (!sdl_ && !warmed_) {
        frame();
        // Ends the measuring frame without rendering it; the sizes it found stay in the context
        // for the real one.
        ImGui::EndFrame();
        warmed_ = true;
    }
    frame();
    ImGui::Render();
    glViewport(0, 0, width, height);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // The releases held back reach ImGui now, between its frames (inside one, a change of the
    // modifier keys would contradict what the frame began with), so the next frame sees them.
    for (const auto& [code, sym] : heldBack_) {
        SDL_Event up{};
        up.type = SDL_KEYUP;
        up.key.keysym.scancode = static_cast<SDL_Scancode>(code);
        up.key.keysym.sym = sym;
        ImGui_ImplSDL2_ProcessEvent(&up);
    }
    heldBack_.clear();
}

// The reload banner shows even with the inspector closed. It takes no input and isn't added to
// panels_, so covers ignores it.
void InspectorView::build(App& app, Inspector& inspector, int width, int height)
{
    const auto problems = inspector.reloadProblems();
    if (!problems.empty()) {
        const ImGuiViewport* vp = ImGui::GetMainViewport();
        // The pivot of 0.5 centres the banner on that point whatever its width, and setting it
        // each frame keeps it centred when the window resizes.
        ImGui::SetNextWindowPos(ImVec2(vp->Size.x * 0.5f, kMargin), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
        ImGui::SetNextWindowBgAlpha(0.85f);
        ImGui::Begin("##reload", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
        ImGui::TextColored(kRefused, "The scene did not reload; the last good one plays on:");
        for (const auto& p : problems) ImGui::TextUnformatted(p.c_str());
        ImGui::End();
    }
    if (!inspector.open) return;
    scenePanel(app, inspector, width, height);
    objectPanel(app, inspector, width, height);
}

// Must run between a panel's Begin and End, because it reads the current ImGui window, including
// any move or resize by the user.
void InspectorView::addPanel()
{
    const ImVec2 p = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    panels_.push_back({p.x, p.y, size.x, size.y});
}

void InspectorView::scenePanel(App& app, Inspector& inspector, int, int)
{
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // Position and size are set only the first time, so the user can move and resize the panel
    // afterwards.
    ImGui::SetNextWindowPos(ImVec2(kMargin, kMargin), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(kSceneWidth, vp->Size.y - 2 * kMargin), ImGuiCond_Once);
    ImGui::Begin("Scene (F1)", nullptr, ImGuiWindowFlags_NoSavedSettings);
    const Scene* scene = app.scene();
    ImGui::Text("%s  (scene %d)", scene ? scene->name.c_str() : "no scene", app.sceneIndex());
    ImGui::Text("frame %llu   %.2f s   game time %.2f s", static_cast<unsigned long long>(app.time().frame()), app.time().realTime(),
                app.time().time());

    bool paused = inspector.paused();
    if (ImGui::Checkbox("Pause", &paused)) inspector.setPaused(paused);
    ImGui::SameLine();
    // Uses the checkbox's new value, so the button changes in the same frame as the tick.
    ImGui::BeginDisabled(!paused);
    if (ImGui::Button("Step a frame")) inspector.step();
    ImGui::EndDisabled();
    float scale = static_cast<float>(app.time().timeScale());
    ImGui::SetNextItemWidth(200);
    if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f, "%.2f")) inspector.setTimeScale(app, scale);

    ImGui::Separator();
    ImGui::BeginChild("objects", ImVec2(0, ImGui::GetContentRegionAvail().y * 0.6f), true);
    const GameObject* selected = inspector.selected(app);
    int open = 0;   // how many tree levels are pushed
    // Relies on the tree listing parents before their children. With depths 0, 1, 2, 1 and only
    // the first node open, open is 1: the node at depth 2 is skipped and the last is drawn beside
    // its sibling. A following node at depth 0 pops one level first.
    for (const auto& node : Inspector::tree(app)) {
        // Inside a closed node.
        if (node.depth > open) continue;
        for (; open > node.depth; --open) ImGui::TreePop();
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
        // A leaf reports itself open but pushes no level, which is why only nodes with children
        // raise the count below.
        if (!node.hasChildren) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
        if (node.object == selected) flags |= ImGuiTreeNodeFlags_Selected;
        const bool inactive = !node.object->activeInHierarchy();
        if (inactive) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        // The object's address is the ImGui id, so objects with equal labels keep separate open
        // states.
        const bool opened = ImGui::TreeNodeEx(node.object, flags, "%s", node.label.c_str());
        if (inactive) ImGui::PopStyleColor();
        // A click on the arrow only folds or unfolds; one elsewhere on the row selects.
        if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) inspector.select(node.object);
        if (opened && node.hasChildren) ++open;
    }
    for (; open > 0; --open) ImGui::TreePop();
    ImGui::EndChild();

    ImGui::TextUnformatted("Trace");
    ImGui::BeginChild("trace", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
    for (const auto& line : inspector.lines()) ImGui::TextUnformatted(line.c_str());
    // Follows the newest line unless the reader scrolled up.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1.0f) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
    addPanel();
    ImGui::End();
}

void InspectorView::objectPanel(App& app, Inspector& inspector, int, int)
{
    GameObject* o = inspector.selected(app);
    if (!o) return;
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    // In a view 1280 wide this starts at 1280 - 440 - 8 = 832, leaving the margin on the right.
    ImGui::SetNextWindowPos(ImVec2(vp->Size.x - kObjectWidth - kMargin, kMargin), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(kObjectWidth, vp->Size.y - 2 * kMargin), ImGuiCond_Once);
    ImGui::Begin("Object", nullptr, ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted(o->id().empty() ? o->name().c_str() : (o->name() + "  [" + o->id() + "]").c_str());
    ImGui::TextDisabled("Enter writes a value, as a script's set would");
    // Refusals belong to the object on show, so choosing another drops them.
    if (o != shown_) refusals_.clear();
    shown_ = o;
    std::string typing, typed;   // the field typed in this frame, and its text
    const auto sections = Inspector::sections(*o);
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const Inspector::Section& s = sections[i];
        // The index keeps sections with the same title apart.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::CollapsingHeader(s.title.c_str(), ImGuiTreeNodeFlags_DefaultOpen) &&
            ImGui::BeginTable("fields", 2, ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_RowBg)) {
            ImGui::TableSetupColumn("field", ImGuiTableColumnFlags_WidthFixed, 150.0f);
            ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
            for (const Inspector::Field& f : s.fields) {
                // Object address, section index and field path together identify a field across
                // frames, for both the typed text and the refusals.
                const std::string key = fmt::format("{}/{}/{}", static_cast<const void*>(o), i, f.path);
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(f.name.c_str());
                if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s (%s)", f.path.c_str(), f.type.c_str());
                ImGui::TableNextColumn();
                // The value widgets share the label "##v", so the path has to tell them apart.
                ImGui::PushID(f.path.c_str());
                ImGui::SetNextItemWidth(-1);
                std::optional<std::string> refused;
                // Tells "no edit this frame" from "edit accepted", as refused is empty in both.
                // Only an attempt replaces or clears an earlier refusal.
                bool tried = false;
                if (!f.editable) {
                    ImGui::TextDisabled("%s", f.value.c_str());
                } else if (f.type == "bool") {
                    bool v = f.value == "true";
                    if (ImGui::Checkbox("##v", &v)) {
                        tried = true;
                        refused = inspector.edit(app, *o, s.component, f.path, v ? "true" : "false");
                    }
                } else {
                    // While typed in, the field shows what is typed, not the game's value.
                    std::string text = key == typingKey_ ? typingText_ : f.value;
                    // True only on Enter, so leaving the field any other way writes nothing.
                    if (ImGui::InputText("##v", &text, ImGuiInputTextFlags_EnterReturnsTrue)) {
                        tried = true;
                        refused = inspector.edit(app, *o, s.component, f.path, text);
                    }
                    if (ImGui::IsItemActive()) {
                        typing = key;
                        typed = text;
                    }
                }
                if (tried) {
                    if (refused) refusals_[key] = *refused;
                    else refusals_.erase(key);
                }
                if (auto it = refusals_.find(key); it != refusals_.end()) {
                    ImGui::PushTextWrapPos(0.0f);
                    ImGui::TextColored(kRefused, "%s", it->second.c_str());
                    ImGui::PopTextWrapPos();
                }
                ImGui::PopID();
            }
            ImGui::EndTable();
        }
        ImGui::PopID();
    }
    // Carries the text to the next frame. With no field active both are empty, and the fields go
    // back to showing the game's values.
    typingKey_ = typing;
    typingText_ = typed;
    addPanel();
    ImGui::End();
}

} // namespace dt
