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
// Characters and feedback: an object with an animator and a capsule (or a `figure` mesh
// renderer) is a posed figure (see Figure.h) whose walk follows its speed over the ground and
// whose actions follow its animator's state, its hurt and its death; every character and
// moving body has a blob shadow; a fast body (a bullet) draws a short tracer and leaves a
// spark where it stops. A character whose health drops flashes white for 0.1 s and shows a
// bar over its head for a few seconds. The player (tagged "Player") has his health bar top
// left beside the ammunition, a red flash at the screen's edges when hurt, and a minimap top
// right (the level's static geometry and the minimap icons, turning with him). While aiming,
// an aim canvas's reticle is a cross, green when the aim is valid and red when not. A
// GoalLine shows on a dark strip. While a covering panel shows (an outcome panel, the end),
// the HUD leaves off: the aim canvas with the ammunition, the goal line, health and minimap;
// while a cut-scene's camera shows the scene, the aim canvas, health and minimap do. A panel
// (a backing with elements on it) never lies over another one: a canvas's element laid out
// before it with a panel under it is left off, whole, while it shows; a dialogue panel that
// holds the player's input (an InputLock) leaves off in the same way the groups of controls
// it lies over, which are dead while it shows.
//
// Options: `debug` adds the overlay (collider outlines, triggers, navigation paths, each
// animator's state above its object); `topView` looks straight down on the whole level with
// an orthographic camera and draws its map (navigation mesh, triggers, the player's path so
// far) instead of the user interface; `followPlayer` watches from behind the player (for
// scenes whose own camera stays put), the user interface drawn as usual.
//
// A steady frame allocates nothing: the list and the builder's scratch keep their storage.

#include <string_view>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/Figure.h"
#include "platform/render/UiPlacement.h"

namespace sf {

class Scene;
class SceneObject;
class Collider;
class UiLayout;
class Animator;
class AimReticle;
class GoalLine;
class MeshRenderer;
class PhysicsBody;
class Vitals;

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

  /// The minimap's square on screen in the last frame (empty when none was drawn).
  const ScreenRect& minimapRect() const { return minimapRect_; }
  /// Where the minimap of the last frame shows a world point (its centre is the player).
  Vec2 minimapPoint(const Vec3& world) const;
  /// The player's health strip on screen in the last frame (empty when none was drawn).
  const ScreenRect& healthRect() const { return healthRect_; }
  /// The goal line's strip on screen in the last frame (empty when none was drawn).
  const ScreenRect& goalRect() const { return goalRect_; }

 private:
  void buildCamera(Scene& scene, DrawList& out);
  void buildLight(Scene& scene, DrawList& out);
  void addObject(SceneObject& object, DrawList& out);
  void addLook(SceneObject& object, const MeshRenderer* mesh, const Collider* firstCollider,
               bool anySolid, DrawList& out);
  /// Adds the item, and a capsule's facing mark after it.
  void addItem(const DrawItem& item, DrawList& out);
  void addColliderShape(const Collider& collider, const Vec4& color, DrawList& out);
  void addOutline(const Collider& collider, const Vec4& color, DrawList& out);
  void addDebug(Scene& scene, DrawList& out);
  void addMap(Scene& scene, DrawList& out);
  void layoutCanvas(SceneObject& canvas, DrawList& out);
  /// Marks the groups laid out before the current one that the panel `element` (on screen at
  /// `panel`) leaves off: those with a panel under it, and, when it holds the player's input
  /// (a dialogue), those with a control under it.
  void coverEarlierGroups(const SceneObject& element, const ScreenRect& panel, const DrawList& out);
  /// Takes the items and targets of the groups marked covered out of the list.
  void leaveOffCovered(DrawList& out) const;
  void layoutElement(SceneObject& element, const LayoutRect& rect, DrawList& out);
  /// Where a speech bubble stands over its speaker (see UiLayout::follow).
  LayoutRect followSpeaker(const UiLayout& layout, const SceneObject& speaker, LayoutRect r,
                           const LayoutRect& parent, const DrawList& out);
  /// The bubble's tail toward its speaker and the tab that names him.
  void addSpeakerMarks(const UiLayout& layout, const SceneObject& speaker, const ScreenRect& bubble,
                       const Vec4& face, float textSize, DrawList& out);
  /// The element's own look (image, button, text, slider) and its children.
  void drawElement(SceneObject& element, const LayoutRect& rect, const ScreenRect& screen,
                   DrawList& out);
  void layoutChildren(SceneObject& parent, const LayoutRect& rect, bool fill, DrawList& out);
  void findCanvases(SceneObject& object, DrawList& out);
  void walk(SceneObject& object, DrawList& out);
  ScreenRect toScreen(const LayoutRect& r) const;
  bool project(const Vec3& world, const DrawList& out, Vec2& screen) const;
  void updateTrail(Scene& scene);

  // Characters and feedback (Looks.cpp).
  /// What the builder remembers of a figure between frames.
  struct FigureTrack {
    const SceneObject* object = nullptr;
    Vec3 lastPosition{0.0f};
    Vec3 head{0.0f};
    float speed = 0.0f, phase = 0.0f;
    float health = 0.0f, maxHealth = 0.0f;
    bool hasVitals = false, dead = false, player = false, seen = false;
    double hurtAt = -1e9, deathAt = -1e9;
    FigureAction action = FigureAction::None;
    double actionAt = 0.0;
  };
  /// A body seen in the last frame: where it was and how fast it went (a bullet's tracer).
  struct Mover {
    const SceneObject* object = nullptr;
    Vec3 last{0.0f}, now{0.0f};
    Vec3 velocity{0.0f};
    bool fast = false, seen = false;
  };
  /// Where a bullet stopped, and when.
  struct Spark {
    Vec3 at{0.0f};
    double time = 0.0;
  };
  void beginLooks(Scene& scene);
  void endLooks(Scene& scene, DrawList& out);
  void addFigureOf(SceneObject& object, const MeshRenderer* mesh, const Collider* capsule,
                   const Animator* animator, const Vitals* vitals, DrawList& out);
  void addMover(SceneObject& object, const PhysicsBody& body, size_t firstItem, DrawList& out);
  /// Keeps the ground footprints of the static items from `firstItem` on, for the minimap.
  void addFootprints(size_t firstItem, const DrawList& out);
  void addShadow(const Vec3& at, float width, float length, const Quat& yaw, float lift,
                 DrawList& out);
  FigureTrack& trackOf(const SceneObject& object);
  void addFeedback(DrawList& out);
  void addPlayerHud(DrawList& out);
  void addMinimap(DrawList& out);
  void addReticle(const AimReticle& aim, const ScreenRect& rect, DrawList& out);
  void addGoalLine(const GoalLine& goal, const ScreenRect& rect, DrawList& out);
  void addBar(const ScreenRect& rect, float fraction, float alpha, DrawList& out);

  double now_ = 0.0, lastTime_ = 0.0;
  float dt_ = 0.0f;
  const Scene* looksScene_ = nullptr;
  bool covered_ = false;
  bool cutScene_ = false;  // another camera than the main one shows the scene
  const SceneObject* player_ = nullptr;
  const FigureTrack* playerTrack_ = nullptr;
  std::vector<FigureTrack> figures_;
  std::vector<Mover> movers_;
  std::vector<Spark> sparks_;
  std::vector<const SceneObject*> icons_;
  std::vector<Vec3> mapShapes_;  // four corners (x, z) per static footprint
  ScreenRect minimapRect_, healthRect_, goalRect_;
  Vec2 minimapCentre_{0.0f};
  float minimapScale_ = 0.0f;  // pixels per metre
  Quat minimapTurn_ = math::kIdentity;
  Vec3 minimapOrigin_{0.0f};
  char healthText_[16] = {};
  const AimReticle* aim_ = nullptr;  // of the aim canvas being laid out

  float scale_ = 1.0f;
  /// A canvas's own element in the frame's user interface: its items and targets.
  struct Group {
    size_t firstItem, firstTarget, endItem, endTarget;
    bool hidden;
  };
  std::vector<Group> groups_;
  const SceneObject* canvas_ = nullptr;  // the canvas being laid out
  /// The speaker's place found for the element being laid out (followSpeaker).
  struct Follow {
    bool shown = false, onScreen = false;
    Vec2 point{0.0f};       ///< over his head, screen pixels (y down)
    std::string_view side;  ///< off screen: "<", ">", "^" or "v"
  } follow_;
  Vec2 window_{0.0f};
  const Scene* trailScene_ = nullptr;
  std::vector<Vec3> trail_;
  std::vector<Vec3> navTriangles_;
  const void* navMesh_ = nullptr;
  std::vector<Vec3> path_;
  std::vector<float> columnHeights_;
};

}  // namespace sf
