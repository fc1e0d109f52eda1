/*
 * Shorthand for building animation data in tests, from events up to a whole controller. Events go
 * into clips, clips into states, and states with transitions into the layers of a controller,
 * which goes to `share` last. Clips and controllers come back as shared pointers to const, so they
 * cannot be edited through the result.
 */
#pragma once
// Small builders for clips and controllers, so a test states only what it is about.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/Clip.h"

namespace sf::test {

inline std::shared_ptr<const Clip> clip(std::string name, double length, bool loop,
                                        std::vector<ClipEvent> events = {}) {
  return std::make_shared<const Clip>(Clip{std::move(name), length, loop, std::move(events)});
}

// The argument stays empty; build a ClipEvent directly to pass one.
inline ClipEvent event(double time, std::string call) {
  return ClipEvent{time, std::move(call), {}};
}

// The tag comes last here but second in AnimatorState.
inline AnimatorState state(std::string name, std::shared_ptr<const Clip> c = nullptr,
                           std::string then = {}, std::string tag = {}) {
  return AnimatorState{std::move(name), std::move(tag), std::move(c), std::move(then)};
}

inline AnimatorTransition onTrigger(std::string from, std::string to, std::string trigger) {
  return AnimatorTransition{std::move(from), std::move(to), std::move(trigger), {}};
}

inline AnimatorTransition when(std::string from, std::string to,
                               std::vector<AnimatorCondition> conditions) {
  return AnimatorTransition{std::move(from), std::move(to), {}, std::move(conditions)};
}

inline std::shared_ptr<const AnimatorController> share(AnimatorController c) {
  return std::make_shared<const AnimatorController>(std::move(c));
}

}  // namespace sf::test
