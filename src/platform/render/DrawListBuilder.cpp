#include "platform/render/DrawListBuilder.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/Animator.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeInfo.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/services/Camera.h"
#include "platform/services/Light.h"
#include "platform/services/MeshRenderer.h"
#include "platform/services/MinimapItem.h"
#include "platform/services/ViewSources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GoalLine.h"
#include "platform/ui/Image.h"
#include "platform/ui/PanelCover.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

namespace sf {

namespace {

// Recording stops at this count. With points at least kTrailStep apart, that is 8191 steps of
// 0.25, or about 2048 units of path.
constexpr size_t kTrailCapacity = 8192;
constexpr float kTrailStep = 0.25f;  // m between recorded points of the player's path

// Automatic layout, reference units.
constexpr float kColumnGap = 16.0f;
constexpr float kButtonWidth = 360.0f, kButtonHeight = 64.0f;
constexpr float kTextWidth = 900.0f;
constexpr float kLabelSize = 28.0f;
/// A speech bubble's tail, and the tab over it that names the speaker, reference units.
constexpr float kTailLength = 24.0f, kTabHeight = 30.0f;

const Vec4 kButtonFace{0.16f, 0.30f, 0.55f, 0.94f};
const Vec4 kButtonFaceOff{0.30f, 0.30f, 0.32f, 0.75f};
const Vec4 kSliderTrack{0.22f, 0.24f, 0.30f, 0.90f};
const Vec4 kSliderFill{0.95f, 0.75f, 0.20f, 1.0f};
const Vec4 kSolidOutline{0.20f, 1.0f, 0.35f, 1.0f};
const Vec4 kTriggerOutline{1.0f, 0.85f, 0.10f, 1.0f};
const Vec4 kPathColor{0.10f, 0.90f, 1.0f, 1.0f};
const Vec4 kTrailColor{1.0f, 0.30f, 0.80f, 1.0f};
const Vec4 kNavColor{0.25f, 0.55f, 1.0f, 0.55f};
const Vec4 kLabelColor{1.0f, 1.0f, 0.85f, 1.0f};
const Vec4 kMarkColor{0.95f, 0.95f, 0.95f, 1.0f};
const Vec4 kLockShade{0.05f, 0.05f, 0.07f, 0.6f};
const Vec4 kTouchFace{0.85f, 0.88f, 0.95f, 0.22f};
// A view of a literal, so it stays valid in a UiItem for as long as the list is kept.
constexpr std::string_view kLockText = "locked";
// The size, in reference units, given to an element placed by its local position, which has no
// layout to state one.
const Vec2 kPlacedSize{160.0f, 100.0f};
// A scene with nothing in its world (a menu) is drawn on a dark backdrop without the grid.
const Vec3 kMenuBackdrop{0.07f, 0.08f, 0.11f};

DrawShape drawShape(ColliderShape s) {
  switch (s) {
    case ColliderShape::Sphere:
      return DrawShape::Sphere;
    case ColliderShape::Capsule:
      return DrawShape::Capsule;
    case ColliderShape::Box:
      break;
  }
  // Box leaves the switch and shares this return with any value outside the enum.
  return DrawShape::Box;
}

Vec3 shapeSize(const ColliderDef& d) {
  switch (d.shape) {
    case ColliderShape::Sphere:
      return Vec3{d.radius * 2.0f};
    case ColliderShape::Capsule:
      // A capsule can't be shorter than its two caps. With radius 0.5 and height 0.6 the size
      // becomes 1 x 1 x 1, which is a sphere.
      return Vec3{d.radius * 2.0f, std::max(d.height, d.radius * 2.0f), d.radius * 2.0f};
    case ColliderShape::Box:
      break;
  }
  return d.size;
}

/// The component as a T when its type is T or derives from it.
template <class T>
const T* as(const Component* c, const TypeInfo& type) {
  return type.isA(T::staticType()) ? static_cast<const T*>(c) : nullptr;
}

bool hearsPointer(const SceneObject& o) {
  // A disabled handler doesn't count, so an element whose handlers are all switched off gets
  // neither a touch face nor a target.
  for (const auto& c : o.components())
    if (dynamic_cast<const PointerHandler*>(c.get()) && c->enabled()) return true;
  return false;
}

/// An element that takes a place in an automatic column: a button, a slider, or a text or an
/// image with nothing inside it (one with children is a panel, which fills its parent).
bool inColumn(const SceneObject& o) {
  // Buttons and sliders qualify even with children, because those children are labels or
  // decoration laid out inside them.
  if (o.getComponent<Button>() || o.getComponent<Slider>()) return true;
  return (o.getComponent<Text>() || o.getComponent<Image>() || hearsPointer(o)) &&
         o.children().empty();
}

/// An element whose children, when they have no layout, fill it (a button's label).
bool fillsChildren(const SceneObject& o) {
  return o.getComponent<Button>() || o.getComponent<Slider>();
}

/// An element placed by its local position (screen units from its parent's centre), as the
/// pointer input reads it, when it has no layout.
bool placedByPosition(const SceneObject& o) {
  // An exact test against zero, with z ignored. An element left at the origin therefore stays in
  // the column instead of being placed at the parent's centre.
  const Vec3& p = o.localPosition();
  return p.x != 0.0f || p.y != 0.0f;
}

/// The text an element shows on itself or in a direct child.
const Text* ownLabel(const SceneObject& o) {
  // The element's own Text wins, then the first active direct child that has one. Callers only
  // test for null, to decide whether the object's name must stand in as a label.
  if (const Text* t = o.getComponent<Text>()) return t;
  for (const SceneObject* c : o.children())
    if (c->activeInHierarchy())
      if (const Text* t = c->getComponent<Text>()) return t;
  return nullptr;
}

/// Height in reference units of an element placed in an automatic column.
float columnHeight(const SceneObject& o) {
  // A text of size 28 takes 42 units, and one of size 10 takes the minimum of 24. A button that
  // carries its own Text skips this case and keeps the button height.
  if (const Text* t = o.getComponent<Text>(); t && !o.getComponent<Button>())
    return std::max(t->size * 1.5f, 24.0f);
  if (o.getComponent<Slider>()) return 32.0f;
  return kButtonHeight;
}

float columnWidth(const SceneObject& o) {
  if (o.getComponent<Text>() && !o.getComponent<Button>()) return kTextWidth;
  return kButtonWidth;
}

}  // namespace

DrawListBuilder::DrawListBuilder() {
  trail_.reserve(kTrailCapacity);
  figures_.reserve(128);
  movers_.reserve(256);
  sparks_.reserve(64);
  icons_.reserve(128);
  mapShapes_.reserve(4096);
  path_.reserve(256);
  columnHeights_.reserve(64);
}

void DrawListBuilder::build(Scene& scene, int width, int height, DrawList& out) {
  out.clear();
  out.width = width;
  out.height = height;
  window_ = Vec2{static_cast<float>(width), static_cast<float>(height)};
  out.grid = !options.topView;
  buildLight(scene, out);
  beginLooks(scene);
  for (SceneObject* root : scene.roots())
    if (root->activeInHierarchy()) walk(*root, out);
  buildCamera(scene, out);
  endLooks(scene, out);
  if (out.items.empty() && !options.topView) {
    out.grid = false;
    out.clearColor = kMenuBackdrop;
  } else {
    out.clearColor = DrawList{}.clearColor;
  }
  updateTrail(scene);
  if (options.debug) addDebug(scene, out);
  if (options.topView) {
    addMap(scene, out);
    return;
  }
  addFeedback(out);
  if (!covered_ && !cutScene_) addPlayerHud(out);
  groups_.clear();
  for (SceneObject* root : scene.roots())
    if (root->activeInHierarchy()) findCanvases(*root, out);
  leaveOffCovered(out);
}

// --- camera and light ------------------------------------------------------------------------

void DrawListBuilder::buildCamera(Scene& scene, DrawList& out) {
  float aspect = window_.y > 0.0f ? window_.x / window_.y : 1.0f;
  DrawCamera& cam = out.camera;
  if (options.topView) {
    // The whole level from above, +z up the screen: the bounds of everything drawn.
    Vec2 lo{-10.0f}, hi{10.0f};
    bool first = true;
    for (const DrawItem& item : out.items) {
      float reach = 0.5f * std::max(item.size.x, item.size.z);
      Vec2 p{item.position.x, item.position.z};
      Vec2 a = p - Vec2{reach}, b = p + Vec2{reach};
      lo = first ? a : glm::min(lo, a);
      hi = first ? b : glm::max(hi, b);
      first = false;
    }
    Vec2 center = (lo + hi) * 0.5f;
    Vec2 half = (hi - lo) * 0.5f * 1.05f;
    half = glm::max(half, Vec2{1.0f});
    if (half.x / half.y < aspect)
      half.x = half.y * aspect;
    else
      half.y = half.x / aspect;
    cam.position = Vec3{center.x, 200.0f, center.y};
    cam.view = glm::lookAtLH(cam.position, Vec3{center.x, 0.0f, center.y}, math::kForward);
    cam.projection = glm::orthoLH_NO(-half.x, half.x, -half.y, half.y, 1.0f, 400.0f);
    cam.orthographic = true;
    return;
  }
  cam.orthographic = false;
  if (options.followPlayer)
    if (SceneObject* player = scene.findWithTag("Player")) {
      Vec3 p = player->position();
      Vec3 back = math::normalized(Vec3{player->forward().x, 0.0f, player->forward().z});
      if (glm::length(back) < 0.5f) back = math::kForward;
      Vec3 target = p + Vec3{0.0f, 1.2f, 0.0f};
      cam.position = p - back * 5.0f + Vec3{0.0f, 2.6f, 0.0f};
      cam.view = glm::lookAtLH(cam.position, target, math::kUp);
      cam.projection = glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.1f, 1000.0f);
      return;
    }
  // The main camera; in a cut-scene that shows another one, the first active camera.
  Camera* c = Camera::main(scene);
  cutScene_ = !c;
  if (!c) c = scene.findActiveComponent<Camera>();
  if (c) {
    const SceneObject& o = c->sceneObject();
    cam.position = o.position();
    cam.view = glm::lookAtLH(cam.position, cam.position + o.forward(), o.up());
    cam.projection = glm::perspectiveLH_NO(glm::radians(c->fieldOfView), aspect, 0.1f,
                                           std::max(c->farClip, 1.0f));
  } else {
    cam.position = Vec3{0.0f, 8.0f, -14.0f};
    cam.view = glm::lookAtLH(cam.position, Vec3{0.0f}, math::kUp);
    cam.projection = glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.1f, 1000.0f);
  }
}

void DrawListBuilder::buildLight(Scene& scene, DrawList& out) {
  // Resetting first keeps a light from an earlier frame from lingering. Only the direction is
  // taken from the scene's light; colour and ambient remain the defaults.
  out.light = DrawLight{};
  if (Light* l = scene.findActiveComponent<Light>()) {
    Vec3 d = math::normalized(l->sceneObject().forward());
    if (glm::length(d) > 0.5f) out.light.direction = d;
  }
}

// --- the world -------------------------------------------------------------------------------

void DrawListBuilder::walk(SceneObject& object, DrawList& out) {
  // A parent is added before its children. An object that adds nothing, for example because its
  // mesh is switched off, still has its active children visited.
  addObject(object, out);
  for (SceneObject* child : object.children())
    if (child->activeInHierarchy()) walk(*child, out);
}

// `item` must not refer into out.items: push_back may move the storage, and the item is read again
// afterwards for the mark.
void DrawListBuilder::addItem(const DrawItem& item, DrawList& out) {
  out.items.push_back(item);
  if (item.shape != DrawShape::Capsule) return;
  // A character's facing mark: a visor in front of the head.
  float r = item.size.x * 0.5f;
  DrawItem mark;
  mark.shape = DrawShape::Box;
  mark.rotation = item.rotation;
  mark.size = Vec3{r * 1.1f, item.size.y * 0.08f, r * 0.5f};
  // The offset is turned by the item's rotation so the mark follows the character's facing. For a
  // 0.6 x 1.8 capsule r is 0.3 and the mark sits 0.54 up and 0.255 forward; being 0.15 deep, it
  // reaches 0.33 and so stands out past the body.
  mark.position = item.position + item.rotation * Vec3{0.0f, item.size.y * 0.30f, r * 0.85f};
  mark.color = kMarkColor;
  out.items.push_back(mark);
}

void DrawListBuilder::addObject(SceneObject& object, DrawList& out) {
  const MeshRenderer* mesh = nullptr;
  const Collider* firstCollider = nullptr;
  const Collider* capsule = nullptr;
  const Animator* animator = nullptr;
  const Vitals* vitals = nullptr;
  const PhysicsBody* body = nullptr;
  bool anySolid = false;
  // Kinds are told by the components' own type descriptions: a walk up a short chain of
  // pointers, where a failed dynamic_cast compares type names all the way up.
  for (const auto& c : object.components()) {
    const Component* component = c.get();
    const TypeInfo& type = component->type();
    if (auto* m = as<MeshRenderer>(component, type)) {
      // A look switched off hides the object; its colliders are not drawn in its place.
      if (!m->enabled()) return;
      if (!mesh) mesh = m;
    } else if (auto* col = as<Collider>(component, type)) {
      if (!firstCollider) firstCollider = col;
      if (col->enabled() && !col->isTrigger()) anySolid = true;
      if (!capsule && type.isA(CapsuleCollider::staticType())) capsule = col;
    } else if (auto* a = as<Animator>(component, type)) {
      animator = a;
    } else if (auto* b = as<PhysicsBody>(component, type)) {
      body = b;
    } else if (auto* icon = as<MinimapItem>(component, type)) {
      if (icon->enabled() && !icon->iconRemoved()) icons_.push_back(&object);
    } else if (auto* panel = as<PanelCover>(component, type)) {
      if (panel->enabled()) covered_ = true;
    }
  }
  // A character: an animator and a capsule (its collider or its look), unless the look asks
  // for another shape; or a look that asks for a figure. Its health is asked of characters
  // only (a cast across the class tree costs more than one down it).
  bool figure = (mesh && mesh->shape == MeshShape::Figure) ||
                (animator && (capsule || (mesh && mesh->shape == MeshShape::Capsule)) &&
                 (!mesh || mesh->shape == MeshShape::Auto || mesh->shape == MeshShape::Capsule));
  if (figure) {
    for (const auto& c : object.components())
      if (!vitals) vitals = dynamic_cast<const Vitals*>(c.get());
    addFigureOf(object, mesh, capsule, animator, vitals, out);
    return;
  }
  const size_t first = out.items.size();
  addLook(object, mesh, firstCollider, anySolid, out);
  if (body)
    addMover(object, *body, first, out);
  else
    addFootprints(first, out);
}

void DrawListBuilder::addLook(SceneObject& object, const MeshRenderer* mesh,
                              const Collider* firstCollider, bool anySolid, DrawList& out) {
  if (!mesh) {
    if (!anySolid) return;
    for (const auto& c : object.components())
      if (auto* col = dynamic_cast<const Collider*>(c.get()))
        if (col->enabled() && !col->isTrigger()) addColliderShape(*col, kColliderColor, out);
    return;
  }
  Vec4 color{mesh->color, 1.0f};
  if (mesh->shape == MeshShape::Auto && firstCollider) {
    addColliderShape(*firstCollider, color, out);
    return;
  }
  DrawItem item;
  item.object = &object;
  item.color = color;
  Vec3 scale = object.lossyScale();
  Vec3 size = mesh->size;
  switch (mesh->shape) {
    case MeshShape::Auto:
    case MeshShape::Box:
      item.shape = DrawShape::Box;
      if (size == Vec3{0.0f}) size = Vec3{0.5f};
      break;
    case MeshShape::Sphere:
      item.shape = DrawShape::Sphere;
      if (size == Vec3{0.0f}) size = Vec3{1.0f};
      break;
    case MeshShape::Capsule:
    case MeshShape::Figure:
      item.shape = DrawShape::Capsule;
      if (size == Vec3{0.0f}) size = Vec3{0.6f, 1.8f, 0.6f};
      break;
    case MeshShape::Cylinder:
      item.shape = DrawShape::Cylinder;
      if (size == Vec3{0.0f}) size = Vec3{1.0f, 2.0f, 1.0f};
      break;
    case MeshShape::Plane:
      item.shape = DrawShape::Plane;
      if (size == Vec3{0.0f}) size = Vec3{10.0f, 0.0f, 10.0f};
      break;
  }
  item.size = size * glm::abs(scale);
  item.rotation = object.rotation();
  item.position = object.transformPoint(mesh->center);
  addItem(item, out);
}

void DrawListBuilder::addColliderShape(const Collider& collider, const Vec4& color, DrawList& out) {
  ColliderDef d = collider.worldShape();
  DrawItem item;
  item.object = &collider.sceneObject();
  item.shape = drawShape(d.shape);
  item.size = shapeSize(d);
  item.rotation = d.rotation;
  // The collider's centre is an offset along its own axes, so it is rotated before being added to
  // the position.
  item.position = d.position + d.rotation * d.center;
  item.color = color;
  addItem(item, out);
}

// --- the debug overlay and the map ------------------------------------------------------------

void DrawListBuilder::addOutline(const Collider& collider, const Vec4& color, DrawList& out) {
  ColliderDef d = collider.worldShape();
  Vec3 c = d.position + d.rotation * d.center;
  // Takes end points relative to the shape's centre in its own axes and moves them into the world,
  // so the code below can ignore position and rotation.
  auto line = [&](Vec3 a, Vec3 b) {
    out.lines.push_back({c + d.rotation * a, c + d.rotation * b, color});
  };
  if (d.shape == ColliderShape::Box) {
    Vec3 h = d.size * 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      for (int su = -1; su <= 1; su += 2)
        for (int sv = -1; sv <= 1; sv += 2) {
          // Each axis gives four parallel edges, one per sign pair, twelve in all. For a box of 2
          // x 4 x 6, axis 0 with su = -1 and sv = 1 runs from (-1, -2, 3) to (1, -2, 3).
          Vec3 a{0.0f}, b{0.0f};
          a[axis] = -h[axis];
          b[axis] = h[axis];
          a[u] = b[u] = su * h[u];
          a[v] = b[v] = sv * h[v];
          line(a, b);
        }
    }
    return;
  }
  // Spheres and capsules: three rings (a capsule's at its two cap centres and its middle) and
  // four upright lines for a capsule.
  float r = d.radius;
  // Distance from the middle to each cap centre: height 1.8 and radius 0.3 give 0.6. It is zero
  // for a sphere, where the two level rings coincide and the upright lines are left out.
  float half = d.shape == ColliderShape::Capsule ? std::max(0.0f, d.height * 0.5f - r) : 0.0f;
  constexpr int kSegments = 16;
  for (int i = 0; i < kSegments; ++i) {
    float a0 = glm::two_pi<float>() * static_cast<float>(i) / kSegments;
    float a1 = glm::two_pi<float>() * static_cast<float>(i + 1) / kSegments;
    Vec3 p0{std::cos(a0) * r, 0.0f, std::sin(a0) * r}, p1{std::cos(a1) * r, 0.0f, std::sin(a1) * r};
    for (float y : {-half, half}) line(p0 + Vec3{0, y, 0}, p1 + Vec3{0, y, 0});
    line(Vec3{0.0f, p0.x, p0.z}, Vec3{0.0f, p1.x, p1.z});
    line(Vec3{p0.x, p0.z, 0.0f}, Vec3{p1.x, p1.z, 0.0f});
  }
  if (half > 0.0f)
    for (Vec3 side : {Vec3{r, 0, 0}, Vec3{-r, 0, 0}, Vec3{0, 0, r}, Vec3{0, 0, -r}})
      line(side - Vec3{0, half, 0}, side + Vec3{0, half, 0});
}

void DrawListBuilder::addDebug(Scene& scene, DrawList& out) {
  const std::vector<SceneObject*>& roots = scene.roots();
  // Colliders and triggers of every active object, depth first.
  auto visit = [&](auto& self, SceneObject& o) -> void {
    for (const auto& c : o.components()) {
      if (auto* col = dynamic_cast<const Collider*>(c.get()); col && col->enabled())
        addOutline(*col, col->isTrigger() ? kTriggerOutline : kSolidOutline, out);
      if (auto* agent = dynamic_cast<const NavAgent*>(c.get());
          agent && agent->isActiveAndEnabled() && agent->hasDestination()) {
        const NavMesh* mesh = nullptr;
        if (auto* nav = scene.findSystem<NavigationSystem>()) mesh = nav->mesh();
        // path_ is scratch storage reused between agents and frames. When there is no mesh or no
        // path, a straight line to the destination is drawn instead.
        if (mesh && mesh->findPath(o.position(), agent->destination(), path_)) {
          for (size_t i = 1; i < path_.size(); ++i)
            out.lines.push_back(
                {path_[i - 1] + Vec3{0, 0.05f, 0}, path_[i] + Vec3{0, 0.05f, 0}, kPathColor});
        } else {
          out.lines.push_back({o.position(), agent->destination(), kPathColor});
        }
      }
      if (auto* anim = dynamic_cast<const Animator*>(c.get());
          anim && anim->isActiveAndEnabled() && anim->layerCount() > 0 && !options.topView) {
        Vec2 at;
        // `at` is set only when project succeeds, so an animator behind the camera or outside the
        // window gets no label.
        if (project(o.position() + Vec3{0.0f, 2.2f, 0.0f}, out, at)) {
          UiItem label;
          label.kind = UiKind::Text;
          label.text = anim->currentStateName(0);
          label.textSize = 18.0f;
          label.color = kLabelColor;
          label.rect = ScreenRect{at.x - 150.0f, at.y - 12.0f, 300.0f, 24.0f};
          out.ui.push_back(label);
        }
      }
    }
    // A lambda can't name itself, so visit receives itself as `self` to recurse.
    for (SceneObject* child : o.children())
      if (child->activeInHierarchy()) self(self, *child);
  };
  for (SceneObject* root : roots)
    if (root->activeInHierarchy()) visit(visit, *root);
}

void DrawListBuilder::updateTrail(Scene& scene) {
  // A different scene invalidates both the trail and the cached triangles. Clearing navMesh_ makes
  // the next addMap collect them again.
  if (trailScene_ != &scene) {
    trailScene_ = &scene;
    trail_.clear();
    navMesh_ = nullptr;
    navTriangles_.clear();
  }
  SceneObject* player = scene.findWithTag("Player");
  if (!player || trail_.size() >= kTrailCapacity) return;
  Vec3 p = player->position();
  // Points are recorded by distance, not by frame, so a player standing still adds none.
  if (trail_.empty() || math::distance(trail_.back(), p) >= kTrailStep) trail_.push_back(p);
}

void DrawListBuilder::addMap(Scene& scene, DrawList& out) {
  if (auto* nav = scene.findSystem<NavigationSystem>()) {
    const NavMesh* mesh = nav->mesh();
    // Triangles are collected only when the mesh pointer differs from the cached one, which spares
    // the work on the other frames. navMesh_ is compared and never dereferenced.
    if (mesh != navMesh_) {
      navMesh_ = mesh;
      if (mesh)
        mesh->collectTriangles(navTriangles_);
      else
        navTriangles_.clear();
    }
  }
  const Vec3 lift{0.0f, 0.1f, 0.0f};
  // Every three points form a triangle, and (k + 1) % 3 closes it with the edges 0-1, 1-2 and 2-0.
  // Writing the bound as i + 2 avoids the unsigned wrap that size() - 2 would have on an empty
  // list.
  for (size_t i = 0; i + 2 < navTriangles_.size(); i += 3)
    for (size_t k = 0; k < 3; ++k)
      out.lines.push_back(
          {navTriangles_[i + k] + lift, navTriangles_[i + (k + 1) % 3] + lift, kNavColor});
  // Triggers, outlined (the debug overlay outlines them already).
  if (!options.debug) {
    auto visit = [&](auto& self, SceneObject& o) -> void {
      for (const auto& c : o.components())
        if (auto* col = dynamic_cast<const Collider*>(c.get());
            col && col->enabled() && col->isTrigger())
          addOutline(*col, kTriggerOutline, out);
      for (SceneObject* child : o.children())
        if (child->activeInHierarchy()) self(self, *child);
    };
    for (SceneObject* root : scene.roots())
      if (root->activeInHierarchy()) visit(visit, *root);
  }
  // Characters ringed in their colour, so they stand out on the map.
  for (size_t i = 0, n = out.items.size(); i < n; ++i) {
    const DrawItem& item = out.items[i];
    if (item.shape != DrawShape::Capsule) continue;
    // A capsule 1.0 wide gets a ring of radius 1.5; those up to 0.6 wide share the minimum of 0.9.
    float r = std::max(0.9f, item.size.x * 1.5f);
    constexpr int kSegments = 16;
    for (int k = 0; k < kSegments; ++k) {
      float a0 = glm::two_pi<float>() * static_cast<float>(k) / kSegments;
      float a1 = glm::two_pi<float>() * static_cast<float>(k + 1) / kSegments;
      Vec3 c = item.position + Vec3{0.0f, 1.5f, 0.0f};
      out.lines.push_back({c + Vec3{std::cos(a0) * r, 0.0f, std::sin(a0) * r},
                           c + Vec3{std::cos(a1) * r, 0.0f, std::sin(a1) * r}, item.color});
    }
  }
  const Vec3 above{0.0f, 0.3f, 0.0f};
  for (size_t i = 1; i < trail_.size(); ++i)
    out.lines.push_back({trail_[i - 1] + above, trail_[i] + above, kTrailColor});
  UiItem title;
  title.kind = UiKind::Text;
  title.text = scene.name();
  title.textSize = 22.0f;
  title.align = TextAlignment::Left;
  title.rect = ScreenRect{12.0f, 8.0f, 600.0f, 30.0f};
  title.color = Vec4{1.0f};
  out.ui.push_back(title);
}

bool DrawListBuilder::project(const Vec3& world, const DrawList& out, Vec2& screen) const {
  // Needs the camera of this frame, so buildCamera must have run.
  Vec4 clip = out.camera.projection * out.camera.view * Vec4{world, 1.0f};
  // Points at or behind the eye have w near or below zero; dividing by it would fail or mirror
  // them into view.
  if (clip.w <= 1e-4f) return false;
  Vec3 ndc = Vec3{clip} / clip.w;
  if (ndc.x < -1.0f || ndc.x > 1.0f || ndc.y < -1.0f || ndc.y > 1.0f) return false;
  // Maps -1..1 to pixels and turns y over. In a 1280 x 720 window, ndc (0, 0.5) lands at (640,
  // 180).
  screen = Vec2{(ndc.x * 0.5f + 0.5f) * window_.x, (0.5f - ndc.y * 0.5f) * window_.y};
  return true;
}

// --- the user interface ----------------------------------------------------------------------

ScreenRect DrawListBuilder::toScreen(const LayoutRect& r) const {
  // The top edge in y-up becomes `y` in y-down. In a window 720 high, a rectangle from 100 to 150
  // gets y = 570.
  return ScreenRect{r.min.x, window_.y - (r.min.y + r.size.y), r.size.x, r.size.y};
}

void DrawListBuilder::findCanvases(SceneObject& object, DrawList& out) {
  if (auto* canvas = object.getComponent<Canvas>(); canvas && canvas->enabled()) {
    // The search ends at an enabled canvas, so a canvas nested inside it is laid out as an
    // ordinary element and not a second time. A disabled canvas is passed through and its children
    // are searched.
    layoutCanvas(object, out);
    return;
  }
  for (SceneObject* child : object.children())
    if (child->activeInHierarchy()) findCanvases(*child, out);
}

void DrawListBuilder::layoutCanvas(SceneObject& canvas, DrawList& out) {
  const Canvas& c = *canvas.getComponent<Canvas>();
  scale_ = canvasScale(c.referenceResolution, window_);
  out.uiScale = scale_;
  LayoutRect screen{Vec2{0.0f}, window_};
  const SceneObject* outer = canvas_;
  canvas_ = &canvas;
  layoutChildren(canvas, screen, false, out);
  canvas_ = outer;
}

void DrawListBuilder::coverEarlierGroups(const SceneObject& element, const ScreenRect& panel,
                                         const DrawList& out) {
  // The panel's own group is the last one begun; it lies over the ones laid out before it.
  if (groups_.empty()) return;
  // A dialogue that holds the player's input still makes the controls under it dead ones.
  // The lock is told by its type's name: the kit that holds it lies above the draw list.
  bool holdsInput = false;
  for (const auto& c : element.components())
    holdsInput = holdsInput || (c->enabled() && c->type().name == "InputLock");
  const size_t own = groups_.size() - 1;
  for (size_t g = 0; g < own; ++g) {
    Group& group = groups_[g];
    for (size_t t = group.firstTarget; t < group.endTarget && !group.hidden; ++t) {
      const UiTarget& under = out.targets[t];
      const ScreenRect& r = under.rect;
      group.hidden = (holdsInput || under.panel) && r.x < panel.x + panel.w &&
                     panel.x < r.x + r.w && r.y < panel.y + panel.h && panel.y < r.y + r.h;
    }
  }
}

void DrawListBuilder::leaveOffCovered(DrawList& out) const {
  // Keeps the items and targets outside the hidden groups' ranges, in order.
  size_t ui = 0, targets = 0, readUi = 0, readTargets = 0;
  auto keep = [](auto& list, size_t& write, size_t& read, size_t until) {
    for (; read < until; ++read, ++write)
      if (write != read) list[write] = list[read];
  };
  for (const Group& g : groups_) {
    if (!g.hidden) continue;
    keep(out.ui, ui, readUi, g.firstItem);
    keep(out.targets, targets, readTargets, g.firstTarget);
    readUi = g.endItem;
    readTargets = g.endTarget;
  }
  if (readUi == ui && readTargets == targets) return;  // nothing hidden
  keep(out.ui, ui, readUi, out.ui.size());
  keep(out.targets, targets, readTargets, out.targets.size());
  out.ui.resize(ui);
  out.targets.resize(targets);
}

void DrawListBuilder::layoutChildren(SceneObject& parent, const LayoutRect& rect, bool fill,
                                     DrawList& out) {
  // Elements without a layout: groups (and everything inside a leaf element) fill the
  // parent; an element with a local position sits that far from the parent's centre;
  // buttons, texts, sliders and bare images stack in a centred column, in scene order.
  float total = 0.0f;
  int leaves = 0;
  if (!fill)
    for (SceneObject* child : parent.children())
      if (child->activeInHierarchy() && !child->getComponent<UiLayout>() && inColumn(*child) &&
          !placedByPosition(*child)) {
        total += columnHeight(*child) * scale_;
        ++leaves;
      }
  if (leaves > 1) total += kColumnGap * scale_ * static_cast<float>(leaves - 1);
  float top = rect.min.y + rect.size.y * 0.5f + total * 0.5f;  // y up: the column goes down
  for (SceneObject* child : parent.children()) {
    if (!child->activeInHierarchy()) continue;
    LayoutRect r = rect;
    if (const UiLayout* layout = child->getComponent<UiLayout>()) {
      r = placeElement(*layout, rect, scale_);
      if (const SceneObject* speaker = layout->follow.get();
          speaker && speaker->activeInHierarchy())
        r = followSpeaker(*layout, *speaker, r, rect, out);
    } else if (!fill && inColumn(*child) && placedByPosition(*child)) {
      Vec2 at{child->localPosition().x, child->localPosition().y};
      r = placeElement(Vec2{0.5f}, Vec2{0.5f}, Vec2{0.5f}, kPlacedSize, at, rect, scale_);
    } else if (!fill && inColumn(*child)) {
      float h = columnHeight(*child) * scale_;
      float w = std::min(columnWidth(*child) * scale_, rect.size.x);
      r.min = Vec2{rect.min.x + (rect.size.x - w) * 0.5f, top - h};
      r.size = Vec2{w, h};
      top -= h + kColumnGap * scale_;
    }
    if (&parent != canvas_) {
      layoutElement(*child, r, out);
      continue;
    }
    // A canvas's own element is a group that a panel laid out after it may leave off.
    groups_.push_back({out.ui.size(), out.targets.size(), 0, 0, false});
    layoutElement(*child, r, out);
    groups_.back().endItem = out.ui.size();
    groups_.back().endTarget = out.targets.size();
  }
}

LayoutRect DrawListBuilder::followSpeaker(const UiLayout& layout, const SceneObject& speaker,
                                          LayoutRect r, const LayoutRect& parent,
                                          const DrawList& out) {
  // The point over the speaker's head on screen (y up, as the layout works), even when it
  // lies off screen; behind the camera it is mirrored, so it is off screen the right way.
  const Vec3 head = speaker.position() + Vec3{0.0f, layout.followHeight, 0.0f};
  const Vec4 clip = out.camera.projection * out.camera.view * Vec4{head, 1.0f};
  const float w = std::max(std::abs(clip.w), 1e-4f);
  Vec2 ndc{clip.x / w, clip.y / w};
  if (clip.w <= 0.0f) ndc = Vec2{-ndc.x, -1.5f};
  const Vec2 at{(ndc.x * 0.5f + 0.5f) * window_.x, (ndc.y * 0.5f + 0.5f) * window_.y};
  const float tail = kTailLength * scale_, margin = 8.0f * scale_;
  r.min = Vec2{at.x - r.size.x * 0.5f, at.y + tail};
  const Vec2 lo = parent.min + Vec2{margin}, hi = parent.min + parent.size - Vec2{margin};
  auto clamp = [&] {
    r.min.x = std::clamp(r.min.x, lo.x, std::max(lo.x, hi.x - r.size.x));
    r.min.y = std::clamp(r.min.y, lo.y, std::max(lo.y, hi.y - r.size.y - kTabHeight * scale_));
  };
  clamp();
  // Clear of the controls and the lines of text drawn before it: past each it would cover,
  // up when it stands higher than that one's middle, else down.
  auto avoid = [&](const ScreenRect& o) {
    const float top = window_.y - o.y, bottom = window_.y - (o.y + o.h);
    const bool across = r.min.x < o.x + o.w && o.x < r.min.x + r.size.x;
    if (!across || r.min.y >= top || bottom >= r.min.y + r.size.y) return false;
    if (r.min.y + r.size.y * 0.5f >= (top + bottom) * 0.5f)
      r.min.y = top + margin;
    else
      r.min.y = bottom - margin - r.size.y - kTabHeight * scale_;
    return true;
  };
  for (int pass = 0; pass < 4; ++pass) {
    bool moved = false;
    for (const UiTarget& t : out.targets)
      if (t.object) moved = avoid(t.rect) || moved;
    for (const UiItem& item : out.ui)
      if (item.kind == UiKind::Text && !item.text.empty()) moved = avoid(item.rect) || moved;
    clamp();
    if (!moved) break;
  }
  follow_.shown = true;
  follow_.onScreen = ndc.x >= -1.0f && ndc.x <= 1.0f && ndc.y >= -1.0f && ndc.y <= 1.0f;
  follow_.point = Vec2{at.x, window_.y - at.y};
  follow_.side = !follow_.onScreen ? (ndc.x < -1.0f  ? "<"
                                      : ndc.x > 1.0f ? ">"
                                      : ndc.y > 1.0f ? "^"
                                                     : "v")
                                   : std::string_view{};
  return r;
}

void DrawListBuilder::addSpeakerMarks(const UiLayout& layout, const SceneObject& speaker,
                                      const ScreenRect& bubble, const Vec4& face, float textSize,
                                      DrawList& out) {
  // The tail from the bubble's bottom edge toward the speaker, when he is in view.
  if (follow_.onScreen && follow_.point.y > bubble.y + bubble.h) {
    const float width = kTailLength * scale_ * 0.7f;
    const float x = std::clamp(follow_.point.x - width * 0.5f, bubble.x + width,
                               bubble.x + bubble.w - 2.0f * width);
    UiItem tail;
    tail.rect = ScreenRect{x, bubble.y + bubble.h, width,
                           std::min(follow_.point.y - (bubble.y + bubble.h), kTailLength * scale_)};
    tail.color = face;
    out.ui.push_back(tail);
  }
  // The tab that names him, over the bubble's left corner.
  const std::string_view name =
      layout.speaker.empty() ? std::string_view(speaker.name()) : std::string_view(layout.speaker);
  const float size = std::max(textSize * 0.7f, 14.0f * scale_);
  UiItem tab;
  tab.rect = ScreenRect{bubble.x, bubble.y - kTabHeight * scale_,
                        std::min(bubble.w, size * (0.62f * static_cast<float>(name.size()) + 2.5f)),
                        kTabHeight * scale_};
  tab.color = Vec4{Vec3{face} * 0.6f, std::max(face.a, 0.9f)};
  out.ui.push_back(tab);
  UiItem label;
  label.kind = UiKind::Text;
  label.rect = ScreenRect{tab.rect.x + size * 0.5f, tab.rect.y, tab.rect.w - size, tab.rect.h};
  label.text = name;
  label.textSize = size;
  label.align = TextAlignment::Left;
  label.color = Vec4{1.0f, 0.85f, 0.4f, 1.0f};
  out.ui.push_back(label);
  if (!follow_.side.empty()) {  // off screen: which way he is
    UiItem arrow = label;
    arrow.align = TextAlignment::Right;
    arrow.text = follow_.side;
    out.ui.push_back(arrow);
  }
}

void DrawListBuilder::layoutElement(SceneObject& element, const LayoutRect& rect, DrawList& out) {
  ScreenRect screen = toScreen(rect);
  // The HUD: an aim canvas (reticle, ammunition) and the goal line, left off while a covering
  // panel shows; the aim canvas is left off too while a cut-scene's camera shows the scene,
  // with the rest of the player's HUD. The current reticle is a cross.
  // Only a group (an element with children) is asked for an aim canvas: that cast goes
  // across the class tree.
  const AimReticle* aim = nullptr;
  for (const auto& c : element.components()) {
    if (!aim && !element.children().empty()) aim = dynamic_cast<const AimReticle*>(c.get());
    if (auto* goal = as<GoalLine>(c.get(), c->type()); goal && goal->enabled()) {
      if (!covered_) addGoalLine(*goal, screen, out);
      return;
    }
  }
  if (aim && (covered_ || cutScene_)) return;
  if (aim_ && &element == aim_->reticleObject()) {
    addReticle(*aim_, screen, out);
    return;
  }
  if (aim) {
    const AimReticle* outer = aim_;
    aim_ = aim;
    drawElement(element, rect, screen, out);
    aim_ = outer;
    return;
  }
  drawElement(element, rect, screen, out);
}

void DrawListBuilder::drawElement(SceneObject& element, const LayoutRect& rect,
                                  const ScreenRect& screen, DrawList& out) {
  const Image* image = element.getComponent<Image>();
  const Button* button = element.getComponent<Button>();
  const Text* text = element.getComponent<Text>();
  const Slider* slider = element.getComponent<Slider>();
  if (follow_.shown)
    if (const UiLayout* layout = element.getComponent<UiLayout>(); layout && layout->follow.get())
      addSpeakerMarks(*layout, *layout->follow.get(), screen,
                      image && image->enabled() ? Vec4{image->color, image->alpha} : kTouchFace,
                      text ? text->size * scale_ : kLabelSize * scale_, out);
  follow_ = Follow{};  // its children follow no one
  if (image && image->enabled()) {
    UiItem r;
    r.rect = screen;
    r.color = Vec4{image->color, image->alpha};
    out.ui.push_back(r);
    // A panel (a backing with elements on it) takes the pointer inside it: a touch on it
    // never reaches a control drawn under it. Its own elements lie on top and still hear it.
    if (!button && !element.children().empty() && image->alpha > 0.0f) {
      coverEarlierGroups(element, screen, out);
      out.targets.push_back({screen, nullptr, false, &element});
    }
  }
  if (button && button->enabled()) {
    if (!image) {
      UiItem face;
      face.rect = screen;
      face.color = button->clickable() ? kButtonFace : kButtonFaceOff;
      out.ui.push_back(face);
    }
    if (!ownLabel(element)) {
      UiItem label;
      label.kind = UiKind::Text;
      label.rect = screen;
      label.text = element.name();
      label.textSize = std::min(kLabelSize * scale_, screen.h * 0.6f);
      out.ui.push_back(label);
    }
    out.targets.push_back({screen, &element, true});
  } else if (hearsPointer(element)) {
    // A touch control: a pale face unless an image gives its look, and its name.
    if (!image) {
      UiItem face;
      face.rect = screen;
      face.color = kTouchFace;
      out.ui.push_back(face);
      if (!ownLabel(element)) {
        UiItem label;
        label.kind = UiKind::Text;
        label.rect = screen;
        label.text = element.name();
        label.textSize = std::min(20.0f * scale_, screen.h * 0.3f);
        label.color = Vec4{1.0f, 1.0f, 1.0f, 0.85f};
        out.ui.push_back(label);
      }
    }
    out.targets.push_back({screen, &element, false});
  }
  if (slider && slider->enabled()) {
    UiItem track;
    track.rect = screen;
    track.color = kSliderTrack;
    out.ui.push_back(track);
    UiItem fillItem = track;
    fillItem.rect.w = screen.w * slider->normalizedValue();
    fillItem.color = kSliderFill;
    out.ui.push_back(fillItem);
  }
  // A panel's own text is its title, across its top; its column sits below.
  LayoutRect inner = rect;
  bool panel = !button && !element.children().empty();
  if (text && text->enabled() && !text->text.empty()) {
    UiItem line;
    line.kind = UiKind::Text;
    line.rect = screen;
    line.text = text->text;
    line.textSize = text->size * scale_;
    line.color = Vec4{text->color, 1.0f};
    line.align = text->alignment;
    if (panel) {
      float band = std::min(rect.size.y * 0.35f, line.textSize * 2.0f);
      line.rect.h = band;
      inner.size.y -= band;
    }
    out.ui.push_back(line);
  }
  layoutChildren(element, inner, fillsChildren(element), out);
  // A lock over a button that has no look of its own is shaded and marked.
  if (button) {
    const SceneObject* lock = button->blockedBy.get();
    if (lock && lock->activeInHierarchy() && !lock->getComponent<Image>()) {
      UiItem shade;
      shade.rect = screen;
      shade.color = kLockShade;
      out.ui.push_back(shade);
      UiItem mark;
      mark.kind = UiKind::Text;
      mark.rect = ScreenRect{screen.x, screen.y + screen.h * 0.6f, screen.w, screen.h * 0.4f};
      mark.text = kLockText;
      mark.textSize = std::min(18.0f * scale_, screen.h * 0.3f);
      mark.color = Vec4{1.0f, 0.85f, 0.4f, 1.0f};
      out.ui.push_back(mark);
    }
  }
}

}  // namespace sf
