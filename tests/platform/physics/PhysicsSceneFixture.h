/*
 * Components and small helpers here let a test build a physics scene in a few lines and then read
 * which contacts took place. A log component on an object turns its trigger and collision
 * callbacks into text lines in one journal shared by the whole process. The scene fixture empties
 * that journal when it is made, so a test sees its own lines, and two fixtures alive at once would
 * share them.
 */
#pragma once
// Scenes with physics components built in code and run through the frame loop. The frame
// rate is fixed at 50, so every frame after frame 0 runs exactly one physics step.

#include <string>
#include <vector>

#include "platform/core/CoreFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SphereCollider.h"

namespace sf::test {

/// Every contact callback its object hears, as "<object> <what> <other object>".
class ContactLog : public Behaviour {
  SF_COMPONENT(ContactLog, Behaviour)
 public:
  static std::vector<std::string>& journal() {
    // A function-local static in a class defined inline is one object for the whole program, even
    // when several test files include this header.
    static std::vector<std::string> lines;
    return lines;
  }
  Collision lastCollision;

  void onTriggerEnter(Collider& other) override { note("enter", other.sceneObject()); }
  void onTriggerStay(Collider& other) override { note("stay", other.sceneObject()); }
  void onTriggerExit(Collider& other) override { note("exit", other.sceneObject()); }
  void onCollisionEnter(const Collision& c) override {
    // A copy is kept so that a test can look at the contact after the callback has returned.
    lastCollision = c;
    note("hit", *c.sceneObject);
  }
  void onCollisionExit(const Collision& c) override { note("part", *c.sceneObject); }

 private:
  void note(const char* what, const SceneObject& other) {
    // An object called Zone that is entered by Walker writes "Zone enter Walker".
    journal().push_back(sceneObject().name() + " " + what + " " + other.name());
  }
};
// `inline` lets this definition sit in a header that several test files include.
inline SF_DEFINE_COMPONENT(ContactLog)

    struct PhysicsScene : CoreFixture {
  PhysicsScene() {
    rt.fixFrameRate(50);
    ContactLog::journal().clear();
  }
  Scene& startWith(std::function<void(Scene&)> build) {
    addScene("s", std::move(build));
    return start("s");
  }
  Scene& scene() { return *rt.scene(); }
  // Needs a started scene, since it goes through the runtime's current one.
  PhysicsSystem& physics() { return scene().system<PhysicsSystem>(); }
  std::vector<std::string>& journal() { return ContactLog::journal(); }
  /// Journal lines starting with `prefix`.
  std::vector<std::string> heard(const std::string& prefix) const {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match just at the start of the line, so "Zone enter"
    // finds "Zone enter Walker" but not a line where Zone is the other object.
    for (const auto& line : ContactLog::journal())
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
};

inline SceneObject& placed(Scene& s, const std::string& name, const Vec3& position,
                           SceneObject* parent = nullptr) {
  SceneObject& o = s.createObject(name, parent);
  o.setLocalPosition(position);
  return o;
}

inline BoxCollider& box(SceneObject& o, const Vec3& size, bool trigger = false) {
  auto& c = o.addComponent<BoxCollider>();
  c.setSize(size);
  c.setTrigger(trigger);
  return c;
}

inline SphereCollider& sphere(SceneObject& o, float radius, bool trigger = false) {
  auto& c = o.addComponent<SphereCollider>();
  c.setRadius(radius);
  c.setTrigger(trigger);
  return c;
}

inline PhysicsBody& body(SceneObject& o, bool kinematic = false) {
  auto& b = o.addComponent<PhysicsBody>();
  b.setKinematic(kinematic);
  return b;
}

}  // namespace sf::test
