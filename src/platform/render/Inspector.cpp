/*
 * Draws an ImGui panel over the game with a frame-time chart, the object tree and an editor for
 * the selected object. The panel is rebuilt from the live world on each visible frame, so little
 * is kept between frames beyond the selection, the filter, the text being typed and the last
 * error. A click in the tree sets the selection that the object pane reads. Field values travel as
 * JSON: each is saved to choose its widget, and an edit is loaded back with the old value restored
 * on failure. Init must run before anything is drawn.
 */
#include "platform/render/Inspector.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <nlohmann/json.hpp>

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "platform/core/AssetDatabase.h"
#include "platform/core/ObjectLoader.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

namespace {

// Checking the length and each element first lets callers index the array and read floats without
// an exception.
bool IsNumberArray(const Json& j, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (auto& e : j)
        if (!e.is_number()) return false;
    return true;
}

}  // namespace

Inspector::Inspector(World& world) : world_(world) {}

Inspector::~Inspector() {
    // Without Init there is nothing to shut down. The two backends go before the ImGui context
    // they are attached to, and the GL context must still be current for the first.
    if (initialised_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
}

void Inspector::Init(SDL_Window* window, void* glContext) {
    if (initialised_) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini written into the working folder
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    initialised_ = true;
}

bool Inspector::HandleEvent(const SDL_Event& e) {
    // Tested before visibility, since the key must also open a closed panel. Repeats are ignored,
    // or holding the key would make the panel flicker on and off.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == toggleKey && !e.key.repeat) {
        visible_ = !visible_;
        return true;
    }
    if (!visible_ || !initialised_) return false;
    // ImGui sees the event even if the game gets it as well. Its capture flags are worked out at
    // the start of a frame, so the answer below rests on the last frame's layout.
    ImGui_ImplSDL2_ProcessEvent(&e);
    const ImGuiIO& io = ImGui::GetIO();
    switch (e.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL: return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT: return io.WantCaptureKeyboard;
        // Other events, such as window changes, are reported as not taken, so the caller passes
        // them on.
        default: return false;
    }
}

bool Inspector::ApplyFieldJson(World& world, Object& target, const FieldInfo& field, const Json& value,
                               std::string& error) {
    // Read into a scratch copy first? Fields are typed members, so a failing reader may have
    // written part of an array; saving first lets a failure put the old value back.
    Json before = field.save(&target);
    ObjectLoader ctx(world, "inspector", false);
    ctx.UseLiveScene();
    ctx.field = field.name.str();
    // A field's reader signals a bad value by throwing; the exception ends here and becomes a
    // message and a false result.
    try {
        field.load(&target, value, ctx);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        // A failure while restoring is swallowed, so the message of the first one is what the user
        // sees.
        try {
            ObjectLoader restore(world, "inspector", false);
            restore.UseLiveScene();
            field.load(&target, before, restore);
        } catch (const std::exception&) {
        }
        return false;
    }
}

bool Inspector::ApplyFieldText(World& world, Object& target, const FieldInfo& field, const std::string& text,
                               std::string& error) {
    // The last argument makes the parser return a discarded value on bad input instead of
    // throwing.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        // A bare word is taken as a text value (names, enum values, paths).
        if (!text.empty() && text.find_first_of("{}[]\"") == std::string::npos) {
            // Typing Crate is not JSON and is taken as the text "Crate", while 12 or true parse
            // and arrive as a number or a boolean. An unfinished [1, 2 holds a bracket, so it is
            // rejected rather than stored as text; empty input is rejected too.
            value = text;
        } else {
            error = "not valid JSON: " + text;
            return false;
        }
    }
    return ApplyFieldJson(world, target, field, value, error);
}

void Inspector::Draw(int width, int height) {
    if (!visible_ || !initialised_) return;
    // ImGui needs both backends to start their frame before its own NewFrame, as they supply the
    // display size and the input.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // These apply the first time only, so the user can move and resize the window afterwards. A
    // screen 1280 wide gives a panel of 460, one 400 wide gives 380.
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(std::min(460.0f, static_cast<float>(width) - 20), static_cast<float>(height) - 20),
                             ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Inspector (F12)")) {
        ImGui::Text("frame %d  time %.2f  objects %zu", world_.time().frameCount, static_cast<double>(world_.time().time),
                    world_.objects().size());
        DrawProfile();
        ImGui::InputText("filter", &filter_);
        if (ImGui::BeginChild("tree", ImVec2(0, ImGui::GetContentRegionAvail().y * 0.4f), true)) {
            // Starts from the objects without a parent, as DrawTree reaches the others through
            // their children.
            for (GameObject* go : world_.objects())
                if (go && !go->transform().parent()) DrawTree(*go);
        }
        ImGui::EndChild();
        if (ImGui::BeginChild("object", ImVec2(0, 0), true)) {
            if (GameObject* go = selected_.get())
                DrawObject(*go);
            else
                ImGui::TextUnformatted("Select an object above.");
        }
        // EndChild and End are called whatever their Begin returned; ImGui requires the pairing
        // even when the content is clipped or collapsed.
        ImGui::EndChild();
    }
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// The last frames as stacked columns, one colour per part of the frame, over a legend with the
// last frame's and the mean milliseconds of each part.
void Inspector::DrawProfile() {
    if (!ImGui::CollapsingHeader("Frame profile", ImGuiTreeNodeFlags_DefaultOpen)) return;
    const FrameProfile& prof = world_.profile();
    const int sections = prof.sectionCount();
    const int frames = std::min(prof.framesRecorded(), FrameProfile::kHistory);
    // Chart and legend share this, so a section keeps one colour. The hue moves on by 0.13 and
    // wraps: section 7 has 0.91 and section 8 has 0.04.
    auto colour = [](int i) {
        const float hue = std::fmod(static_cast<float>(i) * 0.13f, 1.0f);
        float r, g, b;
        ImGui::ColorConvertHSVtoRGB(hue, 0.65f, 0.95f, r, g, b);
        return ImGui::GetColorU32(ImVec4(r, g, b, 1));
    };
    // The scale follows the usual frame, not the rare spike: one and a half times the 90th
    // percentile of the totals (at least half a millisecond); taller frames are cut at the top.
    std::array<float, FrameProfile::kHistory> totals{};
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < sections; ++i) totals[static_cast<size_t>(f)] += prof.Ms(i, f);
    std::array<float, FrameProfile::kHistory> sorted = totals;
    // Sorts the recorded frames only; the unused zeros behind them would pull the percentile down.
    std::sort(sorted.begin(), sorted.begin() + frames);
    // With 11 frames the index is 10 * 9 / 10 = 9, the second largest total. If that is 8 ms, the
    // top of the chart stands for 12 ms.
    const float usual = frames > 0 ? sorted[static_cast<size_t>((frames - 1) * 9 / 10)] : 0.0f;
    const float worst = std::max(0.5f, usual * 1.5f);
    const float chartH = 70;
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(at, ImVec2(at.x + width, at.y + chartH), ImGui::GetColorU32(ImVec4(0, 0, 0, 0.5f)));
    const float column = width / static_cast<float>(FrameProfile::kHistory);
    for (int f = 0; f < frames; ++f) {
        // Frame 0 is the newest and takes the right edge; older ones follow to the left.
        const float x1 = at.x + width - static_cast<float>(f) * column;
        float y = at.y + chartH;
        for (int i = 0; i < sections && y > at.y; ++i) {
            // Screen y grows downwards, so each section is stacked by lowering y. At a 12 ms scale
            // a 6 ms section is 35 of the 70 pixels high, and the minimum cuts it at the chart's
            // top.
            const float h = std::min(prof.Ms(i, f) / worst * chartH, y - at.y);
            if (h <= 0) continue;
            draw->AddRectFilled(ImVec2(x1 - column, y - h), ImVec2(x1, y), colour(i));
            y -= h;
        }
    }
    // Draw-list shapes do not move the layout cursor, so this reserves their area and keeps the
    // text below the chart.
    ImGui::Dummy(ImVec2(width, chartH));
    float last = frames > 0 ? totals[0] : 0.0f;
    ImGui::Text("last frame %.2f ms   top of the chart %.2f ms", static_cast<double>(last), static_cast<double>(worst));
    for (int i = 0; i < sections; ++i) {
        if (prof.MeanMs(i) <= 0 && prof.Ms(i, 0) <= 0) continue;
        ImGui::ColorButton(prof.name(i).c_str(), ImGui::ColorConvertU32ToFloat4(colour(i)), ImGuiColorEditFlags_NoTooltip,
                           ImVec2(10, 10));
        ImGui::SameLine();
        ImGui::Text("%-14s %7.3f ms  mean %7.3f", prof.name(i).c_str(), static_cast<double>(prof.Ms(i, 0)), prof.MeanMs(i));
    }
}

// Draws one object and, if its node is open, its children by recursion. The filter is a
// case-sensitive search anywhere in the name.
void Inspector::DrawTree(GameObject& go) {
    bool matches = filter_.empty() || go.name().find(filter_) != std::string::npos;
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (go.transform().childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.get() == &go) flags |= ImGuiTreeNodeFlags_Selected;
    if (!matches && filter_.size() > 0) {
        // Keep walking: a child may match.
        for (Transform* c : go.transform().children()) DrawTree(c->gameObject());
        return;
    }
    if (!go.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1));
    // The object's address serves as the node's id, so objects of the same name open and close
    // separately.
    bool open = ImGui::TreeNodeEx(static_cast<void*>(&go), flags, "%s", go.name().c_str());
    if (!go.activeInHierarchy()) ImGui::PopStyleColor();
    if (ImGui::IsItemClicked()) selected_ = &go;
    if (open) {
        for (Transform* c : go.transform().children()) DrawTree(c->gameObject());
        // TreePop belongs only to a node that reported itself open; an extra one would unbalance
        // ImGui's stack.
        ImGui::TreePop();
    }
}

void Inspector::DrawObject(GameObject& go) {
    ImGui::Text("%s", go.transform().Path().c_str());
    bool active = go.activeSelf();
    if (ImGui::Checkbox("active", &active)) go.SetActive(active);
    ImGui::SameLine();
    ImGui::Text("tag %s  layer %d", go.tag().c_str(), go.layer());
    Transform& t = go.transform();
    // These are copies, and the setters run only on an edit. DragFloat3 is given the address of x
    // and writes three floats from there, so Vec3 must keep x, y and z next to each other.
    Vec3 p = t.localPosition(), e = t.localEulerAngles(), s = t.localScale();
    if (ImGui::DragFloat3("position", &p.x, 0.05f)) t.SetLocalPosition(p);
    if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) t.SetLocalEulerAngles(e);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.SetLocalScale(s);
    for (Behaviour* b : go.behaviours()) {
        if (b->destroyed()) continue;
        // Two behaviours of one class would otherwise share the ids of their checkbox, header and
        // fields.
        ImGui::PushID(b);
        bool enabled = b->enabled();
        if (ImGui::Checkbox("##enabled", &enabled)) b->SetEnabled(enabled);
        ImGui::SameLine();
        if (ImGui::CollapsingHeader(b->classInfo().name.c_str(), ImGuiTreeNodeFlags_DefaultOpen))
            DrawFields(*b, b->classInfo());
        ImGui::PopID();
    }
    // The message stays until a later edit succeeds and clears it.
    if (!lastError_.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.3f, 1), "%s", lastError_.c_str());
}

// Picks each field's widget from the shape of its saved JSON together with its type name. The
// simple widgets leave their result in `edited`, which is applied once at the end of the loop
// body; the text box applies its own input.
void Inspector::DrawFields(Object& target, const ClassInfo& cls) {
    for (const FieldInfo& f : cls.fields) {
        ImGui::PushID(f.name.c_str());
        const char* label = f.name.c_str();
        Json v = f.save(&target);
        Json edited;
        bool changed = false;
        if (v.is_boolean()) {
            bool b = v.get<bool>();
            if ((changed = ImGui::Checkbox(label, &b))) edited = b;
        } else if (v.is_number_integer() && f.typeName == "int") {
            // This case must come before the general number one, which also accepts whole numbers.
            // A whole number in a field of another type falls through to the float drag.
            int i = v.get<int>();
            if ((changed = ImGui::DragInt(label, &i))) edited = i;
        } else if (v.is_number()) {
            float x = v.get<float>();
            if ((changed = ImGui::DragFloat(label, &x, 0.01f))) edited = x;
        } else if (f.typeName == "colour" && IsNumberArray(v, 4)) {
            float c[4] = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
            if ((changed = ImGui::ColorEdit4(label, c))) edited = Json::array({c[0], c[1], c[2], c[3]});
        } else if ((f.typeName == "vector2" || f.typeName == "vector3" || f.typeName == "vector4" ||
                    f.typeName == "rotation") &&
                   (IsNumberArray(v, 2) || IsNumberArray(v, 3) || IsNumberArray(v, 4))) {
            // Unused places stay zero, and only as many numbers as came in are written back: a
            // vector2 of [3, 4] returns as two values.
            float c[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < v.size(); ++i) c[i] = v[i].get<float>();
            bool ch = v.size() == 2   ? ImGui::DragFloat2(label, c, 0.01f)
                      : v.size() == 3 ? ImGui::DragFloat3(label, c, 0.01f)
                                      : ImGui::DragFloat4(label, c, 0.01f);
            if ((changed = ch)) {
                edited = Json::array();
                for (size_t i = 0; i < v.size(); ++i) edited.push_back(c[i]);
            }
        } else {
            // Anything else is edited as its JSON text, applied on Enter.
            std::string key = std::to_string(target.handleIndex()) + "/" + f.name.str();
            std::string shown = v.is_string() ? v.get<std::string>() : v.dump();
            // The field being edited works on editText_, which outlives the frame; the others show
            // text saved just now and so follow the live value.
            std::string& text = editField_ == key ? editText_ : shown;
            if (ImGui::InputText(label, &text, ImGuiInputTextFlags_EnterReturnsTrue)) {
                std::string err;
                if (!ApplyFieldText(world_, target, f, text, err)) lastError_ = err;
                else lastError_.clear();
                // After Enter the box goes back to the live value, whether or not the edit was
                // accepted.
                editField_.clear();
            } else if (ImGui::IsItemActive() && editField_ != key) {
                editField_ = key;
                editText_ = text;
            }
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", f.typeName.c_str());
        }
        if (changed) {
            std::string err;
            if (!ApplyFieldJson(world_, target, f, edited, err)) lastError_ = err;
            else lastError_.clear();
        }
        ImGui::PopID();
    }
}

}  // namespace rescate
