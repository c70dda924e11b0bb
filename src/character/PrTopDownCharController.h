#pragma once
// Moves one player character: movement input, turning toward the run direction or the aim
// point, root motion or translation, jump, roll, crouch under low ceilings, sprint, and the
// animator's parameters. Physics, animation and cameras are reached through CharacterWorld.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "character/CharacterWorld.h"
#include "records/PrPlayerSettings.h"
#include "platform/core/Behaviour.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rescate {

class CharacterInventoryLink;
class PrTopDownCamera;

class PrTopDownCharController : public Behaviour {
    RESCATE_CLASS(PrTopDownCharController, Behaviour)
public:
    enum class EAction { Jump = 0, Roll = 1 };
    static constexpr float k_Half = 0.5f;

    PrTopDownCharController();
    ~PrTopDownCharController() override;

    int playerNmb = 1;  // 1..4, set by the game controller
    Ref<PrPlayerSettings> playerSettings;
    Ref<Behaviour> playerSelection;  // renderer of the coloured marker; may be absent
    std::vector<std::string> playerCtrlMap = PrPlayerSettings::DefaultCtrlMap();
    float m_JumpPower = 12;          // metres per second upward
    float m_GravityMultiplier = 2;   // while airborne
    float m_MoveSpeedMultiplier = 1;
    float m_MoveSpeedSpecialModifier = 1;  // set by traps
    float m_AnimSpeedMultiplier = 1;
    float m_GroundCheckDistance = 0.25f;  // metres
    bool useRootMotion = true;
    float PlayerRunSpeed = 1;
    float PlayerAimSpeed = 1;
    float PlayerSprintSpeed = 1;
    float PlayerCrouchSpeed = 0.75f;
    float RunRotationSpeed = 100;
    float AimingRotationSpeed = 25;
    float AnimatorRunDampValue = 0.25f;     // seconds
    float AnimatorSprintDampValue = 0.2f;   // seconds
    float AnimatorAimingDampValue = 0.1f;   // seconds
    bool m_IsGrounded = false;
    float m_OrigGroundCheckDistance = 0;
    float m_TurnAmount = 0;
    float m_ForwardAmount = 0;
    float m_CapsuleHeight = 0;
    Vec3 m_CapsuleCenter{0};
    bool m_Crouching = false;
    bool crouch = false;
    bool b_CanRotate = true;
    bool m_Jump = false;
    float lastJump = 0;  // game time of the last roll-button jump
    bool b_canJump = true;
    bool Jumping = false;
    bool Sprinting = false;
    bool Rolling = false;
    float RollStaminaUse = 0.5f;
    EAction evadeAction = EAction::Jump;
    bool m_isDead = false;
    bool m_CanMove = true;
    Ref<GameObject> AimTargetVisual;
    Ref<GameObject> AimFinalPos;
    Ref<PrTopDownCamera> CamScript;
    Ref<GameObject> m_Cam;
    Vec3 m_Move{0};
    Vec3 smoothMove{0};
    bool isFix = false;
    bool JoystickEnabled = true;
    bool WASDOldStyleAim = false;
    Ref<GameObject> JoystickTarget;
    Ref<GameObject> JoystickLookRot;
    Ref<Behaviour> variableJoystick;      // on-screen movement stick; may be absent
    Ref<Behaviour> variableJoystickFire;  // on-screen fire stick
    Ref<GameObject> RollVFX;              // template; may be absent
    std::vector<Ref<GameObject>> friends;
    bool sprintar = false;

    // The inventory on this object, or null.
    CharacterInventoryLink* Inventory() const;
    CharacterWorld& characterWorld() { return *env_; }
    // Replaces the physics/animation side (tests); re-reads the capsule's standing size.
    void UseCharacterWorld(std::unique_ptr<CharacterWorld> w);

    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnAnimatorMove() override;
    void OnTriggerEnter(Collider& other) override;
    // Environment zones: what trigger-enter does with the other object.
    void EnteredZone(GameObject& other);

    void SetMultiplayerSettings();
    void ActivateJoystick(bool IsOn);
    void StopMoving(std::string_view Case);
    void Move(Vec3 move, bool crouchInput, bool jump);
    void UpdateAnimator(Vec3 move);
    void CheckGroundStatus();
    void HandleGroundedMovement(bool crouchInput, bool jump);
    void HandleAirborneMovement();
    void ScaleCapsuleForCrouching(bool crouchInput);
    void PreventStandingInLowHeadroom();
    void MouseTargetPos();
    void MouseAim(Vec3 FinalPos);
    void JoystickLook(float h, float v);
    void RunningLook(Vec3 Direction);
    void rodar();
    void EmpezarSprint() { sprintar = true; }
    void PararSprint() { sprintar = false; }
    void EndRoll();
    void CanJump(int Value) { b_canJump = Value == 1; }
    void CantRotate() { b_CanRotate = false; }
    void PlayFootStepAudio() {}

    // The record that carries player 1 from level to level (PrPlayerInfo.cpp): made at the
    // first level of a run, saved when a level is completed, read when the character starts.
    void CreatePlayerInfo();
    void SavePlayerInfo();
    void LoadPlayerInfo();

    // Degrees about the vertical axis of the camera rig (the parent of m_Cam); 0 without one.
    float CameraYaw() const;

private:
    bool HeadroomBlocked();
    void TurnToward(const Quat& target, float factor);
    float StepTime() const;
    void SpawnRollVFX();

    std::unique_ptr<CharacterWorld> env_;
    Ref<Behaviour> inventory_;
    std::vector<Name> inputNames_;  // interned playerCtrlMap
    int lastToggleFrame_ = -1;
    bool detachedMarker_ = false;  // the aim marker was moved beside the character at start
};

}  // namespace rescate
