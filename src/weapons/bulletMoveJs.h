#pragma once
// A scripted bullet: flies straight along its own forward direction, its step growing by
// `speedMulti` every frame while below `speedMax` (the last growth may pass it), and is
// removed `lifetime` seconds (scaled) after it starts. Steps are per frame, not per second,
// so the bullet covers more ground at a higher frame rate. Hitting something does not stop it.

#include "platform/core/TypeBuilder.h"

namespace sf {

class bulletMoveJs : public Behaviour {
  SF_COMPONENT(bulletMoveJs, Behaviour)
 public:
  static void describe(TypeBuilder<bulletMoveJs>& t);

  float lifetime = 10.0f;
  /// Units per frame.
  float speedMax = 10000.0f;
  float speed = 1000.0f;
  float speedMulti = 1000.0f;

  void onStart() override;
  void onUpdate() override;
};

}  // namespace sf
