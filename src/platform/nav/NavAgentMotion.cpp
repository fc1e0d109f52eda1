#include "platform/nav/NavAgentMotion.h"

#include <algorithm>

#include "platform/nav/NavMesh.h"

namespace sf {

namespace {

/// The caller moved the agent this far (m) from where it left it: plan from there.
constexpr float kDisplacedDistance = 0.5f;
/// A destination that moves this far (m) re-plans without waiting for the interval.
constexpr float kJumpDistance = 1.0f;
/// A path whose first corner is this close (m) to the agent starts at its second corner.
constexpr float kOnPathDistance = 0.05f;

float horizontalDistance(const Vec3& a, const Vec3& b) {
  return glm::length(Vec3{a.x - b.x, 0.0f, a.z - b.z});
}

}  // namespace

void NavAgentMotion::setMesh(const NavMesh* mesh) {
  mesh_ = mesh;
  planned_ = false;
}

void NavAgentMotion::setDestination(const Vec3& destination) {
  if (hasDestination_ && glm::length(destination - destination_) < 1e-4f) return;
  destination_ = destination;
  hasDestination_ = true;
}

void NavAgentMotion::resetPath() {
  hasDestination_ = false;
  planned_ = false;
  hasPath_ = false;
  corners_.clear();
  lengthAfter_.clear();
  remaining_ = 0.0f;
}

void NavAgentMotion::plan(const Vec3& position) {
  planned_ = true;
  plannedFor_ = destination_;
  sincePlan_ = 0.0f;
  next_ = 0;
  // Room for the corners of a street's paths at the first plan, not corner by corner in play.
  constexpr size_t kCornersReserved = 32;
  if (corners_.capacity() < kCornersReserved) {
    corners_.reserve(kCornersReserved);
    lengthAfter_.reserve(kCornersReserved);
  }
  if (mesh_) {
    hasPath_ = mesh_->findPath(position, destination_, corners_);
  } else {
    corners_.assign({position, destination_});
    hasPath_ = true;
  }
  lengthAfter_.assign(corners_.size(), 0.0f);
  for (size_t i = corners_.size(); i-- > 1;) {
    lengthAfter_[i - 1] = lengthAfter_[i] + glm::length(corners_[i] - corners_[i - 1]);
  }
  // The first corner is the start snapped onto the mesh; walk to it only when the agent is
  // noticeably off it, so that it never cuts across the mesh border.
  if (corners_.size() > 1 && horizontalDistance(position, corners_[0]) < kOnPathDistance) next_ = 1;
}

float NavAgentMotion::remainingFrom(const Vec3& position) const {
  if (next_ >= corners_.size()) return 0.0f;
  return glm::length(corners_[next_] - position) + lengthAfter_[next_];
}

NavAgentMotion::Step NavAgentMotion::advance(const Vec3& position, float dt) {
  Step step{position, facing_, false};
  if (!enabled || !hasDestination_ || !(dt > 0.0f)) return step;

  sincePlan_ += dt;
  const bool destinationMoved = planned_ && glm::length(destination_ - plannedFor_) >= 1e-4f;
  const bool displaced = hasLast_ && glm::length(position - last_) > kDisplacedDistance;
  const bool walked = next_ >= corners_.size();
  if (!planned_ || displaced || (!mesh_ && destinationMoved) ||
      (destinationMoved && (sincePlan_ >= repathInterval || walked ||
                            glm::length(destination_ - plannedFor_) > kJumpDistance)) ||
      (!hasPath_ && sincePlan_ >= repathInterval)) {
    plan(position);
  }
  last_ = position;
  hasLast_ = true;
  if (!hasPath_) {
    remaining_ = 0.0f;
    return step;
  }

  remaining_ = remainingFrom(position);
  float travel = std::min(speed * dt, remaining_ - stoppingDistance);
  if (!(travel > 0.0f)) return step;

  Vec3 p = position;
  Vec3 direction{0.0f};
  while (travel > 0.0f && next_ < corners_.size()) {
    const Vec3 toCorner = corners_[next_] - p;
    const float length = glm::length(toCorner);
    if (length <= travel) {
      if (length > 1e-6f) direction = toCorner / length;
      p = corners_[next_++];
      travel -= length;
    } else {
      direction = toCorner / length;
      p += direction * travel;
      travel = 0.0f;
    }
  }
  const Vec3 flat = math::normalized(Vec3{direction.x, 0.0f, direction.z});
  if (flat != Vec3{0.0f}) facing_ = flat;
  remaining_ = remainingFrom(p);
  last_ = p;
  step.position = p;
  step.direction = facing_;
  step.moved = true;
  return step;
}

}  // namespace sf
