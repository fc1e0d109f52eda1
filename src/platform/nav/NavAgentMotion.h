#pragma once
// The movement of a navigation agent, apart from any scene object: it follows the corners
// of a path over the navigation mesh toward its destination at a fixed speed. The component
// layer feeds it the object's position each frame and moves and turns the object by the
// result. Agents only follow the mesh: physics colliders do not block them.

#include <vector>

#include "platform/core/Math.h"

namespace sf {

class NavMesh;

class NavAgentMotion {
 public:
  /// Result of one advance.
  struct Step {
    Vec3 position{0.0f};  ///< where the agent is now, m
    /// Unit horizontal direction of travel: of this advance when `moved`, else of the last
    /// one (zero before the agent ever moved).
    Vec3 direction{0.0f};
    bool moved = false;
  };

  float speed = 3.5f;             ///< m/s along the path
  float stoppingDistance = 0.0f;  ///< m; stops once the remaining path is this short
  bool enabled = true;            ///< a disabled agent stands still and keeps its destination
  /// Least time (s) between re-plans while the destination keeps moving, e.g. when chasing;
  /// a destination that jumps more than a metre, or a path already walked, re-plans at once.
  float repathInterval = 0.1f;

  /// `mesh` is not owned and must outlive the agent; nullptr moves in straight lines.
  explicit NavAgentMotion(const NavMesh* mesh = nullptr) : mesh_(mesh) {}

  void setMesh(const NavMesh* mesh);
  const NavMesh* mesh() const { return mesh_; }

  /// Sets where to go. The path is planned again only when the destination has moved.
  void setDestination(const Vec3& destination);
  /// Forgets the destination and the path: the agent stands still.
  void resetPath();
  bool hasDestination() const { return hasDestination_; }
  const Vec3& destination() const { return destination_; }

  /// Moves from `position` (the object's current position) for `dt` seconds.
  Step advance(const Vec3& position, float dt);

  /// True when a path to the destination (or the nearest reachable point) is known.
  bool hasPath() const { return hasPath_; }
  /// Path length left after the last advance, m.
  float remainingDistance() const { return remaining_; }
  /// True when the agent has a path and has stopped at its stopping distance.
  bool arrived() const { return hasPath_ && remaining_ <= stoppingDistance + 1e-4f; }
  /// Corners of the current path, the first being where it started.
  const std::vector<Vec3>& corners() const { return corners_; }

 private:
  void plan(const Vec3& position);
  float remainingFrom(const Vec3& position) const;

  const NavMesh* mesh_ = nullptr;
  Vec3 destination_{0.0f};
  Vec3 plannedFor_{0.0f};  ///< the destination the current path was planned for
  bool hasDestination_ = false;
  bool planned_ = false;
  bool hasPath_ = false;
  std::vector<Vec3> corners_;
  std::vector<float> lengthAfter_;  ///< path length from corner i to the end
  size_t next_ = 0;                 ///< the corner being walked to
  float sincePlan_ = 0.0f;
  float remaining_ = 0.0f;
  Vec3 last_{0.0f};  ///< position handed back by the last advance
  bool hasLast_ = false;
  Vec3 facing_{0.0f};
};

}  // namespace sf
