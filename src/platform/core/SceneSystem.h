#pragma once
// A per-scene service of a platform module (physics world, navigation, animators) that
// the frame loop drives at fixed points. Each hook is called for every system of the
// scene in the order the systems were created.

namespace sf {

class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  /// In each physics step, after the components' physics-step handlers: animators that
  /// update with the physics steps.
  virtual void physicsAnimate(double /*dt*/) {}
  /// In each physics step: the simulation itself.
  virtual void physicsSimulate(double /*dt*/) {}
  /// In each physics step, after the simulation: trigger and collision callbacks.
  virtual void physicsContacts() {}
  /// After the frame's sequences: navigation agents, then animators that update per frame.
  virtual void frameAgents(double /*dt*/) {}
  virtual void frameAnimate(double /*dt*/) {}
};

/// A small process-wide counter giving each system or service type its own slot.
class TypeSlot {
 public:
  template <class T>
  static unsigned of() {
    static const unsigned slot = next()++;
    return slot;
  }

 private:
  static unsigned& next() {
    static unsigned n = 0;
    return n;
  }
};

}  // namespace sf
