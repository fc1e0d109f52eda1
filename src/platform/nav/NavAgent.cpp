/*
 * Ties a NavAgentMotion to a scene object: each advance feeds it the current settings and
 * position, then writes the resulting position, heading and velocity back.
 */
#include "platform/nav/NavAgent.h"

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavigationSystem.h"

namespace sf {

SF_DEFINE_COMPONENT(NavAgent)

void NavAgent::describe(TypeBuilder<NavAgent>& t) {
  t.summary("walks its object over the navigation mesh toward a destination");
  t.field("speed", &NavAgent::speed_);
  t.field("stoppingDistance", &NavAgent::stoppingDistance_);
}

void NavAgent::bindMesh() {
  // Setting a mesh discards the current plan, so binding just once keeps advance from forcing a
  // new path every frame.
  if (meshBound_) return;
  meshBound_ = true;
  motion_.setMesh(scene().system<NavigationSystem>().mesh());
}

void NavAgent::setDestination(const Vec3& destination) {
  bindMesh();
  motion_.setDestination(destination);
}

void NavAgent::advance(float dt) {
  bindMesh();
  motion_.speed = speed_;
  motion_.stoppingDistance = stoppingDistance_;
  motion_.enabled = !stopped_;
  SceneObject& o = sceneObject();
  const Vec3 from = o.position();
  const NavAgentMotion::Step step = motion_.advance(from, dt);
  if (!step.moved) {
    velocity_ = Vec3{0.0f};
    return;
  }
  o.setPosition(step.position);
  if (step.direction != Vec3{0.0f}) o.setRotation(math::lookRotation(step.direction));
  // The motion reports a move only for a positive dt, so this division never sees zero.
  velocity_ = (step.position - from) / dt;
}

void NavAgent::onWake() { scene().system<NavigationSystem>().addAgent(*this); }

void NavAgent::onDisable() { velocity_ = Vec3{0.0f}; }

}  // namespace sf
