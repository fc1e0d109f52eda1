#pragma once
// A navigation agent: walks its object over the scene's navigation mesh toward a
// destination at `speed`, stopping `stoppingDistance` short of it.
//
// Each frame, in scaled time, after the frame's sequences, an enabled agent on an active
// object moves its object's transform along the path and turns it toward its direction of
// travel (about the vertical axis only; pitch and roll are dropped). A destination off the
// mesh leads to the nearest reachable point on it; in a scene without a navigation mesh the
// agent walks straight toward its destination. A disabled agent stands still and keeps its
// destination.
//
// Agents move the transform: physics colliders do not block them. A PhysicsBody on the
// agent's object should be kinematic, so that it follows the agent and pushes others; a
// dynamic one is teleported to where the agent put the object at every physics step, and
// between agent moves gravity and contacts pull it away, which looks like jitter.

#include "platform/core/Component.h"
#include "platform/core/TypeBuilder.h"
#include "platform/nav/NavAgentMotion.h"

namespace sf {

class NavigationSystem;

class NavAgent : public Behaviour {
  SF_COMPONENT(NavAgent, Behaviour)
 public:
  static void describe(TypeBuilder<NavAgent>& t);

  /// Walking speed, m/s.
  float speed() const { return speed_; }
  void setSpeed(float speed) { speed_ = speed; }
  /// The agent stops once its remaining path is this short, m.
  float stoppingDistance() const { return stoppingDistance_; }
  void setStoppingDistance(float distance) { stoppingDistance_ = distance; }

  /// Where to go, world position. The path is planned again only when it has moved.
  void setDestination(const Vec3& destination);
  /// The destination last set (as given, before it is brought onto the mesh).
  const Vec3& destination() const { return motion_.destination(); }
  bool hasDestination() const { return motion_.hasDestination(); }
  /// True when a path to the destination (or the nearest reachable point) is known.
  bool hasPath() const { return motion_.hasPath(); }
  /// Path length left, m (0 before the first move toward a new destination).
  float remainingDistance() const { return motion_.remainingDistance(); }
  /// Stopped: the agent keeps its path but does not move along it.
  bool isStopped() const { return stopped_; }
  void setStopped(bool stopped) { stopped_ = stopped; }
  /// Forgets the destination and the path: the agent stands still.
  void resetPath() { motion_.resetPath(); }
  /// Velocity of the last frame's move, m/s (zero when it did not move).
  Vec3 velocity() const { return velocity_; }

  void onWake() override;
  void onDisable() override;

 private:
  friend class NavigationSystem;
  /// Uses the scene's mesh once it exists (building it if it must be built).
  void bindMesh();
  void advance(float dt);

  float speed_ = 3.5f;
  float stoppingDistance_ = 0.0f;
  bool stopped_ = false;
  bool meshBound_ = false;
  Vec3 velocity_{0.0f};
  NavAgentMotion motion_;
};

}  // namespace sf
