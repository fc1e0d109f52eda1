#pragma once
// A follower that walks after the player for as long as it exists: every frame it turns to
// face him and sets its agent's destination to his position. It never fights or dies.

#include "platform/core/TypeBuilder.h"

namespace sf {

class NavAgent;

class Mainmafia : public Behaviour {
  SF_COMPONENT(Mainmafia, Behaviour)
 public:
  static void describe(TypeBuilder<Mainmafia>& t);

  // Authored.
  Ref<SceneObject> player;
  /// Kept for the scene data; the behaviour does not depend on it.
  bool follow = true;

  // Set by the code.
  Ref<NavAgent> nav;

  void onStart() override;
  void onUpdate() override;
};

}  // namespace sf
