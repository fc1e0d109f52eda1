#pragma once
// A camera: where the game looks from. Headless it only holds its settings; the follow camera
// and aiming read them and the object's transform.

#include "platform/core/TypeBuilder.h"

namespace sf {

class Camera : public Behaviour {
  SF_COMPONENT(Camera, Behaviour)
 public:
  static void describe(TypeBuilder<Camera>& t);

  /// Vertical field of view, degrees.
  float fieldOfView = 60.0f;
  /// Far clipping distance, world units (authored as `far`).
  float farClip = 1000.0f;

  /// The main camera: the first enabled Camera on an active object tagged "MainCamera" (tag
  /// index order, then component order), or null.
  static Camera* main(Scene& scene);
};

}  // namespace sf
