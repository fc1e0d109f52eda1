// The draw list of small scenes built in code: what is drawn where and in which colour, the
// camera that puts it on screen, and the user interface's rectangles from the layout rules at
// more than one window size.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/CoreFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/DrawListBuilder.h"
#include "platform/services/Camera.h"
#include "platform/services/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "support/AllocationCounter.h"

using namespace sf;
using namespace sf::test;

namespace {

// Compares each component on its own, to a ten-thousandth of a world unit; `what` names the vector
// in a failure, since one test checks several.
void expectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Checks a rectangle in window pixels, where y grows downward, to a hundredth of a pixel. The
// label is a string because callers append the window size to it.
void expectRect(const ScreenRect& r, ScreenRect e, const std::string& what) {
  EXPECT_NEAR(r.x, e.x, 0.01f) << what;
  EXPECT_NEAR(r.y, e.y, 0.01f) << what;
  EXPECT_NEAR(r.w, e.w, 0.01f) << what;
  EXPECT_NEAR(r.h, e.h, 0.01f) << what;
}

// Finds the first item drawn for an object in the given shape, or nullptr, so a test can assert
// either presence or absence. The result points into `list.items`: it must not be used after the
// next build has refilled the list.
const DrawItem* itemOf(const DrawList& list, const SceneObject* o, DrawShape shape) {
  for (const DrawItem& i : list.items)
    if (i.object == o && i.shape == shape) return &i;
  return nullptr;
}

// The same search among the clickable rectangles. The pointer reaches into `list.targets`, so a
// rebuild ends its use; a test that needs a rectangle later copies it first.
const UiTarget* targetOf(const DrawList& list, const SceneObject* o) {
  for (const UiTarget& t : list.targets)
    if (t.object == o) return &t;
  return nullptr;
}

// A touch control that takes pointer events without being a `Button`. It lets the interface tests
// check that such an element still becomes a target, with the target's `button` flag false, and
// gets a label.
class Stick : public Behaviour, public PointerHandler {
  SF_COMPONENT(Stick, Behaviour)
 public:
  static void describe(TypeBuilder<Stick>&) {}
};
SF_DEFINE_COMPONENT(Stick)

struct DrawListTest : ::testing::Test, CoreFixture {
  // One builder serves all the builds of a test. Its options stay set from one build to the next,
  // and it carries state between them: the map test relies on it remembering where the player was,
  // the allocation test on storage already grown.
  DrawListBuilder builder;
  DrawList list;
  SceneObject *crate = nullptr, *wall = nullptr, *trigger = nullptr, *hidden = nullptr,
              *hero = nullptr, *ball = nullptr, *camera = nullptr;

  // Each object covers one rule of what is drawn: a look alone, a collider alone, a trigger, an
  // inactive object, and colliders combined with a look. The positions and sizes here are the
  // source of the numbers the tests expect.
  void SetUp() override {
    addScene("world", [this](Scene& s) {
      camera = &s.createObject("Main Camera");
      camera->setTag("MainCamera");
      camera->setPosition(Vec3{0.0f, 2.0f, -10.0f});
      camera->addComponent<Camera>();

      crate = &s.createObject("Crate");
      crate->setPosition(Vec3{2.0f, 0.5f, 3.0f});
      auto& m = crate->addComponent<MeshRenderer>();
      m.shape = MeshShape::Box;
      m.size = Vec3{1.0f, 2.0f, 3.0f};
      m.color = Vec3{0.8f, 0.1f, 0.1f};

      wall = &s.createObject("Wall");
      wall->setPosition(Vec3{-4.0f, 1.0f, 0.0f});
      auto& box = wall->addComponent<BoxCollider>();
      // The centre is an offset from the object, so the box is drawn around y = 1.0 + 0.5 = 1.5.
      // In x it spans -4.25 to -3.75, which the overlay test uses to recognise its edges.
      box.setSize(Vec3{0.5f, 2.0f, 6.0f});
      box.setCenter(Vec3{0.0f, 0.5f, 0.0f});

      trigger = &s.createObject("Zone");
      // Left at the origin with the collider's default size, so its corners lie at plus or minus
      // 0.5 on each axis.
      trigger->addComponent<BoxCollider>().setTrigger(true);

      hidden = &s.createObject("Hidden");
      hidden->addComponent<MeshRenderer>();
      hidden->setActive(false);

      hero = &s.createObject("Hero");
      hero->setPosition(Vec3{0.0f, 0.0f, 5.0f});
      auto& capsule = hero->addComponent<CapsuleCollider>();
      // Half the height of 1.8 puts the bottom of the capsule at the object's own position, so the
      // hero's feet are at y = 0 and the capsule's centre at y = 0.9.
      capsule.setCenter(Vec3{0.0f, 0.9f, 0.0f});
      capsule.setRadius(0.3f);
      capsule.setHeight(1.8f);
      // Only the colour is set. The shape stays automatic, so the hero is drawn as the capsule of
      // its collider.
      hero->addComponent<MeshRenderer>().color = Vec3{0.2f, 0.4f, 0.9f};

      ball = &s.createObject("Ball");
      ball->setPosition(Vec3{1.0f, 1.0f, 1.0f});
      ball->setLocalScale(Vec3{2.0f});
      // The drawn diameter is twice the radius times the object's scale: 2 * 0.25 * 2 = 1.
      ball->addComponent<SphereCollider>().setRadius(0.25f);
      ball->addComponent<MeshRenderer>();
    });
    start("world");
    frames(1);
  }
};

// Builds once with everything as set up, then again with two looks switched off. The second build
// reuses the same list, so the absence checks also show that items of the earlier build do not
// linger.
TEST_F(DrawListTest, ObjectsAreDrawnFromTheirLookOrTheirColliders) {
  builder.build(*rt.scene(), 1280, 720, list);

  const DrawItem* c = itemOf(list, crate, DrawShape::Box);
  ASSERT_NE(c, nullptr);
  expectNear(c->position, Vec3{2.0f, 0.5f, 3.0f}, "crate position");
  expectNear(c->size, Vec3{1.0f, 2.0f, 3.0f}, "crate size");
  // The look holds three colour components; the item adds an alpha of 1. The comparison is exact
  // because the colour is passed through without arithmetic.
  EXPECT_EQ(c->color, (Vec4{0.8f, 0.1f, 0.1f, 1.0f}));

  // No mesh renderer: the collider, centre included, in the neutral colour.
  const DrawItem* w = itemOf(list, wall, DrawShape::Box);
  ASSERT_NE(w, nullptr);
  // The object's y of 1.0 plus the collider centre's 0.5.
  expectNear(w->position, Vec3{-4.0f, 1.5f, 0.0f}, "wall position");
  expectNear(w->size, Vec3{0.5f, 2.0f, 6.0f}, "wall size");
  EXPECT_EQ(w->color, DrawListBuilder::kColliderColor);

  // A mesh renderer of automatic shape takes its collider's shape, scaled with its object.
  const DrawItem* b = itemOf(list, ball, DrawShape::Sphere);
  ASSERT_NE(b, nullptr);
  expectNear(b->size, Vec3{1.0f}, "ball diameter");

  EXPECT_EQ(itemOf(list, trigger, DrawShape::Box), nullptr) << "triggers are not drawn";

  // A look switched off hides its object, colliders and all.
  crate->getComponent<MeshRenderer>()->setEnabled(false);
  hero->getComponent<MeshRenderer>()->setEnabled(false);
  // This refills the list, so the item pointers taken above are not used from here on.
  builder.build(*rt.scene(), 1280, 720, list);
  EXPECT_EQ(itemOf(list, crate, DrawShape::Box), nullptr);
  EXPECT_EQ(itemOf(list, hero, DrawShape::Capsule), nullptr);
  EXPECT_EQ(itemOf(list, hidden, DrawShape::Box), nullptr) << "inactive objects are not drawn";
}

// Turns the hero to two headings and checks that the mark moves with him while the body's own
// position stays the same. Two yaws are needed: a mark fixed in the world's forward direction
// would pass the first alone.
TEST_F(DrawListTest, CharactersCarryAFacingMarkThatTurnsWithThem) {
  struct Case {
    float yaw;
    Vec3 facing;
  };
  for (Case k : {Case{0.0f, math::kForward}, Case{90.0f, math::kRight}}) {
    hero->setRotation(math::euler(Vec3{0.0f, k.yaw, 0.0f}));
    builder.build(*rt.scene(), 1280, 720, list);
    const DrawItem* body = itemOf(list, hero, DrawShape::Capsule);
    // The assertion must stop the test here: the mark is reached by stepping one item past `body`,
    // which needs a valid pointer into the list.
    ASSERT_NE(body, nullptr);
    expectNear(body->position, Vec3{0.0f, 0.9f, 5.0f}, "capsule centre");
    EXPECT_EQ(body->color, (Vec4{0.2f, 0.4f, 0.9f, 1.0f}));
    // The mark is the item after the body, in front of it at head height.
    const DrawItem& mark = *(body + 1);
    // The mark carries no object, so `itemOf` cannot find it. Its place directly after the body in
    // the list is what ties the two together.
    EXPECT_EQ(mark.object, nullptr);
    Vec3 ahead = mark.position - body->position;
    // The dot product measures how far the mark lies along the facing direction. At yaw 90 that
    // direction is +x, so a mark left on the +z side would give about 0 and fail.
    EXPECT_GT(glm::dot(ahead, k.facing), 0.2f) << "yaw " << k.yaw;
    // Measured from the capsule's centre at y = 0.9, so the mark sits above y = 1.2 on a body 1.8
    // tall.
    EXPECT_GT(ahead.y, 0.3f);
  }
}

// The camera stands at (0, 2, -10) unrotated and looks along +z, so the point (0, 2, 20) is on its
// axis, 30 units ahead, and must land at the origin of clip space.
TEST_F(DrawListTest, TheMainCameraPutsWhatItLooksAtInTheMiddle) {
  builder.build(*rt.scene(), 1280, 720, list);
  Vec4 clip = list.camera.projection * list.camera.view * Vec4{0.0f, 2.0f, 20.0f, 1.0f};
  // Dividing by w turns clip coordinates into the range -1 to 1 across the window, with 0 in the
  // middle.
  EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-4f);
  EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-4f);
  // Right of the camera is right on screen; above is up (left-handed world, y up).
  Vec4 right = list.camera.projection * list.camera.view * Vec4{3.0f, 4.0f, 20.0f, 1.0f};
  // The point is 3 to the right of the camera's axis and 2 above it, so both coordinates must be
  // positive; a mirrored axis in either matrix would flip one sign.
  EXPECT_GT(right.x / right.w, 0.0f);
  EXPECT_GT(right.y / right.w, 0.0f);
  expectNear(list.camera.position, Vec3{0.0f, 2.0f, -10.0f}, "camera position");
}

TEST_F(DrawListTest, TheMapLooksDownOnTheWholeLevelAndTracesThePlayersPath) {
  // The tag is what marks the hero as the player whose path the map draws. It is set before the
  // first build so that this build already records his starting point at z = 5.
  hero->setTag("Player");
  builder.options.topView = true;
  builder.build(*rt.scene(), 1280, 720, list);
  EXPECT_TRUE(list.camera.orthographic);
  EXPECT_TRUE(list.ui.size() == 1u && list.targets.empty()) << "the map's title only";
  // Captures the list by reference, so each call uses the camera of the most recent build.
  auto screen = [&](Vec3 p) {
    Vec4 c = list.camera.projection * list.camera.view * Vec4{p, 1.0f};
    return Vec2{c.x / c.w, c.y / c.w};
  };
  // +z up the screen, +x to the right, everything drawn inside the view.
  EXPECT_GT(screen({0, 0, 5}).y, screen({0, 0, -5}).y);
  EXPECT_GT(screen({5, 0, 0}).x, screen({-5, 0, 0}).x);
  for (const DrawItem& item : list.items) {
    Vec2 at = screen(item.position);
    // After the divide the window's edges are at -1 and 1, so this tests that the item's centre,
    // not its whole extent, is inside the view.
    EXPECT_TRUE(std::abs(at.x) <= 1.0f && std::abs(at.y) <= 1.0f) << item.position.z;
  }
  // The player's path: a line for each stretch he walked.
  size_t before = list.lines.size();
  // The builder sees the player only when it builds. The steps from z = 5 to 6 and from 6 to 7 are
  // therefore each followed by a build, and each adds one line to the path.
  hero->setPosition(Vec3{0.0f, 0.0f, 6.0f});
  builder.build(*rt.scene(), 1280, 720, list);
  hero->setPosition(Vec3{0.0f, 0.0f, 7.0f});
  builder.build(*rt.scene(), 1280, 720, list);
  EXPECT_EQ(list.lines.size(), before + 2);
}

// Picks the edges of two known boxes out of all overlay lines by their coordinates and colour,
// because the lines carry no object to search by. Other colliders add lines as well, so the total
// is not checked.
TEST_F(DrawListTest, TheDebugOverlayOutlinesCollidersAndTriggers) {
  builder.build(*rt.scene(), 1280, 720, list);
  EXPECT_TRUE(list.lines.empty()) << "no overlay unless asked";
  builder.options.debug = true;
  builder.build(*rt.scene(), 1280, 720, list);
  auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-3f; };
  // Both counts must reach exactly 12: fewer means a missing edge, more means one drawn twice.
  int wallEdges = 0, triggerEdges = 0;
  for (const DrawLine& l : list.lines) {
    // The wall's box: x from -4.25 to -3.75; the trigger's unit box at the origin.
    bool onWall = std::abs(std::abs(l.from.x + 4.0f) - 0.25f) < 1e-3f;
    // Taking absolute values folds the eight corners of the box onto (0.5, 0.5, 0.5), so one
    // comparison accepts a line between any two of them.
    bool onTrigger = near(glm::abs(l.from), Vec3{0.5f}) && near(glm::abs(l.to), Vec3{0.5f});
    // Green has little red and yellow has much of it, so the two colour tests cannot both hold for
    // one line. A solid box outlined as a trigger would fail its count.
    if (onWall && l.color.g > 0.9f && l.color.r < 0.5f) ++wallEdges;
    if (onTrigger && l.color.r > 0.9f && l.color.g > 0.8f) ++triggerEdges;
  }
  EXPECT_EQ(wallEdges, 12) << "a solid box's twelve edges, green";
  EXPECT_EQ(triggerEdges, 12) << "a trigger's, yellow";
}

TEST_F(DrawListTest, TheFollowViewWatchesFromBehindThePlayer) {
  hero->setTag("Player");
  hero->setRotation(math::euler(Vec3{0.0f, 90.0f, 0.0f}));  // facing +x
  builder.options.followPlayer = true;
  builder.build(*rt.scene(), 1280, 720, list);
  // The hero stands at x = 0 and faces +x, so behind him is the negative side and the camera must
  // be below x = -3.
  EXPECT_LT(list.camera.position.x, hero->position().x - 3.0f) << "behind him";
  // The view is aimed at a point 1.2 above his feet, not at his position, so that is the point
  // that must land in the middle of the window.
  Vec4 c = list.camera.projection * list.camera.view * Vec4{hero->position() + Vec3{0, 1.2f, 0}, 1};
  EXPECT_NEAR(c.x / c.w, 0.0f, 1e-4f);
  EXPECT_NEAR(c.y / c.w, 0.0f, 1e-4f);
}

// Two builds come first so that the builder and the list can grow their storage to what this scene
// needs. Only the third is counted. The debug overlay is on so that the line storage is covered
// too.
TEST_F(DrawListTest, ASteadyFrameAllocatesNothing) {
  builder.options.debug = true;
  builder.build(*rt.scene(), 1280, 720, list);
  builder.build(*rt.scene(), 1280, 720, list);
  CountAllocations counting;
  builder.build(*rt.scene(), 1280, 720, list);
  EXPECT_EQ(counting.count(), 0u);
}

// Checks the placement arithmetic directly, without a scene. Here y grows upward and `min` is the
// lower left corner, unlike the window rectangles of the draw list, which are measured from the
// top.
TEST(UiPlacement, AnchorsPivotSizeAndOffset) {
  const LayoutRect parent{Vec2{0.0f}, Vec2{1280.0f, 720.0f}};
  // `scale` multiplies size and offset but not the parent. At half scale, size (200, 100) becomes
  // (100, 50) and offset (10, -10) becomes (5, -5): from the top-left corner at y = 720, the top
  // is at 715 and the bottom at 665.
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, size, offset;
    float scale;
    Vec2 min, extent;
  };
  // With equal anchors the size stands by itself; with anchors apart it is added to the span
  // between them. So -40 in a span of 1280 gives 1240, a margin of 20 on each side. A size that
  // comes out negative is clamped to 0, and the element keeps its pivot's place at x = 640.
  const Case cases[] = {
      {"centred",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {200, 100},
       {0, 0},
       1,
       {540, 310},
       {200, 100}},
      {"bottom-right corner",
       {1, 0},
       {1, 0},
       {1, 0},
       {200, 100},
       {-20, 20},
       1,
       {1060, 20},
       {200, 100}},
      {"top-left at half scale",
       {0, 1},
       {0, 1},
       {0, 1},
       {200, 100},
       {10, -10},
       0.5f,
       {5, 665},
       {100, 50}},
      {"stretched with a margin",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {-40, -40},
       {0, 0},
       1,
       {20, 20},
       {1240, 680}},
      {"a bar across the bottom",
       {0, 0},
       {1, 0},
       {0.5f, 0},
       {0, 80},
       {0, 0},
       2,
       {0, 0},
       {1280, 160}},
      {"a negative size is empty",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {-10, 10},
       {0, 0},
       1,
       {640, 355},
       {0, 10}},
  };
  for (const Case& c : cases) {
    LayoutRect r =
        placeElement(c.anchorMin, c.anchorMax, c.pivot, c.size, c.offset, parent, c.scale);
    EXPECT_NEAR(r.min.x, c.min.x, 0.01f) << c.what;
    EXPECT_NEAR(r.min.y, c.min.y, 0.01f) << c.what;
    EXPECT_NEAR(r.size.x, c.extent.x, 0.01f) << c.what;
    EXPECT_NEAR(r.size.y, c.extent.y, 0.01f) << c.what;
  }
  // The first argument is the size the layout was designed for, the second the window. Here both
  // ratios are 0.5; in the next check they are 1.5 and 1, and the smaller keeps the whole design
  // visible.
  EXPECT_FLOAT_EQ(canvasScale({1280, 720}, {640, 360}), 0.5f);
  EXPECT_FLOAT_EQ(canvasScale({1280, 720}, {1920, 720}), 1.0f) << "the smaller ratio";
}

// A menu with one element for each way of being placed: pinned to a corner, stretched over the
// window, stacked by default, and hidden. The children of the canvas are created in drawing order,
// which the label and click tests depend on.
struct UiDrawTest : ::testing::Test, CoreFixture {
  DrawListBuilder builder;
  DrawList list;
  SceneObject *corner = nullptr, *panel = nullptr, *closed = nullptr, *first = nullptr,
              *second = nullptr, *label = nullptr, *stick = nullptr, *blocked = nullptr;

  void SetUp() override {
    addScene("menu", [this](Scene& s) {
      SceneObject& canvas = s.createObject("Canvas");
      canvas.addComponent<Canvas>();
      // A button pinned to the bottom-right corner.
      corner = &s.createObject("Pause", &canvas);
      corner->addComponent<Button>();
      auto& l = corner->addComponent<UiLayout>();
      // Sharing one value for anchors and pivot pins the button's own bottom-right corner to that
      // of the window. With the offset, it then covers x 1060 to 1260 and y 620 to 700 from the
      // top at 1280 by 720.
      l.anchorMin = l.anchorMax = l.pivot = Vec2{1.0f, 0.0f};
      l.size = Vec2{200.0f, 80.0f};
      l.offset = Vec2{-20.0f, 20.0f};
      // A shown panel with a backdrop, stretched with a margin, and a hidden one.
      panel = &s.createObject("Panel", &canvas);
      auto& pl = panel->addComponent<UiLayout>();
      pl.anchorMin = Vec2{0.0f};
      pl.anchorMax = Vec2{1.0f};
      // A negative size under stretched anchors is a margin: 100 less in each direction leaves 50
      // on each side.
      pl.size = Vec2{-100.0f, -100.0f};
      auto& img = panel->addComponent<Image>();
      img.color = Vec3{0.0f, 0.0f, 0.5f};
      img.alpha = 0.8f;
      closed = &s.createObject("Closed", &canvas);
      closed->addComponent<Image>();
      closed->addComponent<Button>();
      // Hidden after its components are in place, so it would be both drawn and clickable but for
      // being inactive.
      closed->setActive(false);
      // Two buttons without a layout: a centred column; the first with a label of its own.
      first = &s.createObject("First", panel);
      first->addComponent<Button>();
      label = &s.createObject("Label", first);
      label->addComponent<Text>().text = "Play";
      second = &s.createObject("Second", panel);
      second->addComponent<Button>();
      stick = &s.createObject("Stick", &canvas);
      stick->addComponent<Stick>();
      auto& sl = stick->addComponent<UiLayout>();
      sl.anchorMin = sl.anchorMax = Vec2{0.0f};
      sl.pivot = Vec2{0.0f};
      sl.size = Vec2{160.0f};
      sl.offset = Vec2{40.0f};
    });
    start("menu");
    frames(1);
  }
};

// The expected rectangles are written as formulas in W, H and s, so one set of checks serves all
// three windows. The 1920 by 720 window is wider but not taller, which shows that elements move
// with their anchors while their scale stays 1.
TEST_F(UiDrawTest, RectanglesFollowTheLayoutAtEveryWindowSize) {
  struct Size {
    int w, h;
    float scale;
  };
  for (Size size : {Size{1280, 720, 1.0f}, Size{640, 360, 0.5f}, Size{1920, 720, 1.0f}}) {
    std::string at = std::to_string(size.w) + "x" + std::to_string(size.h);
    builder.build(*rt.scene(), size.w, size.h, list);
    float W = static_cast<float>(size.w), H = static_cast<float>(size.h), s = size.scale;
    const UiTarget* pause = targetOf(list, corner);
    ASSERT_NE(pause, nullptr) << at;
    EXPECT_TRUE(pause->button);
    // The layout measures up from the bottom and the window down from the top, so the top edge is
    // H - (20 + 80) * s. At 640 by 360 the rectangle is (530, 310, 100, 40).
    expectRect(pause->rect, {W - 220 * s, H - 100 * s, 200 * s, 80 * s}, "pause " + at);

    const UiTarget* stickTarget = targetOf(list, stick);
    ASSERT_NE(stickTarget, nullptr) << at;
    EXPECT_FALSE(stickTarget->button);
    // The same flip for the bottom-left corner: the offset of 40 plus the height of 160 puts the
    // top at H - 200 * s.
    expectRect(stickTarget->rect, {40 * s, H - 200 * s, 160 * s, 160 * s}, "stick " + at);

    // The panel's backdrop: its colour and its stretched rectangle.
    bool backdrop = false;
    // The panel's colour is unique in this menu, with the image's separate alpha as the fourth
    // component, so it identifies the backdrop among the drawn rectangles.
    for (const UiItem& item : list.ui)
      if (item.kind == UiKind::Rect && item.color == Vec4{0.0f, 0.0f, 0.5f, 0.8f}) {
        backdrop = true;
        expectRect(item.rect, {50 * s, 50 * s, W - 100 * s, H - 100 * s}, "panel " + at);
      }
    EXPECT_TRUE(backdrop) << at;

    // The column: same width, centred in the panel, the first above the second.
    const UiTarget* a = targetOf(list, first);
    const UiTarget* b = targetOf(list, second);
    ASSERT_TRUE(a && b) << at;
    EXPECT_NEAR(a->rect.center().x, W / 2, 0.01f) << at;
    EXPECT_NEAR(b->rect.center().x, W / 2, 0.01f) << at;
    // Window y grows downward, so the first button is above when its bottom edge is no lower than
    // the top of the second. The small allowance accepts touching edges.
    EXPECT_LT(a->rect.y + a->rect.h, b->rect.y + 0.01f) << at;
    EXPECT_NEAR(a->rect.h, b->rect.h, 0.01f) << at;
    // The average of the column's top and bottom edges is its middle. The panel's margins are
    // equal, so its middle is also that of the window.
    EXPECT_NEAR((a->rect.y + b->rect.y + b->rect.h) / 2, H / 2, 0.01f) << "centred " << at;
  }
}

TEST_F(UiDrawTest, HiddenElementsAreNeitherDrawnNorTargets) {
  builder.build(*rt.scene(), 1280, 720, list);
  EXPECT_EQ(targetOf(list, closed), nullptr);
  EXPECT_EQ(list.targets.size(), 5u);  // pause, the panel, first, second, stick
  // No frame runs between the change and the next build, so the builder has to read the active
  // state at build time.
  closed->setActive(true);
  builder.build(*rt.scene(), 1280, 720, list);
  EXPECT_NE(targetOf(list, closed), nullptr);
}

// A button with a text child shows that text in place of its object's name, so "First" does not
// appear. The texts come in drawing order, with the panel's children between "Pause" and "Stick",
// and the hidden element adds none.
TEST_F(UiDrawTest, ButtonsAndTouchControlsAreLabelledByTheirTextOrTheirName) {
  builder.build(*rt.scene(), 1280, 720, list);
  std::vector<std::string> texts;
  for (const UiItem& item : list.ui)
    if (item.kind == UiKind::Text) texts.emplace_back(item.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Pause", "Play", "Second", "Stick"}));
  // The label child fills its button.
  const UiTarget* a = targetOf(list, first);
  for (const UiItem& item : list.ui)
    if (item.text == "Play") expectRect(item.rect, a->rect, "label");
}

TEST_F(UiDrawTest, APanelTakesAClickThatLandsOnIt) {
  // The pause button lies partly under the panel, which is drawn after it.
  builder.build(*rt.scene(), 1280, 720, list);
  const UiTarget* pause = targetOf(list, corner);
  ASSERT_NE(pause, nullptr);
  // Copied by value, because the last check uses this point after a rebuild, when `pause` no
  // longer refers to the current list.
  const Vec2 pauseCenter = pause->rect.center();
  // Where targets overlap, the one drawn last wins. The button's centre is (1160, 660), and the
  // panel reaches x = 1230 and y = 670, so the panel covers it.
  const UiTarget* underPanel = list.targetAt(pauseCenter);
  ASSERT_NE(underPanel, nullptr);
  // The panel's target has no object: it stops the click without passing it to anyone.
  EXPECT_EQ(underPanel->object, nullptr) << "the panel takes it, not the button under it";
  // At y = 690 the point is below the panel's edge at 670 but still inside the button, which ends
  // at 700.
  EXPECT_EQ(list.targetAt(Vec2{pause->rect.center().x, 690.0f})->object, corner)
      << "the button's part clear of the panel";
  EXPECT_EQ(list.targetAt(targetOf(list, first)->rect.center())->object, first)
      << "the panel's own buttons lie on it";
  // The panel begins at y = 50, so this point near the top is over no target.
  EXPECT_EQ(list.targetAt(Vec2{640.0f, 20.0f}), nullptr);
  // Hidden, the panel takes nothing.
  panel->setActive(false);
  builder.build(*rt.scene(), 1280, 720, list);
  EXPECT_EQ(list.targetAt(pauseCenter)->object, corner);
}

// Scenes written before layouts existed still look right: elements at a local position,
// locked buttons, panels with a title, and menus without a world.
TEST(UiDefaults, DerivedFromWhatTheSceneAlreadySays) {
  // A plain test without a fixture class, so the core is a local object and its members are
  // reached through `f`.
  CoreFixture f;
  SceneObject *tile = nullptr, *lock = nullptr, *panel = nullptr, *inside = nullptr;
  f.addScene("menu", [&](Scene& s) {
    SceneObject& canvas = s.createObject("Canvas");
    canvas.addComponent<Canvas>();
    tile = &s.createObject("Level3", &canvas);
    // Without a layout, the local position is an offset from the middle of the window, with y up.
    tile->setLocalPosition(Vec3{200.0f, -100.0f, 0.0f});
    lock = &s.createObject("Lock", tile);
    // The button counts as locked while this object is active; switching the object off below is
    // what removes the "locked" text.
    tile->addComponent<Button>().blockedBy = lock;
    panel = &s.createObject("Panel", &canvas);
    panel->addComponent<Text>().text = "Paused";
    panel->getComponent<Text>()->size = 40.0f;
    inside = &s.createObject("Resume", panel);
    inside->addComponent<Button>();
  });
  f.start("menu");
  f.frames(1);
  DrawListBuilder builder;
  DrawList list;
  builder.build(*f.rt.scene(), 1280, 720, list);

  EXPECT_FALSE(list.grid) << "nothing in the world: a menu";
  const UiTarget* t = targetOf(list, tile);
  ASSERT_NE(t, nullptr);
  EXPECT_NEAR(t->rect.center().x, 640.0f + 200.0f, 0.01f);
  EXPECT_NEAR(t->rect.center().y, 360.0f + 100.0f, 0.01f) << "y up";

  // Collects copies from the current list on each call, so the helpers below see the latest build.
  auto texts = [&] {
    std::vector<std::pair<std::string, ScreenRect>> out;
    for (const UiItem& item : list.ui)
      if (item.kind == UiKind::Text) out.emplace_back(std::string(item.text), item.rect);
    return out;
  };
  auto hasText = [&](const std::string& what) {
    for (const auto& [text, rect] : texts())
      if (text == what) return true;
    return false;
  };
  EXPECT_TRUE(hasText("locked"));
  lock->setActive(false);
  builder.build(*f.rt.scene(), 1280, 720, list);
  EXPECT_FALSE(hasText("locked")) << "an open level is not shaded";

  // The title across the panel's top; its button centred in the rest, below the title.
  ScreenRect title;
  // If the title were not drawn, the rectangle would keep its default values and the height check
  // would fail.
  for (const auto& [text, rect] : texts())
    if (text == "Paused") title = rect;
  EXPECT_NEAR(title.y, 0.0f, 0.01f);
  EXPECT_NEAR(title.h, 80.0f, 0.01f);
  const UiTarget* resume = targetOf(list, inside);
  ASSERT_NE(resume, nullptr);
  EXPECT_GT(resume->rect.y, title.y + title.h);
  // The title takes the top 80 pixels, so the button is centred in the remaining 640, at 80 + 320
  // = 400.
  EXPECT_NEAR(resume->rect.center().y, 80.0f + (720.0f - 80.0f) / 2, 0.01f);
}

// A speech bubble over its speaker: it stands over his head with a tail toward it and a tab
// that names him, stays on screen when he is not (the tab then points his way), and keeps
// clear of the controls drawn before it.
TEST(SpeechBubbles, StandOverTheSpeakerAndKeepClearOfTheControls) {
  CoreFixture f;
  SceneObject *speaker = nullptr, *bubble = nullptr, *control = nullptr;
  f.addScene("talk", [&](Scene& s) {
    SceneObject& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.setPosition(Vec3{0.0f, 1.5f, -10.0f});
    cam.addComponent<Camera>();
    speaker = &s.createObject("Boss");
    speaker->setPosition(Vec3{0.0f, 0.0f, 5.0f});
    SceneObject& canvas = s.createObject("Canvas");
    canvas.addComponent<Canvas>();
    control = &s.createObject("Kick", &canvas);
    control->addComponent<Button>();
    auto& cl = control->addComponent<UiLayout>();
    cl.anchorMin = cl.anchorMax = cl.pivot = Vec2{0.5f, 0.5f};
    cl.size = Vec2{200.0f, 120.0f};
    // Kept out of the way until the last part, so that the first checks see the bubble at its
    // natural place.
    control->setActive(false);
    bubble = &s.createObject("Talk", &canvas);
    bubble->addComponent<Image>();
    bubble->addComponent<Text>().text = "Finish it if you can.";
    auto& l = bubble->addComponent<UiLayout>();
    l.size = Vec2{400.0f, 100.0f};
    // Following an object replaces placement by anchors: the bubble is put where the speaker
    // appears on screen.
    l.follow = speaker;
    l.speaker = "The boss";
  });
  f.start("talk");
  DrawListBuilder builder;
  DrawList list;
  auto bubbleRect = [&] {
    for (const UiItem& item : list.ui)
      if (item.kind == UiKind::Text && item.text == "Finish it if you can.") return item.rect;
    // A non-fatal failure, since gtest's fatal assertions cannot be used in a function that
    // returns a value.
    ADD_FAILURE() << "no bubble";
    return ScreenRect{};
  };
  auto has = [&](std::string_view text) {
    return std::any_of(list.ui.begin(), list.ui.end(),
                       [&](const UiItem& i) { return i.kind == UiKind::Text && i.text == text; });
  };
  // Projects the point 2.2 above the speaker's position to window pixels: the range -1 to 1 maps
  // to 0 to 1280 in x, and to 720 down to 0 in y.
  auto headOnScreen = [&] {
    const Vec4 c = list.camera.projection * list.camera.view *
                   Vec4{speaker->position() + Vec3{0.0f, 2.2f, 0.0f}, 1.0f};
    return Vec2{(c.x / c.w * 0.5f + 0.5f) * 1280.0f, (0.5f - c.y / c.w * 0.5f) * 720.0f};
  };
  // In view: centred over the point above his head, a tail's length above it, named.
  builder.build(*f.rt.scene(), 1280, 720, list);
  ScreenRect r = bubbleRect();
  const Vec2 head = headOnScreen();
  EXPECT_NEAR(r.center().x, head.x, 0.5f);
  // The bubble's bottom edge is 24 pixels above the projected point, which leaves room for the
  // tail.
  EXPECT_NEAR(r.y + r.h, head.y - 24.0f, 0.5f);
  EXPECT_TRUE(has("The boss"));
  EXPECT_FALSE(has(">") || has("<") || has("^") || has("v"));
  // Finds the tail by geometry: a rectangle that starts at the bubble's bottom edge and is
  // narrower than the bubble.
  const bool tail = std::any_of(list.ui.begin(), list.ui.end(), [&](const UiItem& i) {
    return i.kind == UiKind::Rect && std::abs(i.rect.y - (r.y + r.h)) < 0.5f && i.rect.w < r.w;
  });
  EXPECT_TRUE(tail) << "a tail from its bottom edge";
  // Off to the right, and behind the camera: on screen still, pointing his way.
  struct Case {
    Vec3 at;
    const char* arrow;
  };
  // Sixty units aside at a depth of 15 is far outside the view. In the last case z = -30 is behind
  // the camera at z = -10, where a plain projection would mirror the point.
  for (const Case& c : {Case{{60.0f, 0.0f, 5.0f}, ">"}, Case{{-60.0f, 0.0f, 5.0f}, "<"},
                        Case{{0.0f, 0.0f, -30.0f}, "v"}}) {
    speaker->setPosition(c.at);
    builder.build(*f.rt.scene(), 1280, 720, list);
    r = bubbleRect();
    EXPECT_GE(r.x, 0.0f) << c.arrow;
    EXPECT_LE(r.x + r.w, 1280.0f) << c.arrow;
    EXPECT_GE(r.y - 30.0f, 0.0f) << c.arrow << ": the tab too";
    EXPECT_LE(r.y + r.h, 720.0f) << c.arrow;
    EXPECT_TRUE(has("The boss") && has(c.arrow)) << c.arrow;
  }
  // A control where the bubble would stand: it moves clear of it.
  speaker->setPosition(Vec3{0.0f, -1.2f, 5.0f});
  control->setActive(true);
  builder.build(*f.rt.scene(), 1280, 720, list);
  r = bubbleRect();
  // The control was created before the bubble, so its target comes first in the list.
  const ScreenRect kick = list.targets.front().rect;
  // Two rectangles overlap when they overlap in both axes; the strict comparisons let edges that
  // merely touch pass.
  const bool overlaps =
      r.x < kick.x + kick.w && kick.x < r.x + r.w && r.y < kick.y + kick.h && kick.y < r.y + r.h;
  EXPECT_FALSE(overlaps) << r.x << "," << r.y << " " << kick.x << "," << kick.y;
}

}  // namespace
