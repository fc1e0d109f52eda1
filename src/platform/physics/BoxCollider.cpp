/*
 * Describes a box to the collider base, which calls describeShape whenever it composes a
 * definition. Mirroring scales keep edges positive: size (2, 1, 1) at scale (-1, 1, 3) gives (2,
 * 1, 3).
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

namespace sf {

SF_DEFINE_COMPONENT(BoxCollider)

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
  t.summary("a box collider");
  t.property<Vec3>("size", &BoxCollider::size, &BoxCollider::setSize);
}

void BoxCollider::setSize(Vec3 size) {
  size_ = size;
  refresh();
}

void BoxCollider::describeShape(ColliderDef& def, const Vec3& scale) const {
  def.shape = ColliderShape::Box;
  def.size = glm::abs(size_ * scale);
}

}  // namespace sf
