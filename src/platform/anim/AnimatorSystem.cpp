/*
 * Advances the registered animators in two passes, physics and frame, that share one loop and pick
 * animators by update mode. Handles of destroyed animators stay listed until a pass meets one and
 * sweeps them out.
 */
#include "platform/anim/AnimatorSystem.h"

#include "platform/anim/Animator.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace sf {

void AnimatorSystem::add(Animator& animator) { animators_.emplace_back(&animator); }

// Dead handles can linger between passes, so the list's size may overcount.
int AnimatorSystem::count() const {
  int n = 0;
  for (const auto& a : animators_) n += a.alive() ? 1 : 0;
  return n;
}

void AnimatorSystem::physicsAnimate(double dt) { advanceAll(AnimatorUpdateMode::Physics, dt); }

void AnimatorSystem::frameAnimate(double dt) { advanceAll(AnimatorUpdateMode::Normal, dt); }

void AnimatorSystem::advanceAll(AnimatorUpdateMode mode, double dt) {
  bool dead = false;
  // Animators that wake during the pass (spawned by an event) first advance in the next one.
  const size_t n = animators_.size();
  // Indexed because an add() during advance() can reallocate the vector and would invalidate
  // iterators.
  for (size_t i = 0; i < n; ++i) {
    Animator* a = animators_[i].get();
    if (!a) {
      dead = true;
      continue;
    }
    if (a->updateMode != mode || !a->isActiveAndEnabled()) continue;
    scene_.runtime().guard(a, [a, dt] { a->advance(dt); });
  }
  if (dead) std::erase_if(animators_, [](const Ref<Animator>& a) { return !a.alive(); });
}

}  // namespace sf
