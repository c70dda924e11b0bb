/*
 * Turns a player's keys, sticks and pointer into camera-relative movement, facing, jumps, rolls
 * and animator values. Start prepares what the rest relies on: env_, the resolved input names and
 * the helper objects for aiming. On each physics step FixedUpdate reads the input, turns the
 * character, then calls Move, which checks the ground, runs the grounded or airborne handler, fits
 * the capsule and feeds the animator. Physics, animator and stick access go through env_; aiming
 * and stamina go through the inventory link, which may be absent. Rolling, set by a roll and by a
 * jump, holds back other actions until the EndRoll message clears it.
 */
#include "character/PrTopDownCharController.h"

#include "cameras/PrTopDownCamera.h"
#include "character/CharacterInventoryLink.h"
#include "character/EngineCharacterWorld.h"
#include "cameras/PrEnvironmentZone.h"
#include "records/PrUtils.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "weapons/TagsAndMessages.h"

RESCATE_ENUM_NAMES(rescate::PrTopDownCharController::EAction, "Jump", "Roll");

namespace rescate {
namespace {
// Animator parameters and layer-0 states.
const Name kY{"Y"}, kX{"X"}, kSpeed{"Speed"};
const Name kCrouch{"Crouch"}, kOnGround{"OnGround"}, kAiming{"Aiming"};
const Name kJump{"Jump"}, kRoll{"Roll"}, kGameOver{"GameOver"};
const Name kJumpEnd{"JumpEnd"};
// HandleGroundedMovement drops a jump request while layer 0 is in a state that is not listed here,
// so a new grounded state has to be added before the character can jump from it.
const Name kJumpableStates[] = {Name("Grounded"), Name("Grounded_Unarmed"), Name("Aiming"),
                                Name("Grounded_Armed_Crouch"), Name("Grounded_Unarmed_Crouch")};
const Name kTintColor{"_TintColor"};
constexpr uint32_t kEveryLayer = 0xffffffffu;
constexpr uint32_t kPointerLayers = (1u << 0) | (1u << 3);  // Default and Level

// Keeps the turn about the vertical axis and drops pitch and roll.
Quat YawOnly(const Quat& q) {
    Vec3 e = math::EulerAngles(q);
    return math::Euler(0, e.y, 0);
}
}  // namespace

RESCATE_REFLECT(PrTopDownCharController) {
    using C = PrTopDownCharController;
    r.field("playerNmb", &C::playerNmb)
        .field("playerSettings", &C::playerSettings)
        .field("playerSelection", &C::playerSelection)
        .field("playerCtrlMap", &C::playerCtrlMap)
        .field("m_JumpPower", &C::m_JumpPower)
        .field("m_GravityMultiplier", &C::m_GravityMultiplier)
        .field("m_MoveSpeedMultiplier", &C::m_MoveSpeedMultiplier)
        .field("m_MoveSpeedSpecialModifier", &C::m_MoveSpeedSpecialModifier)
        .field("m_AnimSpeedMultiplier", &C::m_AnimSpeedMultiplier)
        .field("m_GroundCheckDistance", &C::m_GroundCheckDistance)
        .field("useRootMotion", &C::useRootMotion)
        .field("PlayerRunSpeed", &C::PlayerRunSpeed)
        .field("PlayerAimSpeed", &C::PlayerAimSpeed)
        .field("PlayerSprintSpeed", &C::PlayerSprintSpeed)
        .field("PlayerCrouchSpeed", &C::PlayerCrouchSpeed)
        .field("RunRotationSpeed", &C::RunRotationSpeed)
        .field("AimingRotationSpeed", &C::AimingRotationSpeed)
        .field("AnimatorRunDampValue", &C::AnimatorRunDampValue)
        .field("AnimatorSprintDampValue", &C::AnimatorSprintDampValue)
        .field("AnimatorAimingDampValue", &C::AnimatorAimingDampValue)
        .field("m_IsGrounded", &C::m_IsGrounded)
        .field("m_OrigGroundCheckDistance", &C::m_OrigGroundCheckDistance)
        .field("m_TurnAmount", &C::m_TurnAmount)
        .field("m_ForwardAmount", &C::m_ForwardAmount)
        .field("m_CapsuleHeight", &C::m_CapsuleHeight)
        .field("m_CapsuleCenter", &C::m_CapsuleCenter)
        .field("m_Crouching", &C::m_Crouching)
        .field("crouch", &C::crouch)
        .field("b_CanRotate", &C::b_CanRotate)
        .field("m_Jump", &C::m_Jump)
        .field("lastJump", &C::lastJump)
        .field("b_canJump", &C::b_canJump)
        .field("Jumping", &C::Jumping)
        .field("Sprinting", &C::Sprinting)
        .field("Rolling", &C::Rolling)
        .field("RollStaminaUse", &C::RollStaminaUse)
        .field("evadeAction", &C::evadeAction)
        .field("m_isDead", &C::m_isDead)
        .field("m_CanMove", &C::m_CanMove)
        .field("AimTargetVisual", &C::AimTargetVisual)
        .field("AimFinalPos", &C::AimFinalPos)
        .field("CamScript", &C::CamScript)
        .field("m_Cam", &C::m_Cam)
        .field("m_Move", &C::m_Move)
        .field("smoothMove", &C::smoothMove)
        .field("isFix", &C::isFix)
        .field("JoystickEnabled", &C::JoystickEnabled)
        .field("WASDOldStyleAim", &C::WASDOldStyleAim)
        .field("JoystickTarget", &C::JoystickTarget)
        .field("JoystickLookRot", &C::JoystickLookRot)
        .field("variableJoystick", &C::variableJoystick)
        .field("variableJoystickFire", &C::variableJoystickFire)
        .field("RollVFX", &C::RollVFX)
        .field("friends", &C::friends)
        .field("sprintar", &C::sprintar);
    // Senders reach these methods by string. PrDesktopControls sends EmpezarSprint and PararSprint
    // this way, so a renamed string here has to be changed there as well.
    r.message<&C::StopMoving>("StopMoving")
        .message<&C::ActivateJoystick>("ActivateJoystick")
        .message<&C::SetMultiplayerSettings>("SetMultiplayerSettings")
        .message<&C::rodar>("rodar")
        .message<&C::EmpezarSprint>("EmpezarSprint")
        .message<&C::PararSprint>("PararSprint")
        .message<&C::EndRoll>("EndRoll")
        .message<&C::CanJump>("CanJump")
        .message<&C::CantRotate>("CantRotate")
        .message<&C::PlayFootStepAudio>("PlayFootStepAudio");
}

PrTopDownCharController::PrTopDownCharController() = default;
PrTopDownCharController::~PrTopDownCharController() = default;

// The reference is held as a Behaviour and cast on each call. The result is null when the
// component is gone or does not implement the link, so callers test it.
CharacterInventoryLink* PrTopDownCharController::Inventory() const {
    Behaviour* b = inventory_.get();
    return b ? dynamic_cast<CharacterInventoryLink*>(b) : nullptr;
}

// The argument must not be null, as it is read at once. A world handed over before Start is kept,
// because Start makes the engine one only when env_ is empty. The capsule values stored here are
// the standing size that crouching later returns to.
void PrTopDownCharController::UseCharacterWorld(std::unique_ptr<CharacterWorld> w) {
    env_ = std::move(w);
    m_CapsuleHeight = env_->capsuleHeight();
    m_CapsuleCenter = env_->capsuleCenter();
}

// The length of one physics step. Code run from FixedUpdate scales by this, while OnAnimatorMove
// uses the frame's deltaTime.
float PrTopDownCharController::StepTime() const { return world().time().fixedDeltaTime; }

void PrTopDownCharController::Start() {
    // The pointer cursor is always visible in this game; nothing hides it.
    if (!inventory_) inventory_ = CharacterInventoryLink::AsBehaviour(CharacterInventoryLink::On(gameObject()));
    // The joystick aim point is a sibling so it does not turn with the character.
    World& w = world();
    const Vec3 here = transform().position();
    Transform* parent = transform().parent();
    GameObject* target = w.CreateObject("JoystickTarget", parent ? &parent->gameObject() : nullptr);
    target->transform().SetPosition(here);
    JoystickTarget = target;
    // A child placed at the character. MouseAim and JoystickLook point it at the target and read
    // its rotation as the one to turn toward.
    GameObject* lookRot = w.CreateObject("JoystickLookRotation", &gameObject());
    lookRot->transform().SetPosition(here);
    JoystickLookRot = lookRot;
    // 6 first: the camera search below goes through the engine side.
    if (!env_) UseCharacterWorld(std::make_unique<EngineCharacterWorld>(*this));
    // The camera that steers movement: the character's own rig, or the scene's main camera.
    if (env_->mainCameraExists()) {
        // With no camera in m_Cam, CameraYaw gives 0 and input runs along the world axes.
        if (PrTopDownCamera* cam = CamScript.get()) m_Cam = env_->CameraUnder(cam->gameObject());
    } else {
        Log::Warn(
            "Warning: no main camera found. Third person character needs a Camera tagged \"MainCamera\", for "
            "camera-relative controls.");
    }
    m_CapsuleHeight = env_->capsuleHeight();
    m_CapsuleCenter = env_->capsuleCenter();
    env_->FreezeRotation();
    // Jumping and falling overwrite m_GroundCheckDistance, so the configured value is kept here
    // for HandleAirborneMovement to put back.
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
    SetMultiplayerSettings();
    // Players 2 to 4 read their numbered inputs and play with a stick.
    if (PrPlayerSettings* ps = playerSettings.get()) {
        playerCtrlMap = PrUtils::SetMultiplayerInputs(playerNmb, *ps, playerCtrlMap);
        if (playerNmb >= 2) JoystickEnabled = true;
    }
    inputNames_.clear();
    for (const std::string& n : playerCtrlMap) inputNames_.emplace_back(n);
    // FixedUpdate indexes this list by InputSlot without a size check. A shorter control map is
    // padded with default names up to the fixed count.
    inputNames_.resize(PrPlayerSettings::kInputNames);
    ActivateJoystick(JoystickEnabled);
    if (env_->StickPresent(variableJoystick)) JoystickEnabled = true;
    // The AI companions that follow this player.
    std::vector<GameObject*> found;
    w.FindGameObjectsWithTag(tags::AIPlayer, found);
    friends.clear();
    for (GameObject* f : found) {
        friends.emplace_back(f);
        f->SendMessage(msg::FindPlayers);
    }
    // Old-style aiming keeps the marker on the character; otherwise it stands on its own.
    if (GameObject* marker = AimTargetVisual.get()) {
        if (WASDOldStyleAim) {
            marker->transform().SetParent(&transform());
            marker->SetActive(false);
        } else if (marker->transform().IsChildOf(transform())) {
            // The marker marks the floor under the pointer: turning the body must not swing it.
            marker->transform().SetParent(parent, true);
            // Once detached, the marker no longer goes away with the character, so OnDestroy needs
            // to know that it must remove it.
            detachedMarker_ = true;
        }
    }
}

void PrTopDownCharController::OnDestroy() {
    // The aim point lives beside the character; it goes with it rather than pile up at respawns.
    if (GameObject* t = JoystickTarget.get()) world().Destroy(t);
    if (detachedMarker_)
        if (GameObject* m = AimTargetVisual.get()) world().Destroy(m);
}

void PrTopDownCharController::SetMultiplayerSettings() {
    PrPlayerSettings* ps = playerSettings.get();
    // This needs env_, so a message that arrives before Start has set it does nothing. Start calls
    // the method itself once env_ exists.
    if (!playerSelection || !ps || !env_) return;
    // Player 1 takes colour 0 and player 4 colour 3. A player number of 0 gives -1 and fails the
    // range test below.
    const int i = playerNmb - 1;
    // A colour list shorter than the player count leaves the marker as it is.
    if (i >= 0 && static_cast<size_t>(i) < ps->playerColor.size())
        env_->SetMaterialColor(playerSelection, kTintColor, ps->playerColor[static_cast<size_t>(i)]);
}

// The floor marker shows when the joystick is off. This does not change JoystickEnabled, so code
// that switches modes sets the flag and calls this as well.
void PrTopDownCharController::ActivateJoystick(bool IsOn) {
    if (GameObject* marker = AimTargetVisual.get()) marker->SetActive(!IsOn);
}

void PrTopDownCharController::FixedUpdate() {
    if (!env_) return;
    World& w = world();
    Input& in = Input::Of(w);
    CharacterInventoryLink* inv = Inventory();
    const float now = w.time().time;

    // Debug key K switches between keys and the on-screen stick. A key press lasts a whole
    // frame, which may hold several physics steps: toggle once.
    if (in.GetKeyDown(Key::K) && playerNmb == 1 && lastToggleFrame_ != w.time().frameCount) {
        lastToggleFrame_ = w.time().frameCount;
        JoystickEnabled = !JoystickEnabled;
        ActivateJoystick(JoystickEnabled);
    }
    // Runs before the test for a dead or held character, so the marker goes on following the
    // pointer in those states.
    if (!WASDOldStyleAim) MouseTargetPos();
    // Dead, or held still while using a device: no movement and no aim.
    if (m_isDead || !m_CanMove) {
        // The animator is still updated with zeros, so X and Y ease down through their damping
        // instead of staying at the last stride.
        m_TurnAmount = m_ForwardAmount = 0;
        if (inv) inv->SetAiming(false);
        UpdateAnimator(Vec3(0));
        return;
    }
    const bool aiming = inv && inv->GetAiming();
    const bool usingObject = inv && inv->GetUsingObject();
    // Crouching lasts as long as the input is held. Left Control counts for player 1 alone, the
    // mapped button for whichever player owns it.
    crouch = (in.GetKey(Key::LeftControl) && playerNmb == 1) || in.GetButton(inputNames_[InputSlot::Crouch]);
    // Keys, then the on-screen stick: the last source wins.
    float h = in.GetAxis(inputNames_[InputSlot::Horizontal]);
    float v = in.GetAxis(inputNames_[InputSlot::Vertical]);
    if (JoystickEnabled) {
        h = in.GetAxisRaw(inputNames_[InputSlot::Horizontal]);
        v = in.GetAxisRaw(inputNames_[InputSlot::Vertical]);
    }
    if (env_->StickPresent(variableJoystick)) {
        Vec2 s = env_->StickValue(variableJoystick);
        h = s.x;
        v = s.y;
    }
    // Crouched aiming holds still.
    if (crouch && aiming) h = v = 0;
    // A jump needs firm ground, free hands, no roll under way and 0.2 s since the last one. It
    // also needs evadeAction to be Jump; the roll has its own entry in rodar.
    if (in.GetButton(inputNames_[InputSlot::Roll]) && !Rolling && !m_Jump && !usingObject && !crouch &&
        now >= lastJump + 0.2f && m_IsGrounded && b_canJump && evadeAction == EAction::Jump &&
        env_->CurrentState() != kJumpEnd) {
        lastJump = now;
        // A jump sets Rolling too, which blocks aimed turning, sprinting and a second evade until
        // EndRoll. m_Jump is used up by the Move call further down in this same step.
        Rolling = m_Jump = true;
        if (inv) inv->StopActiveWeaponForEvade();
        env_->SetTrigger(kJump);
        SpawnRollVFX();
    }
    if (b_CanRotate) {
        // An aiming character faces its target and may walk sideways or backwards. Otherwise, or
        // during a roll, it turns the way it moves.
        if (aiming && !Rolling) {
            if (JoystickEnabled)
                JoystickLook(h, v);
            else if (GameObject* aim = AimFinalPos.get())
                MouseAim(aim->transform().position());
        } else {
            RunningLook(Vec3(h, 0, v));
        }
    }
    m_Move = Vec3(h, 0, v);
    // Two keys held together give (1, 1), which becomes about (0.71, 0.71), so diagonals are no
    // faster. A stick keeps its length, so half a push moves at half speed.
    if (!JoystickEnabled) m_Move = math::Normalized(m_Move);
    m_Move *= m_MoveSpeedSpecialModifier;
    // Camera-relative input, expressed in the character's own frame.
    const float ownYaw = math::EulerAngles(transform().rotation()).y;
    // The facing was turned just above, so the yaw read here is the new one. With the camera at 90
    // degrees and the character at 0, forward input (0, 0, 1) becomes (1, 0, 0), the character's
    // right, which is the camera's forward. Translate in UpdateAnimator expects this own-frame
    // vector.
    m_Move = math::AngleAxis(CameraYaw() - ownYaw, math::Up) * m_Move;
    Move(m_Move, crouch, m_Jump);
    // A jump request lives for one step. If Move could not use it, it is dropped rather than kept
    // for a later landing.
    m_Jump = false;
    const bool alwaysAim = inv && inv->GetAlwaysAim();
    // Only a character that always aims is changed here: its aim is lowered for a sprint and
    // raised again in the steps without one.
    auto setAim = [&](bool a) {
        if (!alwaysAim) return;
        if (inv) inv->SetAiming(a);
        env_->SetBool(kAiming, a);
    };
    // sprintar is the wish and Sprinting the outcome. The choice falls after Move, so a change
    // affects speed from the next step on. The length includes m_MoveSpeedSpecialModifier: a full
    // push with a modifier of 0.1 gives 0.1, too little to sprint.
    if (sprintar && !Rolling && math::Magnitude(m_Move) >= 0.2f && !(inv && inv->GetUsingObject()) && !crouch) {
        if (inv && inv->GetActualStamina() > 0) {
            Sprinting = true;
            setAim(false);
        } else {
            Sprinting = false;
            setAim(true);
        }
    } else {
        Sprinting = false;
        setAim(true);
    }
    if (inv) inv->SetUsingStamina(Sprinting);
}

// Takes the yaw of the camera's parent when there is one, otherwise of the camera itself.
// PrDesktopControls::StickFor repeats this calculation to undo it, so both must change together or
// mouse aim will point the wrong way.
float PrTopDownCharController::CameraYaw() const {
    GameObject* cam = m_Cam.get();
    if (!cam) return 0;
    Transform* rig = cam->transform().parent();
    return math::EulerAngles(rig ? rig->rotation() : cam->transform().rotation()).y;
}

void PrTopDownCharController::MouseTargetPos() {
    GameObject* marker = AimTargetVisual.get();
    Vec3 origin, dir, p;
    if (!marker || !env_->PointerRay(origin, dir)) return;
    // When the ray hits nothing on the pointer layers, the marker stays where it was.
    if (!env_->Raycast(origin, dir, 2000, kPointerLayers, &p)) return;
    // The height of the hit is dropped: a hit at (4, 2.5, 7) puts the marker at (4, 0, 7).
    marker->transform().SetPosition({p.x, 0, p.z});
    marker->transform().LookAt(transform().position());
}

// The factor is the share of the remaining turn made in this step. With a step of 0.02 s and a
// speed of 10 it is 0.2, so a fifth of what is left is turned each time and the motion slows near
// the target.
void PrTopDownCharController::TurnToward(const Quat& target, float factor) {
    transform().SetRotation(math::Lerp(transform().rotation(), target, factor));
    // A target above or below would tilt the body, so pitch and roll are removed after the turn.
    transform().SetLocalRotation(YawOnly(transform().localRotation()));
}

void PrTopDownCharController::MouseAim(Vec3 FinalPos) {
    GameObject* look = JoystickLookRot.get();
    if (!look) return;
    look->transform().LookAt(FinalPos);
    TurnToward(look->transform().rotation(), StepTime() * AimingRotationSpeed);
}

// The two arguments are unused because the aim comes from the fire stick, not from the movement
// stick.
void PrTopDownCharController::JoystickLook(float, float) {
    GameObject* target = JoystickTarget.get();
    GameObject* look = JoystickLookRot.get();
    if (!target || !look) return;
    Transform& t = target->transform();
    // The aim point takes the character's facing, so that its forward, used below for a released
    // stick, is the character's own.
    t.SetRotation(transform().rotation());
    const Vec2 stick = env_->StickValue(variableJoystickFire);
    // The factors 10 and 5 together put the aim point 50 units away at full push, in a direction
    // relative to the camera.
    const Vec3 offset = math::AngleAxis(CameraYaw(), math::Up) * (Vec3(stick.x, 0, stick.y) * 10.0f);
    t.SetPosition(transform().position() + offset * 5.0f);
    // A released stick aims straight ahead.
    if (std::fabs(stick.x) <= 0.2f && std::fabs(stick.y) <= 0.2f) t.SetPosition(t.position() + t.forward() * 2.0f);
    // The look helper is pointed only after the aim point has its final position, including the
    // step ahead for a released stick.
    look->transform().LookAt(t.position());
    if (GameObject* marker = AimTargetVisual.get()) {
        marker->transform().SetPosition(t.position());
        marker->transform().LookAt(transform().position());
    }
    TurnToward(look->transform().rotation(), StepTime() * AimingRotationSpeed);
}

void PrTopDownCharController::RunningLook(Vec3 Direction) {
    // Below this length the character keeps its facing, so letting go of the input does not swing
    // it round.
    if (math::Magnitude(Direction) < 0.05f) return;
    const Vec3 dir = math::AngleAxis(CameraYaw(), math::Up) * Direction;
    // A roll or jump turns ten times as fast as running: a RunRotationSpeed of 100 counts as 10 on
    // the run.
    const float rate = Rolling ? RunRotationSpeed : RunRotationSpeed * 0.1f;
    TurnToward(math::LookRotation(dir), StepTime() * rate);
}

void PrTopDownCharController::Move(Vec3 move, bool crouchInput, bool jump) {
    CharacterInventoryLink* inv = Inventory();
    // While an object is in use the whole step is skipped, including the ground check and the
    // animator values, which keep their last state.
    if (inv && inv->GetUsingObject()) return;
    // Comes first because the handler choice, the capsule and the animator below all depend on
    // m_IsGrounded.
    CheckGroundStatus();
    m_TurnAmount = move.x;
    m_ForwardAmount = move.z;
    if (m_IsGrounded)
        HandleGroundedMovement(crouchInput, jump);
    else
        HandleAirborneMovement();
    ScaleCapsuleForCrouching(crouchInput);
    PreventStandingInLowHeadroom();
    UpdateAnimator(move);
}

void PrTopDownCharController::CheckGroundStatus() {
    // The ray starts 0.1 above the character's position, so its reach below that point is the
    // check distance less 0.1. A distance of 0.3 looks 0.2 below; 0.025 ends 0.075 above and
    // cannot touch the floor at that height.
    const Vec3 from = transform().position() + math::Up * 0.1f;
    m_IsGrounded = env_->Raycast(from, math::Down, m_GroundCheckDistance, kEveryLayer, nullptr);
    env_->SetApplyRootMotion(m_IsGrounded);
}

void PrTopDownCharController::HandleGroundedMovement(bool crouchInput, bool jump) {
    if (!jump || crouchInput) return;
    const Name state = env_->CurrentState();
    bool jumpable = false;
    for (const Name& s : kJumpableStates) jumpable = jumpable || s == state;
    if (!jumpable) return;
    Vec3 vel = env_->velocity();
    // Only the vertical speed is replaced, so a running jump keeps its horizontal speed.
    env_->SetVelocity({vel.x, m_JumpPower, vel.z});
    // Cleared at once, so the crouch and animator code later in this step already treats the
    // character as airborne.
    m_IsGrounded = false;
    env_->SetApplyRootMotion(false);
    // With the usual length, the next ground check could still reach the floor just left and end
    // the jump at once.
    m_GroundCheckDistance = 0.025f;
}

void PrTopDownCharController::HandleAirborneMovement() {
    const Vec3 g = env_->gravity();
    // The engine already applies gravity once, so only the extra part is added. With a multiplier
    // of 2 and gravity of -9.81 the force is another -9.81; with 1 it is zero.
    env_->AddForce(g * m_GravityMultiplier - g);
    // While rising, the ray is kept too short to find the floor. Once the character falls, the
    // configured distance returns so that the landing is noticed.
    m_GroundCheckDistance = env_->velocity().y < 0 ? m_OrigGroundCheckDistance : 0.01f;
}

bool PrTopDownCharController::HeadroomBlocked() {
    const float r = env_->capsuleRadius() * k_Half;
    const Vec3 from = transform().position() + math::Up * r;
    return env_->SphereCast(from, r, math::Up, m_CapsuleHeight - r);
}

void PrTopDownCharController::ScaleCapsuleForCrouching(bool crouchInput) {
    if (m_IsGrounded && crouchInput) {
        // The size is divided from the current capsule, so it must happen once per crouch. A
        // height of 1.8 becomes 1.2; a second pass would make it 0.8.
        if (m_Crouching) return;
        // Centre and height shrink by the same factor, so a capsule that stands on the floor still
        // does: centre 0.9 and height 1.8 become 0.6 and 1.2, with the bottom at 0 both times.
        env_->SetCapsule(env_->capsuleHeight() / 1.5f, env_->capsuleCenter() / 1.5f);
        m_Crouching = true;
        return;
    }
    // With something overhead the capsule is left as it is and the character counts as crouching,
    // even though the input has been released.
    if (HeadroomBlocked()) {
        m_Crouching = true;
        return;
    }
    env_->SetCapsule(m_CapsuleHeight, m_CapsuleCenter);
    m_Crouching = false;
}

void PrTopDownCharController::PreventStandingInLowHeadroom() {
    if (!m_Crouching && HeadroomBlocked()) m_Crouching = true;
}

void PrTopDownCharController::UpdateAnimator(Vec3 move) {
    const float dt = StepTime();
    env_->SetFloat(kY, m_ForwardAmount, AnimatorAimingDampValue, dt);
    env_->SetFloat(kX, m_TurnAmount, AnimatorAimingDampValue, dt);
    // Sprinting sends a fixed 2, above the 1 that a full push gives when the special modifier is
    // 1, so the animator can tell the two apart.
    if (Sprinting)
        env_->SetFloat(kSpeed, 2, AnimatorRunDampValue, dt);
    else
        env_->SetFloat(kSpeed, math::Magnitude(move), AnimatorSprintDampValue, dt);
    env_->SetBool(kCrouch, m_Crouching);
    env_->SetBool(kOnGround, m_IsGrounded);
    // On the ground, movement comes either from Translate here or from root motion, and the flag
    // is set to match so the two do not add up. A roll without useRootMotion takes none of the
    // branches and keeps the root motion that CheckGroundStatus switched on.
    if (m_IsGrounded && math::Magnitude(move) > 0) {
        CharacterInventoryLink* inv = Inventory();
        if (inv && inv->GetAiming() && !Rolling) {
            transform().Translate(move * PlayerAimSpeed * dt, Space::Self);
            env_->SetApplyRootMotion(false);
        } else if (useRootMotion) {
            env_->SetApplyRootMotion(true);
        } else if (!Rolling) {
            const float factor = Sprinting ? PlayerSprintSpeed : (crouch ? PlayerCrouchSpeed : PlayerRunSpeed);
            // The speeds are units per second: a move of (0, 0, 1) at speed 5 with a step of 0.02
            // s goes 0.1 forward in the character's own frame.
            transform().Translate(move * factor * dt, Space::Self);
            env_->SetApplyRootMotion(false);
        }
        env_->SetAnimatorSpeed(m_AnimSpeedMultiplier);
    } else {
        // Standing or airborne, the animations play at normal speed, so m_AnimSpeedMultiplier
        // affects ground movement alone.
        env_->SetAnimatorSpeed(1);
    }
}

void PrTopDownCharController::OnAnimatorMove() {
    if (!env_) return;
    const float dt = world().time().deltaTime;
    // A frame time of zero would make the division below fail. In the air the velocity belongs to
    // the jump and gravity.
    if (!m_IsGrounded || dt <= 0) return;
    // Turns the distance the animation covered in a frame into a speed: 0.05 in 0.02 s with a
    // multiplier of 1 is 2.5. The vertical speed is kept from the body below, so gravity still
    // acts.
    const Vec3 d = env_->rootMotionDelta() * m_MoveSpeedMultiplier / dt;
    env_->SetVelocity({d.x, env_->velocity().y, d.z});
}

void PrTopDownCharController::SpawnRollVFX() {
    if (GameObject* vfx = RollVFX.get()) world().Instantiate(*vfx, transform().position(), math::Identity);
}

void PrTopDownCharController::rodar() {
    CharacterInventoryLink* inv = Inventory();
    if (Rolling || (inv && inv->GetUsingObject())) return;
    // Stamina must exceed the cost: with a cost of 20, having exactly 20 refuses the roll. Without
    // an inventory there is no stamina to spend and so no roll.
    if (!inv || !(inv->GetActualStamina() > RollStaminaUse)) return;
    Rolling = true;
    inv->StopActiveWeaponForEvade();
    inv->SetActualStamina(inv->GetActualStamina() - RollStaminaUse);
    if (env_) env_->SetTrigger(kRoll);
    SpawnRollVFX();
}

// Until this message arrives, Rolling keeps blocking further rolls, jumps, sprints and aimed
// turning, so an evade animation that never sends it leaves the character in that state.
void PrTopDownCharController::EndRoll() {
    Rolling = false;
    Jumping = false;
    b_CanRotate = true;
}

// Acts on the exact text "GameOver" and ignores other cases. Clearing m_CanMove makes FixedUpdate
// stop before it reads movement input, so a later EndRoll that allows turning again has no effect
// on the facing.
void PrTopDownCharController::StopMoving(std::string_view Case) {
    if (Case != "GameOver") return;
    m_CanMove = false;
    b_CanRotate = false;
    if (env_) env_->SetTrigger(kGameOver);
    if (CharacterInventoryLink* inv = Inventory()) inv->SetIsDead(true);
}

void PrTopDownCharController::OnTriggerEnter(Collider& other) { EnteredZone(other.gameObject()); }

void PrTopDownCharController::EnteredZone(GameObject& other) {
    if (!other.CompareTag(tags::EnvZone)) return;
    PrTopDownCamera* cam = CamScript.get();
    PrEnvironmentZone* zone = other.GetComponent<PrEnvironmentZone>();
    // Leaving a zone does nothing here, so the camera keeps this height until another zone is
    // entered.
    if (cam && zone) cam->TargetHeight = zone->CameraHeight;
}

}  // namespace rescate
