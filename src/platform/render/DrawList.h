#pragma once
// One frame of the running scene as plain data, for a renderer to put on screen: the camera,
// the light, one item per drawn object, lines of the debug overlay and the map view, and the
// user interface in screen space. It holds no GL and no window; DrawListBuilder fills it and
// reuses its storage frame after frame.
//
// Screen space is the window's pixels with the origin at the top-left corner and y down (the
// rows of a screenshot). World space is the engine's: left-handed, y up, z forward.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Text.h"

namespace sf {

class SceneObject;

/// A rectangle in screen pixels: `x`, `y` its top-left corner.
struct ScreenRect {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

enum class DrawShape : std::uint8_t { Box, Sphere, Capsule, Cylinder, Plane };

/// A lit primitive: `size` is its bounding box along its own axes in world units (a capsule's
/// diameter in x and z, total height in y), centred at `position`. An item whose colour's
/// alpha is below 1 (a blob shadow) is drawn translucent after the opaque ones, without
/// writing depth.
struct DrawItem {
  DrawShape shape = DrawShape::Box;
  Vec3 position{0.0f};
  Quat rotation = math::kIdentity;
  Vec3 size{1.0f};
  Vec4 color{1.0f};
  const SceneObject* object = nullptr;  ///< the object it draws (null for marks)
};

/// A world-space line, drawn unlit over the scene's depth.
struct DrawLine {
  Vec3 from{0.0f}, to{0.0f};
  Vec4 color{1.0f};
};

struct DrawCamera {
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  Vec3 position{0.0f};
  bool orthographic = false;
};

/// A directional light: `direction` is where its light travels.
struct DrawLight {
  Vec3 direction = glm::normalize(Vec3{0.3f, -1.0f, 0.5f});
  Vec3 color{1.0f, 0.97f, 0.92f};
  float ambient = 0.45f;
};

enum class UiKind : std::uint8_t { Rect, Text, Triangle };

/// A user-interface item in drawing order: a filled rectangle, a filled triangle (`corners`;
/// `rect` then bounds it), or a line of text centred vertically in `rect` and aligned
/// horizontally as `align` says. `text` points into the
/// scene (a Text component or an object's name) and is valid until the scene changes.
struct UiItem {
  UiKind kind = UiKind::Rect;
  ScreenRect rect;
  Vec4 color{1.0f};
  std::string_view text;
  float textSize = 0.0f;  ///< pixels
  TextAlignment align = TextAlignment::Center;
  Vec2 corners[3]{};
};

/// Where the pointer reaches an element: a button (clicked) or an element whose components
/// hear pointer gestures (an on-screen stick). Later targets lie on top. A target without an
/// object is a panel: it takes the pointer so that nothing under it hears it; `panel` is then
/// the element whose backing it is.
struct UiTarget {
  ScreenRect rect;
  SceneObject* object = nullptr;
  bool button = false;
  const SceneObject* panel = nullptr;
};

struct DrawList {
  int width = 0, height = 0;
  Vec3 clearColor{0.53f, 0.66f, 0.80f};
  DrawCamera camera;
  DrawLight light;
  bool grid = true;
  /// The scale from the canvases' reference units to pixels (of the last canvas laid out).
  float uiScale = 1.0f;
  /// The view can be turned by the pointer (a follow camera is in use); the program sets it.
  bool look = false;
  std::vector<DrawItem> items;
  std::vector<DrawLine> lines;
  std::vector<UiItem> ui;
  std::vector<UiTarget> targets;

  /// Empties the lists and keeps their storage.
  void clear() {
    items.clear();
    lines.clear();
    ui.clear();
    targets.clear();
  }
  /// The topmost target under a screen point, or null.
  const UiTarget* targetAt(Vec2 point) const {
    for (auto it = targets.rbegin(); it != targets.rend(); ++it)
      if (it->rect.contains(point)) return &*it;
    return nullptr;
  }
};

}  // namespace sf
