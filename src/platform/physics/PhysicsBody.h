#pragma once
// The moving part of a scene object: a rigid body simulated in the scene's physics world.
// Colliders on its object and on the objects below it move with it.
//
// The body exists while its object is active: it is made when the object wakes (at the
// object's world pose), taken out when the object is hidden (its velocity is kept for when
// it is shown again) and removed from the world at once when destruction is requested.
// Each physics step, a dynamic body's pose is written to its object's transform; moving
// the object from outside (a scenario `move`, game code) teleports the body there before
// the next step. A kinematic body follows its object's transform and pushes dynamic bodies.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/TypeBuilder.h"
#include "platform/physics/PhysicsTypes.h"

namespace sf {

class Collider;
class PhysicsSystem;

/// One entry of the authored `freeze` list: an axis, or `all` for every axis.
enum class FreezeAxis { positionX, positionY, positionZ, rotationX, rotationY, rotationZ, all };
std::vector<std::string> choiceNames(FreezeAxis);

class PhysicsBody : public Component {
  SF_COMPONENT(PhysicsBody, Component)
 public:
  static void describe(TypeBuilder<PhysicsBody>& t);

  PhysicsBody() = default;

  /// Linear velocity, m/s, world axes. Before the body exists this is the velocity it
  /// starts with. Ignored for kinematic and immovable bodies; frozen axes stay 0.
  Vec3 velocity() const;
  void setVelocity(Vec3 velocity);
  /// Angular velocity, rad/s about a world axis.
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 angularVelocity);

  /// A force in newtons at the centre of mass, applied during the next physics step only
  /// (call it every step for a continuous push). Nothing happens before the body exists.
  void addForce(const Vec3& force);
  /// An instant change of velocity, m/s, whatever the mass.
  void addVelocityChange(const Vec3& deltaVelocity);

  /// Mass in kg; 0 makes the body immovable.
  float mass() const { return mass_; }
  void setMass(float mass);
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool useGravity);
  /// The body passes through `collider` from now on (see PhysicsWorld::ignoreCollisions).
  void ignoreCollisionsWith(const Collider& collider);
  /// Swept collision, for fast small bodies such as bullets: a step's motion is swept
  /// against the world and stopped at the first hit instead of passing through.
  bool continuous() const { return continuous_; }
  void setContinuous(bool continuous);

  /// Frozen axes as Freeze bits (PhysicsTypes.h).
  uint32_t freeze() const { return freeze_; }
  void setFreeze(uint32_t bits);
  void freezeAll() { setFreeze(Freeze::All); }
  /// The authored form of the freeze bits: `all` when every axis is frozen, else each
  /// frozen axis in order.
  std::vector<FreezeAxis> freezeAxes() const;
  void setFreezeAxes(std::vector<FreezeAxis> axes);

  /// True when the body has come to rest and the simulation skips it until touched.
  bool isSleeping() const;
  /// Dynamic: moved by the simulation (not kinematic, mass above 0).
  bool isDynamic() const { return !kinematic_ && mass_ > 0.0f; }
  /// The body in the physics world (null while its object is inactive).
  BodyId bodyId() const { return id_; }

  void onWake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroyRequested() override;
  void onDestroy() override;

 private:
  friend class PhysicsSystem;
  friend class Collider;

  PhysicsSystem* system() const;
  /// Makes the body if it does not exist and the component may have one; returns its id.
  BodyId ensureBody();
  /// Takes the body out of the world, keeping its velocity for a later `ensureBody`.
  void releaseBody();

  BodyId id_{};
  float mass_ = 1.0f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  bool continuous_ = false;
  Vec3 velocity_{0.0f};
  Vec3 angularVelocity_{0.0f};
  uint32_t freeze_ = Freeze::None;
  // The object's world pose as last written by (or pushed to) the simulation; a different
  // pose at the next step means the object was moved from outside.
  Vec3 syncedPosition_{0.0f};
  Quat syncedRotation_ = math::kIdentity;
};

}  // namespace sf
