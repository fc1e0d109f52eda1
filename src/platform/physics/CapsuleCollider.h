#pragma once
// An upright capsule collider along the object's y axis: `height` is its total height, caps
// included (scaled by the object's y scale), `radius` scales with the larger of the x and z
// scale factors. A height below twice the radius gives a sphere.

#include "platform/physics/Collider.h"

namespace sf {

class CapsuleCollider : public Collider {
  SF_COMPONENT(CapsuleCollider, Collider)
 public:
  static void describe(TypeBuilder<CapsuleCollider>& t);

  float radius() const { return radius_; }
  void setRadius(float radius);
  float height() const { return height_; }
  void setHeight(float height);

 protected:
  void describeShape(ColliderDef& def, const Vec3& scale) const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
};

}  // namespace sf
