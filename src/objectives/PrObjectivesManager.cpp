/*
 * Runs the level's objectives one after the other, with a delay before each, and shows their
 * panel, timer and completion banner. Update counts the delay down and calls NextObjective, which
 * wakes the next objective; that one calls back into ObjectiveComplete, which either ends the game
 * or starts the delay again through InitNextObjective. The index actualObjective ties this
 * together: it stands one before the first objective until NextObjective raises it.
 */
#include "objectives/PrObjectivesManager.h"

#include "objectives/PrObjective.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"
#include "weapons/TagsAndMessages.h"

namespace rescate {

namespace {
ui::Text* TextOf(const Ref<GameObject>& go) {
    GameObject* g = go.get();
    return g ? g->GetComponent<ui::Text>() : nullptr;
}
// Accepts a null parent, so that lookups can be chained: if the background is missing, title and
// description simply come out empty.
GameObject* Child(GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    Transform* t = parent->transform().Find(name);
    return t ? &t->gameObject() : nullptr;
}
}  // namespace

RESCATE_REFLECT(PrObjectivesManager) {
    using C = PrObjectivesManager;
    r.field("ObjectiveManagerActive", &C::ObjectiveManagerActive)
        .field("delayTimer", &C::delayTimer)
        .field("actualTimer", &C::actualTimer)
        .field("delayTimerActive", &C::delayTimerActive)
        .field("timeToShowCompleteMissionHUD", &C::timeToShowCompleteMissionHUD)
        .field("complMissionHUDTimer", &C::complMissionHUDTimer)
        .field("complMissionHUDVisible", &C::complMissionHUDVisible)
        .field("startingObjective", &C::startingObjective)
        .field("actualObjective", &C::actualObjective)
        .field("allObjectivesClear", &C::allObjectivesClear)
        .field("Objectives", &C::Objectives)
        .field("objectivesHUD", &C::objectivesHUD)
        .field("objectiveCompleteHUD", &C::objectiveCompleteHUD)
        .field("actualObjectivesHUD", &C::actualObjectivesHUD)
        .field("actualObjectivesTimerHUD", &C::actualObjectivesTimerHUD)
        .field("actualTimerHUD", &C::actualTimerHUD)
        .field("actualObjectiveCompleteHUD", &C::actualObjectiveCompleteHUD)
        .field("OriginalObjectiveCompleteText", &C::OriginalObjectiveCompleteText)
        .field("missionTitle", &C::missionTitle)
        .field("missionDescription", &C::missionDescription)
        .field("missionCompleteCanvas", &C::missionCompleteCanvas);
    r.message<&C::InitializeManager>("InitializeManager")
        .message<&C::NextObjective>("NextObjective")
        .message<&C::ResumeAt>("ResumeAt");
}

void PrObjectivesManager::Awake() {
    World& w = world();
    // An existing HUD is kept, so waking with one already set does not build a second.
    if (GameObject* tmpl = objectivesHUD.get(); tmpl && !actualObjectivesHUD) {
        GameObject* hud = w.Instantiate(*tmpl, Vec3(0), math::Identity, &transform());
        hud->SetName("ObjectivesHUD");
        hud->SetActive(false);
        actualObjectivesHUD = hud;
        // These names have to match the children of the HUD template. Without title and
        // description NextObjective does not raise the panel.
        GameObject* back = Child(hud, "WeaponBackground");
        missionTitle = Child(back, "MissionTitle");
        missionDescription = Child(back, "MissionDescription");
        GameObject* box = Child(hud, "TimerBlackBox");
        actualObjectivesTimerHUD = box;
        actualTimerHUD = Child(box, "Timer");
        if (box) box->SetActive(false);
    }
    if (GameObject* tmpl = objectiveCompleteHUD.get(); tmpl && !actualObjectiveCompleteHUD) {
        GameObject* hud = w.Instantiate(*tmpl, Vec3(0), math::Identity, &transform());
        hud->SetName("ObjectivesCompleteHUD");
        // The banner's own wording is saved before any objective writes over it; it is the
        // fallback for objectives without a text.
        if (ui::Text* t = hud->GetComponentInChildren<ui::Text>(true)) OriginalObjectiveCompleteText = t->text;
        hud->SetActive(false);
        actualObjectiveCompleteHUD = hud;
    }
    // One before the first, because NextObjective raises the index before using it: a start of 0
    // gives -1 here.
    actualObjective = startingObjective - 1;
    // The objectives may wake before this manager: they learn of it here.
    for (const Ref<PrObjective>& o : Objectives)
        if (PrObjective* obj = o.get()) {
            obj->objectivesManager = this;
            if (obj->transform().parent() != &transform()) obj->transform().SetParent(&transform(), true);
            // Objectives sleep until their turn; NextObjective wakes them one by one.
            obj->gameObject().SetActive(false);
        }
}

// Sets both values, so it holds whether it comes before or after Awake, which derives the second
// from the first. ResumeAt(2) leaves the index at 1 and the next step starts objective 2.
void PrObjectivesManager::ResumeAt(int index) {
    startingObjective = index;
    actualObjective = index - 1;
}

PrObjective* PrObjectivesManager::Current() const {
    // The negative case is tested first, since -1 cast to size_t would be huge. An empty entry in
    // the list also yields null, so callers have to check.
    if (actualObjective < 0 || static_cast<size_t>(actualObjective) >= Objectives.size()) return nullptr;
    return Objectives[static_cast<size_t>(actualObjective)].get();
}

// Starts the delay before the next objective. Clearing ObjectiveManagerActive is what lets Update
// call NextObjective once the timer has run out.
void PrObjectivesManager::InitializeManager() {
    ObjectiveManagerActive = false;
    delayTimerActive = true;
    actualTimer = delayTimer;
    Log::Info("Reset timer");
}

void PrObjectivesManager::Update() {
    const float dt = world().time().deltaTime;
    // With a delay of 3 and frames of 0.5 s, six frames bring the timer to 0 and the seventh
    // starts the objective. NextObjective sets ObjectiveManagerActive, so this happens once per
    // delay.
    if (delayTimerActive && actualTimer > 0) {
        actualTimer -= dt;
    } else if (!ObjectiveManagerActive && actualTimer <= 0) {
        delayTimerActive = false;
        NextObjective();
    }
    if (complMissionHUDVisible) {
        complMissionHUDTimer -= dt;
        if (complMissionHUDTimer <= 0) {
            complMissionHUDVisible = false;
            ActivateObjectiveCompleteHUD(false);
        }
    }
}

void PrObjectivesManager::NextObjective() {
    ActivateObjectiveCompleteHUD(false);
    // Has to be set before the objective is activated: one with nothing to do completes inside
    // that call and clears the flag through InitializeManager. Setting it afterwards would keep
    // the following objective from starting.
    ObjectiveManagerActive = true;
    ++actualObjective;
    PrObjective* obj = Current();
    if (!obj) return;
    // Woken first, so that the object is active when its objective starts gathering under it.
    obj->gameObject().SetActive(true);
    obj->ActivateObjective();
    // The objective may have ended at once (nothing to do): its panel stays down then.
    if (obj->objectiveActive && actualObjectivesHUD && missionTitle && missionDescription) ActivateHUD(true);
}

void PrObjectivesManager::ActivateHUD(bool active) {
    PrObjective* obj = Current();
    if (obj) {
        if (ui::Text* t = TextOf(missionTitle)) t->text = obj->missionTitle;
        if (ui::Text* t = TextOf(missionDescription)) t->text = obj->missionDescription;
    }
    if (GameObject* hud = actualObjectivesHUD.get()) hud->SetActive(active);
    Log::Info("aqui llega timer");
    // Read after activation, because a Wait objective turns its useTimeLimit on only then.
    ActivateTimer(active && obj && obj->useTimeLimit && actualObjectivesTimerHUD);
}

void PrObjectivesManager::ActivateTimer(bool active) {
    if (GameObject* box = actualObjectivesTimerHUD.get()) box->SetActive(active);
}

void PrObjectivesManager::SetTimerText(const std::string& text) {
    if (ui::Text* t = TextOf(actualTimerHUD)) t->text = text;
}

// Called by the objective from inside its ObjComplete. It works on the current objective; the name
// in Obj serves the log alone.
void PrObjectivesManager::ObjectiveComplete(const std::string& Obj, bool isComplete) {
    ActivateHUD(false);
    PrObjective* obj = Current();
    if (obj) obj->gameObject().SetActive(false);
    gameObject().SendMessageUpwards(msg::UpdateLastPlayerPosObjective, 0);
    // Only the failure of an important objective ends the game. Any other failure moves on like a
    // success, but without the banner.
    if (!isComplete && obj && obj->isImportant) {
        Log::Info("Objective failed " + Obj);
        gameObject().SendMessageUpwards(msg::GameOver);
        return;
    }
    Log::Info("Objective Complete " + Obj);
    ActivateObjectiveCompleteHUD(isComplete);
    InitNextObjective();
}

void PrObjectivesManager::ActivateObjectiveCompleteHUD(bool active) {
    if (active) {
        complMissionHUDVisible = true;
        complMissionHUDTimer = timeToShowCompleteMissionHUD;
    }
    GameObject* hud = actualObjectiveCompleteHUD.get();
    // With the index at -1 no objective has run yet, so there is no banner to change.
    if (!hud || actualObjective < 0) return;
    hud->SetActive(active);
    // Each banner shows its objective's text, or the banner's own when the objective has none.
    PrObjective* obj = Current();
    const std::string& text =
        obj && !obj->missionCompleteText.empty() ? obj->missionCompleteText : OriginalObjectiveCompleteText;
    if (ui::Text* t = hud->GetComponentInChildren<ui::Text>(true)) t->text = text;
}

void PrObjectivesManager::InitNextObjective() {
    // With three objectives, index 2 is the last: 3 < 3 fails and the level counts as cleared.
    // That also holds if the last one failed without being important.
    if (actualObjective + 1 < static_cast<int>(Objectives.size())) {
        InitializeManager();
        return;
    }
    Log::Info("All Objectives Compeleted");
    if (GameObject* tmpl = missionCompleteCanvas.get()) world().Instantiate(*tmpl, Vec3(0), math::Identity);
    allObjectivesClear = true;
}

}  // namespace rescate
