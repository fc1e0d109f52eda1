/*
 * Holds a rigid body's settings on the component and mirrors them into a world body whenever one
 * exists. Setters store their value first and forward it only while id_ is set, so settings made
 * earlier wait until ensureBody copies them into a BodyDef. Waking and enabling create the body;
 * disabling and destruction release it, saving its velocities so that a later ensureBody can
 * restore them. Creating or removing a body also reattaches the colliders below, because the body
 * they belong to may have changed.
 */
#include "platform/physics/PhysicsBody.h"

#include "platform/physics/Collider.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsSystem.h"

namespace sf {

namespace {

// Follows the FreezeAxis order, so an enumerator from positionX to rotationZ indexes its own bit.
// `all` has the value 6, past the end, and must be handled before indexing.
constexpr uint32_t kAxisBits[] = {Freeze::PositionX, Freeze::PositionY, Freeze::PositionZ,
                                  Freeze::RotationX, Freeze::RotationY, Freeze::RotationZ};

}  // namespace

std::vector<std::string> choiceNames(FreezeAxis) {
  return {"positionX", "positionY", "positionZ", "rotationX", "rotationY", "rotationZ", "all"};
}

SF_DEFINE_COMPONENT(PhysicsBody)

void PhysicsBody::describe(TypeBuilder<PhysicsBody>& t) {
  t.summary("a rigid body; colliders on its object and below move with it");
  t.property<float>("mass", &PhysicsBody::mass, &PhysicsBody::setMass);
  t.property<bool>("kinematic", &PhysicsBody::isKinematic, &PhysicsBody::setKinematic);
  t.property<bool>("useGravity", &PhysicsBody::useGravity, &PhysicsBody::setUseGravity);
  t.property<bool>("continuous", &PhysicsBody::continuous, &PhysicsBody::setContinuous);
  t.property<Vec3>("velocity", &PhysicsBody::velocity, &PhysicsBody::setVelocity);
  t.property<std::vector<FreezeAxis>>("freeze", &PhysicsBody::freezeAxes,
                                      &PhysicsBody::setFreezeAxes);
}

// Doubles as the existence test: without an id it returns null, so callers skip the world instead
// of passing it an empty id.
PhysicsSystem* PhysicsBody::system() const {
  return id_ ? scene().findSystem<PhysicsSystem>() : nullptr;
}

Vec3 PhysicsBody::velocity() const {
  // While the body exists the simulation owns the velocity, and velocity_ may be out of date until
  // releaseBody refreshes it.
  if (PhysicsSystem* s = system()) return s->world().velocity(id_);
  return velocity_;
}

void PhysicsBody::setVelocity(Vec3 velocity) {
  velocity_ = velocity;
  if (PhysicsSystem* s = system()) s->world().setVelocity(id_, velocity);
}

Vec3 PhysicsBody::angularVelocity() const {
  if (PhysicsSystem* s = system()) return s->world().angularVelocity(id_);
  return angularVelocity_;
}

void PhysicsBody::setAngularVelocity(Vec3 angularVelocity) {
  angularVelocity_ = angularVelocity;
  if (PhysicsSystem* s = system()) s->world().setAngularVelocity(id_, angularVelocity);
}

void PhysicsBody::addForce(const Vec3& force) {
  if (PhysicsSystem* s = system()) s->world().addForce(id_, force);
}

void PhysicsBody::addVelocityChange(const Vec3& deltaVelocity) {
  if (PhysicsSystem* s = system()) s->world().addVelocityChange(id_, deltaVelocity);
}

void PhysicsBody::setMass(float mass) {
  // A negative mass is clamped, so -2 is stored as 0 and makes the body immovable.
  mass_ = mass < 0.0f ? 0.0f : mass;
  if (PhysicsSystem* s = system()) s->world().setMass(id_, mass_);
}

void PhysicsBody::setKinematic(bool kinematic) {
  kinematic_ = kinematic;
  if (PhysicsSystem* s = system()) s->world().setKinematic(id_, kinematic);
}

// The component keeps no record of this, so a call without a body has no effect and ensureBody
// does not replay it.
void PhysicsBody::ignoreCollisionsWith(const Collider& collider) {
  if (PhysicsSystem* s = system()) s->world().ignoreCollisions(id_, collider.colliderId());
}

void PhysicsBody::setContinuous(bool continuous) {
  continuous_ = continuous;
  if (PhysicsSystem* s = system()) s->world().setContinuous(id_, continuous);
}

void PhysicsBody::setUseGravity(bool useGravity) {
  useGravity_ = useGravity;
  if (PhysicsSystem* s = system()) s->world().setUseGravity(id_, useGravity);
}

void PhysicsBody::setFreeze(uint32_t bits) {
  // Dropping unknown bits keeps the equality test against Freeze::All in freezeAxes exact.
  freeze_ = bits & Freeze::All;
  if (PhysicsSystem* s = system()) s->world().setFreeze(id_, freeze_);
}

std::vector<FreezeAxis> PhysicsBody::freezeAxes() const {
  // The full set collapses to the single entry `all`. A partial set is listed in table order:
  // PositionX with RotationY gives positionX, rotationY.
  if (freeze_ == Freeze::All) return {FreezeAxis::all};
  std::vector<FreezeAxis> axes;
  for (int i = 0; i < 6; ++i)
    if (freeze_ & kAxisBits[i]) axes.push_back(static_cast<FreezeAxis>(i));
  return axes;
}

void PhysicsBody::setFreezeAxes(std::vector<FreezeAxis> axes) {
  // An empty list therefore unfreezes everything. Bits are combined with OR, so duplicates, or an
  // axis listed beside `all`, change nothing.
  uint32_t bits = Freeze::None;
  for (FreezeAxis a : axes)
    bits |= a == FreezeAxis::all ? Freeze::All : kAxisBits[static_cast<int>(a)];
  setFreeze(bits);
}

bool PhysicsBody::isSleeping() const {
  PhysicsSystem* s = system();
  return s && s->world().isSleeping(id_);
}

BodyId PhysicsBody::ensureBody() {
  // An existing id makes repeated calls harmless, which lets both onWake and onEnable call this. A
  // destroying or inactive object gets no new body, and the empty id is returned.
  if (id_ || destroying() || !sceneObject().activeInHierarchy()) return id_;
  PhysicsSystem& s = scene().system<PhysicsSystem>();
  BodyDef def;
  def.mass = mass_;
  def.kinematic = kinematic_;
  def.useGravity = useGravity_;
  def.continuous = continuous_;
  def.position = sceneObject().position();
  def.rotation = sceneObject().rotation();
  def.velocity = velocity_;
  def.angularVelocity = angularVelocity_;
  def.freeze = freeze_;
  id_ = s.world().createBody(def);
  // Recording the creation pose keeps the first syncBodies from mistaking it for a move from
  // outside.
  syncedPosition_ = def.position;
  syncedRotation_ = def.rotation;
  // Registration lets the system push outside moves in and write simulated poses back. A body that
  // was hidden and shown again may still be listed; addBody ignores the repeat.
  s.addBody(*this);
  // Colliders already in the world below this object were static or on a body further up.
  s.reattachColliders(sceneObject());
  return id_;
}

void PhysicsBody::releaseBody() {
  PhysicsSystem* s = system();
  if (!s) return;
  // Velocities must be read before destroyBody, while the id still names a body. Clearing id_
  // afterwards turns a second release into a no-op.
  velocity_ = s->world().velocity(id_);
  angularVelocity_ = s->world().angularVelocity(id_);
  s->world().destroyBody(id_);
  id_ = {};
}

void PhysicsBody::onWake() { ensureBody(); }
void PhysicsBody::onEnable() { ensureBody(); }

// Hidden: the colliders below are leaving the world too; they attach again when shown.
void PhysicsBody::onDisable() { releaseBody(); }

void PhysicsBody::onDestroyRequested() {
  // Read before releaseBody clears the id; without it the colliders would never be reattached.
  const bool had = static_cast<bool>(id_);
  releaseBody();
  // Colliders that stay (only the body goes) become static geometry or join a body above.
  if (had) scene().system<PhysicsSystem>().reattachColliders(sceneObject());
}

// Does nothing if onDestroyRequested has already released the body.
void PhysicsBody::onDestroy() { releaseBody(); }

}  // namespace sf
