#pragma once
// Locks the player's third-person input while its own object is shown. Placed on a
// cut-scene's cameras and on the panels that end or interrupt play, it keeps the player
// standing while a scripted opening or a dialogue plays, without a line of game code: the
// cut-scene's own steps show and hide those objects.
//
// Several locks may hold the same input (a cut-scene camera and an outcome panel): the input
// is released when the last of them is hidden.

#include "platform/core/TypeBuilder.h"

namespace sf {

class ThirdPersonInput;

class InputLock : public Behaviour {
  SF_COMPONENT(InputLock, Behaviour)
 public:
  static void describe(TypeBuilder<InputLock>& t);

  /// The input held still: the player's third-person input (or a derived input).
  Ref<ThirdPersonInput> input;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace sf
