/*
 * Walks a scene's object tree once, sorting solid colliders into static geometry and character
 * capsules, then measures each capsule against the geometry that is not on the character itself,
 * its ancestors or its descendants. Only the deepest overlap of a character is reported, so one
 * that reaches into several walls gives one diagnostic. The collected pointers are borrowed from
 * the scene, which must stay unchanged while the check runs.
 */
#include "app/PlacementCheck.h"

#include <algorithm>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Scene.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsBody.h"

namespace sf {

namespace {

/// How far a capsule may reach into geometry before it counts (feet set on the ground).
constexpr float kTolerance = 0.03f;
/// Points along a capsule's axis at which its depth is measured.
constexpr int kSamples = 9;

bool solid(const Collider& c) { return c.enabled() && !c.isTrigger(); }

bool onBody(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p->getComponent<PhysicsBody>()) return true;
  return false;
}

/// Shown with every parent, as the scene will start it.
bool shown(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (!p->activeSelf()) return false;
  return true;
}

// True for one and the same object too, since both walks start at the object itself. Siblings are
// not related.
bool related(const SceneObject& a, const SceneObject& b) {
  for (const SceneObject* p = &a; p; p = p->parent())
    if (p == &b) return true;
  for (const SceneObject* p = &b; p; p = p->parent())
    if (p == &a) return true;
  return false;
}

void gather(const SceneObject& o, std::vector<const Collider*>& geometry,
            std::vector<const CapsuleCollider*>& characters) {
  const bool character = o.getComponent<Animator>() != nullptr;
  for (const auto& c : o.components()) {
    const auto* collider = dynamic_cast<const Collider*>(c.get());
    if (!collider || !solid(*collider)) continue;
    // A collider can land in both lists: a character without a body is geometry to the others.
    // Hidden characters are still checked, while hidden geometry is left out.
    if (shown(o) && !onBody(o)) geometry.push_back(collider);
    if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(collider); capsule && character)
      characters.push_back(capsule);
  }
  for (const SceneObject* child : o.children()) gather(*child, geometry, characters);
}

}  // namespace

bool checkPlacement(const Scene& scene, const std::string& file, Diagnostics& diags) {
  std::vector<const Collider*> geometry;
  std::vector<const CapsuleCollider*> characters;
  for (const SceneObject* root : scene.roots()) gather(*root, geometry, characters);
  bool clear = true;
  for (const CapsuleCollider* capsule : characters) {
    const ColliderDef shape = capsule->worldShape();
    const Vec3 centre = shape.position + shape.rotation * shape.center;
    const Vec3 up = shape.rotation * Vec3{0.0f, 1.0f, 0.0f};
    // Half the distance between the cap centres: height 2 and radius 0.5 give 0.5. A capsule no
    // taller than its diameter gives 0 and is measured as a sphere.
    const float half = std::max(shape.height * 0.5f - shape.radius, 0.0f);
    const SceneObject& who = capsule->sceneObject();
    const Collider* worst = nullptr;
    float deepest = kTolerance;
    for (const Collider* other : geometry) {
      if (related(who, other->sceneObject())) continue;
      for (int i = 0; i < kSamples; ++i) {
        // Runs from -1 to 1 in steps of 0.25, so both cap centres are sampled.
        const float t = static_cast<float>(i) / (kSamples - 1) * 2.0f - 1.0f;
        const float depth = shape.radius - other->distanceTo(centre + up * (half * t));
        if (depth > deepest) deepest = depth, worst = other;
      }
    }
    if (!worst) continue;
    clear = false;
    Diagnostic d;
    d.file = file;
    d.objectPath = who.path();
    // Rounds to whole centimetres: a depth of 0.127 reads as 13.
    d.message = "the character starts " +
                std::to_string(static_cast<int>(deepest * 100.0f + 0.5f)) + " cm inside '" +
                worst->sceneObject().path() + "'";
    diags.add(std::move(d));
  }
  return clear;
}

}  // namespace sf
