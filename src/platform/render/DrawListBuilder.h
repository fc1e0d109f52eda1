#pragma once
// Builds a DrawList from the running scene, once per frame, reading the scene only.
//
// World: every active object with an enabled MeshRenderer is one item (see MeshRenderer for
// its shape, size and colour), and one whose mesh renderer is disabled is not drawn; an active
// object without one is drawn from its enabled solid colliders in a neutral colour. Capsules
// (characters) carry a facing mark in front of the head. The camera is the scene's main camera, or
// the first active camera when none is tagged so (a cut-scene's), or else a default view of the
// origin; the light is the first active, enabled Light's forward direction.
//
// User interface: every active, enabled Canvas lays out its active elements (see UiLayout),
// drawing in scene order so later elements lie on top: an Image's rectangle, a Button's face
// (unless an Image gives its look) with the object's name as its label when it has no text of
// its own, a Text's line, a Slider's track and fill, a pale face for an element whose components
// hear pointer gestures (a touch control). Buttons and touch controls become targets for the
// pointer.
//
// Options: `debug` adds the overlay (collider outlines, triggers, navigation paths, each
// animator's state above its object); `topView` looks straight down on the whole level with
// an orthographic camera and draws its map (navigation mesh, triggers, the player's path so
// far) instead of the user interface; `followPlayer` watches from behind the player (for
// scenes whose own camera stays put), the user interface drawn as usual.
//
// A steady frame allocates nothing: the list and the builder's scratch keep their storage.

#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/UiPlacement.h"

namespace sf {

class Scene;
class SceneObject;
class Collider;

struct DrawOptions {
  bool debug = false;
  bool topView = false;
  /// A chase view from behind the object tagged "Player" instead of the scene's camera.
  bool followPlayer = false;
};

class DrawListBuilder {
 public:
  DrawListBuilder();

  DrawOptions options;

  /// Fills `out` for a window of `width` x `height` pixels.
  void build(Scene& scene, int width, int height, DrawList& out);

  /// The neutral colour of objects drawn from their colliders.
  static constexpr Vec4 kColliderColor{0.56f, 0.57f, 0.60f, 1.0f};

 private:
  void buildCamera(Scene& scene, DrawList& out);
  void buildLight(Scene& scene, DrawList& out);
  void addObject(SceneObject& object, DrawList& out);
  /// Adds the item, and a capsule's facing mark after it.
  void addItem(const DrawItem& item, DrawList& out);
  void addColliderShape(const Collider& collider, const Vec4& color, DrawList& out);
  void addOutline(const Collider& collider, const Vec4& color, DrawList& out);
  void addDebug(Scene& scene, DrawList& out);
  void addMap(Scene& scene, DrawList& out);
  void layoutCanvas(SceneObject& canvas, DrawList& out);
  void layoutElement(SceneObject& element, const LayoutRect& rect, DrawList& out);
  void layoutChildren(SceneObject& parent, const LayoutRect& rect, bool fill, DrawList& out);
  void findCanvases(SceneObject& object, DrawList& out);
  void walk(SceneObject& object, DrawList& out);
  ScreenRect toScreen(const LayoutRect& r) const;
  bool project(const Vec3& world, const DrawList& out, Vec2& screen) const;
  void updateTrail(Scene& scene);

  float scale_ = 1.0f;
  Vec2 window_{0.0f};
  const Scene* trailScene_ = nullptr;
  std::vector<Vec3> trail_;
  std::vector<Vec3> navTriangles_;
  const void* navMesh_ = nullptr;
  std::vector<Vec3> path_;
  std::vector<float> columnHeights_;
};

}  // namespace sf
