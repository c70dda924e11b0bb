#pragma once
// Runs a level's objectives strictly one after another: after a short delay it starts the next
// one and shows its title, description and (for timed ones) the timer; a completed objective
// shows the completion banner for a moment; a failed important one ends the game ("GameOver"
// upwards). After the last one it makes the mission-complete screen and raises
// allObjectivesClear, which lets the game controller accept the end zone. Sits on the game
// controller's object.
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"

namespace rescate {

class PrObjective;

class PrObjectivesManager : public Behaviour {
    RESCATE_CLASS(PrObjectivesManager, Behaviour)
public:
    bool ObjectiveManagerActive = false;   // an objective has been started and not yet ended
    float delayTimer = 3;                  // seconds before each objective
    float actualTimer = 0;                 // seconds of delay left
    bool delayTimerActive = false;
    float timeToShowCompleteMissionHUD = 2;  // seconds the completion banner stays
    float complMissionHUDTimer = 0;
    bool complMissionHUDVisible = false;
    int startingObjective = 0;             // index of the first objective to run
    int actualObjective = -1;              // index of the current objective
    bool allObjectivesClear = false;
    std::vector<Ref<PrObjective>> Objectives;  // in running order
    Ref<GameObject> objectivesHUD;         // template: WeaponBackground/{MissionTitle,MissionDescription}, TimerBlackBox/Timer
    Ref<GameObject> objectiveCompleteHUD;  // template with at least one text
    Ref<GameObject> actualObjectivesHUD;
    Ref<GameObject> actualObjectivesTimerHUD;
    Ref<GameObject> actualTimerHUD;
    Ref<GameObject> actualObjectiveCompleteHUD;
    std::string OriginalObjectiveCompleteText;
    Ref<GameObject> missionTitle;
    Ref<GameObject> missionDescription;
    Ref<GameObject> missionCompleteCanvas;  // template made when every objective is complete

    void Awake() override;
    void Update() override;

    void InitializeManager();
    void NextObjective();
    void ObjectiveComplete(const std::string& Obj, bool isComplete);
    void ActivateHUD(bool active);
    void ActivateTimer(bool active);
    void ActivateObjectiveCompleteHUD(bool active);
    void InitNextObjective();
    // A restart after a game over: the objective at `index` is the next to run.
    void ResumeAt(int index);

    PrObjective* Current() const;
    // Writes the timer text of the objectives panel, when there is one.
    void SetTimerText(const std::string& text);
};

}  // namespace rescate
