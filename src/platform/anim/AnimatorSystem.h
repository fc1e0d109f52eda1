#pragma once
// The scene's animators, advanced at the frame loop's two animation points: those that update
// with physics in each physics step (by the fixed step), the others once per frame (by the
// scaled frame time, after the frame's sequences). Only enabled animators on active objects
// advance. Get it with `scene.system<AnimatorSystem>()`; animators add themselves when they
// wake.

#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneSystem.h"

namespace sf {

class Animator;
class Scene;
enum class AnimatorUpdateMode;

class AnimatorSystem : public SceneSystem {
 public:
  explicit AnimatorSystem(Scene& scene) : scene_(scene) {}

  /// Adds an animator (once); it is dropped when it is destroyed.
  void add(Animator& animator);
  /// Animators known and alive, for tests.
  int count() const;

  void physicsAnimate(double dt) override;
  void frameAnimate(double dt) override;

 private:
  void advanceAll(AnimatorUpdateMode mode, double dt);

  Scene& scene_;
  // Handles, not pointers: a destroyed animator resolves to null and is dropped.
  std::vector<Ref<Animator>> animators_;
};

}  // namespace sf
