#pragma once
// A sphere collider; its radius grows with the largest of the object's scale factors.

#include "platform/physics/Collider.h"

namespace sf {

class SphereCollider : public Collider {
  SF_COMPONENT(SphereCollider, Collider)
 public:
  static void describe(TypeBuilder<SphereCollider>& t);

  float radius() const { return radius_; }
  void setRadius(float radius);

 protected:
  void describeShape(ColliderDef& def, const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace sf
