// Bodies and casts of scene objects, through the frame loop.

#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsSceneFixture.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsModule.h"

namespace sf::test {
namespace {

/// Pushes its body once, in its first physics step.
class OneShotPush : public Behaviour {
  SF_COMPONENT(OneShotPush, Behaviour)
 public:
  Vec3 force{0.0f};
  // Counts physics steps, not frames; only the step that finds it at zero pushes.
  int steps = 0;
  void onPhysicsStep() override {
    // The post-increment makes the test true once, so later steps add nothing. The body must sit
    // on the same object, since the pointer is used unchecked.
    if (steps++ == 0) getComponent<PhysicsBody>()->addForce(force);
  }
};
SF_DEFINE_COMPONENT(OneShotPush)

TEST(PhysicsSceneBodies, ForceActsForOneStepOnly) {
  PhysicsScene f;
  Scene& s = f.startWith([](Scene& s) {
    SceneObject& o = placed(s, "Crate", {0, 5, 0});
    PhysicsBody& b = body(o);
    b.setMass(2);
    b.setUseGravity(false);
    box(o, {1, 1, 1});
    o.addComponent<OneShotPush>().force = {10, 0, 0};
  });
  PhysicsBody& b = *s.find("Crate")->getComponent<PhysicsBody>();
  f.frames(2);  // one step: 10 N on 2 kg for 0.02 s
  EXPECT_NEAR(b.velocity().x, 0.1f, 1e-4f);
  // Had the force stayed on the body, each further step would add another 0.1 m/s; the unchanged
  // speed shows it is dropped after the step that used it.
  f.frames(5);
  EXPECT_NEAR(b.velocity().x, 0.1f, 1e-4f);
  // Frame 0 runs no step, so 2 + 5 frames make 6 steps. The pushing step already moves the crate
  // at its new speed, which gives 0.1 * 0.02 * 6 = 0.012 m.
  EXPECT_NEAR(s.find("Crate")->position().x, 0.1f * 0.02f * 6, 1e-4f);
}

// The authored `freeze` list, set by name as a scene file would.
TEST(PhysicsSceneBodies, FrozenAxesHoldUnderGravityAndVelocity) {
  // The three flags say which motion must still be seen; an axis missing from the list has to stay
  // free.
  struct Case {
    std::vector<std::string> freeze;
    bool xMoves, yMoves, turns;
  };
  const std::vector<Case> cases = {
      {{}, true, true, true},
      {{"positionY"}, true, false, true},
      {{"positionX", "rotationX", "rotationY", "rotationZ"}, false, true, false},
      {{"all"}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.freeze));
    PhysicsScene f;
    Scene& s = f.startWith([&c](Scene& s) {
      SceneObject& o = placed(s, "Crate", {0, 5, 0});
      PhysicsBody& b = body(o);
      FieldList list;
      for (const auto& axis : c.freeze) list.push_back(FieldValue{axis});
      // Goes through the registered field rather than setFreeze, so the axis names are parsed too.
      // A failed ASSERT leaves only this lambda, not the test.
      ASSERT_TRUE(b.type().findField("freeze")->set(b, FieldValue{list}));
      b.setVelocity({2, 0, 0});
      b.setAngularVelocity({0, 3, 0});
      box(o, {1, 1, 1});
    });
    // Ten steps, 0.2 s: a free crate moves 2 * 0.2 = 0.4 m along x, falls about 0.2 m and turns
    // 0.6 rad, about 34 degrees. These clear the thresholds of 0.1 m and 5 degrees below, while a
    // frozen axis stays under them.
    f.frames(11);
    const SceneObject& o = *s.find("Crate");
    EXPECT_EQ(std::abs(o.position().x) > 0.1f, c.xMoves);
    EXPECT_EQ(std::abs(o.position().y - 5) > 0.1f, c.yMoves);
    EXPECT_EQ(math::angle(o.rotation(), math::kIdentity) > 5.0f, c.turns);
  }
}

TEST(PhysicsSceneBodies, FreezeFieldReadsBackInItsAuthoredForm) {
  // The body belongs to no object or world here, so the flags must convert to names without
  // either.
  PhysicsBody b;
  b.setFreeze(Freeze::PositionY | Freeze::RotationZ);
  EXPECT_EQ(b.freezeAxes(),
            (std::vector<FreezeAxis>{FreezeAxis::positionY, FreezeAxis::rotationZ}));
  // With every axis frozen the list collapses to the single name `all` instead of naming six axes.
  b.freezeAll();
  EXPECT_EQ(b.freezeAxes(), (std::vector<FreezeAxis>{FreezeAxis::all}));
}

TEST(PhysicsSceneBodies, MovingADynamicBodysObjectTeleportsIt) {
  PhysicsScene f;
  Scene& s = f.startWith([](Scene& s) {
    SceneObject& o = placed(s, "Crate", {0, 5, 0});
    PhysicsBody& b = body(o);
    b.setUseGravity(false);
    b.setVelocity({1, 0, 0});
    box(o, {1, 1, 1});
  });
  SceneObject& o = *s.find("Crate");
  f.frames(3);
  // Three frames are two steps: 1 m/s * 0.02 s * 2 = 0.04 m.
  EXPECT_NEAR(o.position().x, 0.04f, 1e-4f);
  o.setPosition({10, 2, 0});
  f.frames(1);
  // The new pose reaches the body before the step and the velocity survives it: 10 + 1 * 0.02 =
  // 10.02. Were the object's move ignored, x would read 0.06.
  EXPECT_NEAR(o.position().x, 10.02f, 1e-4f);
  EXPECT_NEAR(o.position().y, 2.0f, 1e-4f);
}

TEST(PhysicsSceneBodies, HiddenBodyStopsAndResumesWithItsColliders) {
  PhysicsScene f;
  Scene& s = f.startWith([](Scene& s) {
    box(placed(s, "Ground", {0, -0.5f, 0}), {20, 1, 20});
    SceneObject& crate = placed(s, "Crate", {0, 3, 0});
    body(crate);
    // The crate has no collider of its own; it can land only through this child's box, which
    // belongs to the parent's body.
    box(placed(s, "Side", {0, 0, 0}, &crate), {1, 1, 1});
  });
  SceneObject& crate = *s.find("Crate");
  f.frames(5);
  crate.setActive(false);
  // Read after hiding, so the exact comparison below holds only if no later step writes a pose to
  // the object.
  const float heldAt = crate.position().y;
  f.frames(10);
  EXPECT_EQ(crate.position().y, heldAt);
  // The hidden body is taken out of the world, not just put to sleep. The ground has a collider
  // but no body, so it does not count.
  EXPECT_EQ(f.physics().world().bodyCount(), 0u);
  crate.setActive(true);
  f.frames(150);
  // It fell again and its child's collider came back with it: it rests on the ground.
  EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);
}

/// Ground (layer 0), a trigger (layer 0) at z = 2 and a wall (layer 8) at z = 5.
void castScene(Scene& s) {
  box(placed(s, "Ground", {0, -0.5f, 0}), {40, 1, 40});
  // Shares layer 0 with the ground, so a layer 0 ray ahead that hits nothing proves that triggers
  // are skipped, not masked out.
  box(placed(s, "Fog", {0, 1, 2}), {4, 4, 0.5f}, true);
  SceneObject& wall = placed(s, "Wall", {0, 1, 5});
  wall.setLayer(8);
  box(wall, {4, 4, 1});
}

TEST(PhysicsSceneCasts, LayerMasksAndTriggers) {
  PhysicsScene f;
  Scene& s = f.startWith(castScene);
  const Vec3 eye{0, 1, 0};
  const Vec3 ahead{0, 0, 1};
  struct Case {
    const char* name;
    std::optional<RaycastHit> hit;
    const char* object;  // nullptr: no hit
    float distance;
  };
  // The casts run while this table is built. The wall's near face is at z = 5 - 0.5 = 4.5. A
  // sphere cast reports how far the centre travels, so radius 0.5 gives 4.0. The line to z = 3
  // crosses the trigger but ends before the wall.
  const std::vector<Case> cases = {
      {"ray, all layers", Physics::raycast(s, eye, ahead), "Wall", 4.5f},
      {"ray, wall's layer", Physics::raycast(s, eye, ahead, 100, LayerMask::of(8)), "Wall", 4.5f},
      {"ray, layer 0 only", Physics::raycast(s, eye, ahead, 100, LayerMask::of(0)), nullptr, 0},
      {"ray, too short", Physics::raycast(s, eye, ahead, 4.0f), nullptr, 0},
      {"ray down, layer 0", Physics::raycast(s, eye, {0, -1, 0}, 10, LayerMask::of(0)), "Ground",
       1.0f},
      {"sphere", Physics::sphereCast(s, eye, 0.5f, ahead), "Wall", 4.0f},
      {"line to the wall", Physics::linecast(s, eye, {0, 1, 6}), "Wall", 4.5f},
      {"line through the trigger only", Physics::linecast(s, eye, {0, 1, 3}), nullptr, 0},
      {"nothing on no layer", Physics::raycast(s, eye, ahead, 100, LayerMask::none()), nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.object) {
      EXPECT_FALSE(c.hit.has_value());
      continue;
    }
    ASSERT_TRUE(c.hit.has_value());
    EXPECT_EQ(c.hit->object->name(), c.object);
    EXPECT_EQ(&c.hit->collider->sceneObject(), c.hit->object);
    EXPECT_NEAR(c.hit->distance, c.distance, 0.03f);
  }
}

TEST(PhysicsSceneCasts, StaticGeometryFollowsItsObjectAndLayer) {
  PhysicsScene f;
  Scene& s = f.startWith(castScene);
  SceneObject& wall = *s.find("Wall");
  wall.setPosition({0, 1, 9});
  wall.setLayer(3);
  f.frames(2);
  auto hit = Physics::raycast(s, {0, 1, 0}, {0, 0, 1}, 100, LayerMask::of(3));
  ASSERT_TRUE(hit.has_value());
  // Centre at z = 9 less half the thickness, 0.5, gives 8.5.
  EXPECT_NEAR(hit->distance, 8.5f, 0.01f);
  // The old layer must stop matching, so the collider's layer is replaced rather than added to.
  EXPECT_FALSE(Physics::raycast(s, {0, 1, 0}, {0, 0, 1}, 100, LayerMask::of(8)).has_value());
  // Scale sizes the shape: the wall twice as thick starts half a metre nearer.
  wall.setLocalScale({1, 1, 2});
  f.frames(1);
  EXPECT_NEAR(Physics::raycast(s, {0, 1, 0}, {0, 0, 1})->distance, 8.0f, 0.01f);
}

/// Equal values of the kinds the physics fields use.
bool sameValue(const FieldValue& a, const FieldValue& b) {
  // Different kinds are never equal. This check also lets the lines below read `b` as the kind
  // found in `a` without testing the pointer.
  if (a.v.index() != b.v.index()) return false;
  if (auto p = a.as<bool>()) return *p == *b.as<bool>();
  if (auto p = a.as<double>()) return std::abs(*p - *b.as<double>()) < 1e-6;
  if (auto p = a.as<Vec3>()) return *p == *b.as<Vec3>();
  // Lists match only when both are empty, which is enough for the `freeze` default; two filled
  // lists compare unequal even with the same contents.
  if (auto p = a.as<FieldList>()) return p->empty() && b.as<FieldList>()->empty();
  return false;
}

// Scene files name these types and fields; their defaults are the scene format's.
TEST(PhysicsSceneTypes, RegisteredWithTheSceneFormatsFieldsAndDefaults) {
  TypeRegistry registry;
  registerPhysicsTypes(registry);
  struct Case {
    const char* type;
    const char* field;
    FieldValue value;
  };
  const std::vector<Case> cases = {
      {"PhysicsBody", "mass", 1.0},           {"PhysicsBody", "kinematic", false},
      {"PhysicsBody", "useGravity", true},    {"PhysicsBody", "velocity", Vec3{0.0f}},
      {"PhysicsBody", "freeze", FieldList{}}, {"BoxCollider", "size", Vec3{1.0f}},
      {"BoxCollider", "center", Vec3{0.0f}},  {"BoxCollider", "trigger", false},
      {"BoxCollider", "enabled", true},       {"SphereCollider", "radius", 0.5},
      {"CapsuleCollider", "radius", 0.5},     {"CapsuleCollider", "height", 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.field);
    const TypeInfo* type = registry.find(c.type);
    ASSERT_NE(type, nullptr);
    const FieldInfo* field = type->findField(c.field);
    ASSERT_NE(field, nullptr);
    // A freshly created component, attached to no object, so the field reads the default its type
    // was built with.
    auto component = type->create();
    EXPECT_TRUE(sameValue(field->get(*component), c.value));
  }
  EXPECT_EQ(registry.find("PhysicsBody")->findField("freeze")->element->choices,
            (std::vector<std::string>{"positionX", "positionY", "positionZ", "rotationX",
                                      "rotationY", "rotationZ", "all"}));
  EXPECT_FALSE(registry.find("Collider")->factory);  // the abstract base is listed, not placeable
}

TEST(PhysicsSceneBodies, AColliderTellsHowFarAPointIsFromItsSurface) {
  // A box turned a quarter about y and doubled along its own x, a sphere scaled up, and a
  // capsule offset from its object: distances outside, on and inside each surface.
  PhysicsScene f;
  f.startWith([](Scene& s) {
    SceneObject& box = s.createObject("Box");
    box.setPosition(Vec3{10, 0, 0});
    // The quarter turn lays the box's own x along world z, so the doubled side gives half extents
    // of 0.5 in x and y and 1 in z.
    box.setRotation(math::euler({0, 90, 0}));
    box.setLocalScale(Vec3{2, 1, 1});
    box.addComponent<BoxCollider>().setSize(Vec3{1, 1, 1});  // 2 m along world z, 1 m along x
    SceneObject& ball = s.createObject("Ball");
    ball.setLocalScale(Vec3{2, 2, 2});
    ball.addComponent<SphereCollider>().setRadius(0.5f);  // 1 m in the world
    SceneObject& man = s.createObject("Man");
    man.setPosition(Vec3{-10, 0, 0});
    auto& capsule = man.addComponent<CapsuleCollider>();
    capsule.setRadius(0.3f);
    capsule.setHeight(1.8f);
    // Lifts the capsule so it spans y = 0 to 1.8, with its core segment from 0.3 to 1.5.
    capsule.setCenter(Vec3{0, 0.9f, 0});
  });
  struct Case {
    const char* object;
    Vec3 point;
    float distance;
  };
  // Distances are negative inside, measured to the nearest surface: the box centre gives -0.5, not
  // -1. The point (11.5, 1.5, 1) is 1 m beyond the box in both x and y and level with it in z,
  // hence the square root of 2. Beside the capsule, 0.5 from its axis less the radius 0.3 leaves
  // 0.2.
  const Case cases[] = {
      {"Box", {10, 0, 0}, -0.5f},     {"Box", {10, 0, 1.5f}, 0.5f},
      {"Box", {11, 0, 0}, 0.5f},      {"Box", {11.5f, 1.5f, 1}, std::sqrt(2.0f)},
      {"Ball", {0, 0, 0}, -1.0f},     {"Ball", {0, 3, 0}, 2.0f},
      {"Man", {-10, 0.9f, 0}, -0.3f}, {"Man", {-10, 2.3f, 0}, 0.5f},
      {"Man", {-9.5f, 1, 0}, 0.2f},   {"Man", {-10, -0.1f, 0}, 0.1f},
  };
  for (const Case& c : cases) {
    // Asking for the base type finds whichever collider shape the object carries.
    const Collider* collider = f.scene().findPath(c.object)->getComponent<Collider>();
    EXPECT_NEAR(collider->distanceTo(c.point), c.distance, 1e-4f)
        << c.object << " at " << c.point.x << "," << c.point.y << "," << c.point.z;
  }
}

}  // namespace
}  // namespace sf::test
