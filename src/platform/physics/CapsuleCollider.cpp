/*
 * Describes a capsule to the collider base, with setters that refresh a shape already in the
 * world.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace sf {

SF_DEFINE_COMPONENT(CapsuleCollider)

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
  t.summary("an upright capsule collider");
  t.property<float>("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius);
  t.property<float>("height", &CapsuleCollider::height, &CapsuleCollider::setHeight);
}

void CapsuleCollider::setRadius(float radius) {
  radius_ = radius;
  refresh();
}

void CapsuleCollider::setHeight(float height) {
  height_ = height;
  refresh();
}

void CapsuleCollider::describeShape(ColliderDef& def, const Vec3& scale) const {
  def.shape = ColliderShape::Capsule;
  const Vec3 s = glm::abs(scale);
  def.radius = std::abs(radius_) * std::max(s.x, s.z);
  // The radius must be known first, as it sets the lowest height: radius 0.5 and height 1.5 at
  // scale (2, 1, 1) give radius 1 and height 2.
  def.height = std::max(std::abs(height_) * s.y, 2.0f * def.radius);
}

}  // namespace sf
