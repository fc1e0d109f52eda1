#pragma once
// A box collider: `size` full edge lengths along the object's axes, scaled with the object.

#include "platform/physics/Collider.h"

namespace sf {

class BoxCollider : public Collider {
  SF_COMPONENT(BoxCollider, Collider)
 public:
  static void describe(TypeBuilder<BoxCollider>& t);

  Vec3 size() const { return size_; }
  void setSize(Vec3 size);

 protected:
  void describeShape(ColliderDef& def, const Vec3& scale) const override;

 private:
  Vec3 size_{1.0f};
};

}  // namespace sf
