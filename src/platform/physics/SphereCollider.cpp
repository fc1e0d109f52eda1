/*
 * Keeps an unscaled radius and turns it into a sphere description sized by the scale passed in.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace sf {

SF_DEFINE_COMPONENT(SphereCollider)

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
  t.summary("a sphere collider");
  t.property<float>("radius", &SphereCollider::radius, &SphereCollider::setRadius);
}

void SphereCollider::setRadius(float radius) {
  radius_ = radius;
  refresh();
}

void SphereCollider::describeShape(ColliderDef& def, const Vec3& scale) const {
  def.shape = ColliderShape::Sphere;
  const Vec3 s = glm::abs(scale);
  // Signs are dropped, so mirroring never yields a negative radius: 0.5 at scale (1, -3, 2) gives
  // 1.5.
  def.radius = std::abs(radius_) * std::max({s.x, s.y, s.z});
}

}  // namespace sf
