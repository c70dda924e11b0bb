#pragma once

namespace rescate {

// How a force is applied: Force and Acceleration act over the coming fixed step (Acceleration
// ignores the mass); Impulse and VelocityChange change the velocity at once (VelocityChange
// ignores the mass).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Rigidbody constraint bits (world axes).
enum RigidbodyConstraints : int {
    kFreezeNone = 0,
    kFreezePositionX = 1 << 1,
    kFreezePositionY = 1 << 2,
    kFreezePositionZ = 1 << 3,
    kFreezeRotationX = 1 << 4,
    kFreezeRotationY = 1 << 5,
    kFreezeRotationZ = 1 << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

}  // namespace rescate
