// The draw list's characters and feedback, on small scenes built in code: figures that walk
// and stand, a hurt character's flash and bar, the player's minimap, the HUD under a covering
// panel, and the goal line following its count.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/CoreFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/DrawListBuilder.h"
#include "platform/services/Camera.h"
#include "platform/services/MeshRenderer.h"
#include "platform/services/MinimapItem.h"
#include "platform/services/ViewSources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GoalLine.h"
#include "platform/ui/Image.h"
#include "platform/ui/PanelCover.h"
#include "platform/ui/UiLayout.h"
#include "support/AllocationCounter.h"

using namespace sf;
using namespace sf::test;

namespace {

/// A character's health as the view reads it.
class Health : public Behaviour, public Vitals {
  SF_COMPONENT(Health, Behaviour)
 public:
  static void describe(TypeBuilder<Health>&) {}
  // Tests write this directly. The builder has to notice a hurt or a death by comparing it between
  // builds, since nothing announces the change.
  float health = 100.0f;
  float vitalsHealth() const override { return health; }
  float vitalsMaxHealth() const override { return 100.0f; }
  // Derived from the health, so setting it to 0 is all a test does to kill a character.
  bool vitalsDead() const override { return health <= 0.0f; }
};
SF_DEFINE_COMPONENT(Health)

/// An aim canvas as the view reads it: its reticle, valid or not, at the centre or over a point.
class Aim : public Behaviour, public AimReticle {
  SF_COMPONENT(Aim, Behaviour)
 public:
  static void describe(TypeBuilder<Aim>&) {}
  // The object that stands for the reticle on the canvas; the builder asks for it through the
  // `AimReticle` interface.
  SceneObject* reticle = nullptr;
  bool valid = false, onPoint = false;
  Vec3 point{0.0f};
  const SceneObject* reticleObject() const override { return reticle; }
  bool reticleValid() const override { return valid; }
  bool reticleOnWorldPoint() const override { return onPoint; }
  Vec3 reticleWorldPoint() const override { return point; }
};
SF_DEFINE_COMPONENT(Aim)

const Vec4 kWalkerCoat{0.8f, 0.2f, 0.2f, 1.0f};

// A small street shared by all the tests: three figures, a character drawn as a box, two minimap
// icons, an aim canvas, a goal line and a hidden covering panel. Tests change a component, run
// frames to advance the scene's time, then call `build` and inspect the list.
struct LooksTest : ::testing::Test, CoreFixture {
  DrawListBuilder builder;
  DrawList list;
  SceneObject *player = nullptr, *walker = nullptr, *stander = nullptr;
  SceneObject *ahead = nullptr, *right = nullptr, *panel = nullptr, *goal = nullptr;
  SceneObject* crate = nullptr;
  Aim* aim = nullptr;

  // Gives a character the parts that make it a figure, an animator and a capsule, plus a look for
  // the coat colour and a health to read. The capsule's centre is half its height up, so the feet
  // are at the object's position.
  static SceneObject& character(Scene& s, const char* name, Vec3 at, Vec3 coat) {
    SceneObject& o = s.createObject(name);
    o.setPosition(at);
    auto& capsule = o.addComponent<CapsuleCollider>();
    capsule.setCenter(Vec3{0.0f, 0.9f, 0.0f});
    capsule.setRadius(0.3f);
    capsule.setHeight(1.8f);
    o.addComponent<Animator>();
    o.addComponent<MeshRenderer>().color = coat;
    o.addComponent<Health>();
    return o;
  }

  void SetUp() override {
    addScene("street", [this](Scene& s) {
      SceneObject& cam = s.createObject("Main Camera");
      cam.setTag("MainCamera");
      cam.setPosition(Vec3{0.0f, 3.0f, -8.0f});
      cam.addComponent<Camera>();
      player = &character(s, "Player", Vec3{0.0f}, Vec3{0.1f, 0.4f, 0.9f});
      player->setTag("Player");
      // Built from the same constant that the walking test searches for, less its alpha, which the
      // builder fills in as 1.
      walker = &character(s, "Walker", Vec3{-2.0f, 0.0f, 4.0f}, Vec3{kWalkerCoat});
      stander = &character(s, "Stander", Vec3{2.0f, 0.0f, 4.0f}, Vec3{0.3f, 0.6f, 0.3f});
      // Two icons: 5 m north and 5 m east of the player.
      ahead = &s.createObject("North");
      ahead->setPosition(Vec3{0.0f, 0.0f, 5.0f});
      ahead->addComponent<MinimapItem>();
      right = &s.createObject("East");
      right->setPosition(Vec3{5.0f, 0.0f, 0.0f});
      right->addComponent<MinimapItem>();
      // A character whose look asks for a box is a box.
      crate = &character(s, "Crate", Vec3{4.0f, 0.0f, 6.0f}, Vec3{0.5f});
      crate->getComponent<MeshRenderer>()->shape = MeshShape::Box;
      SceneObject& canvas = s.createObject("Canvas");
      canvas.addComponent<Canvas>();
      SceneObject& aimGroup = s.createObject("Aim", &canvas);
      aim = &aimGroup.addComponent<Aim>();
      aim->reticle = &s.createObject("Reticle", &aimGroup);
      aim->reticle->addComponent<Image>();
      aim->reticle->addComponent<UiLayout>().size = Vec2{10.0f, 10.0f};
      goal = &s.createObject("Goal", &canvas);
      auto& line = goal->addComponent<GoalLine>();
      // `{count}` stands for the number of active objects with the tags below. The two targets
      // made at the end give "Targets left: 2".
      line.text = "Targets left: {count}";
      line.countTags = {"Destroy"};
      line.announceSeconds = 0.0f;
      auto& layout = goal->addComponent<UiLayout>();
      layout.anchorMin = layout.anchorMax = layout.pivot = Vec2{0.0f, 1.0f};
      layout.size = Vec2{500.0f, 40.0f};
      panel = &s.createObject("YouWon", &canvas);
      panel->addComponent<Image>();
      panel->addComponent<PanelCover>();
      // Hidden at the start so that the whole HUD shows; the tests that need it covered switch
      // this on.
      panel->setActive(false);
      for (const char* name : {"Target1", "Target2"}) s.createObject(name).setTag("Destroy");
    });
    start("street");
    frames(1);
  }

  // The fixed window size is what the tests' pixel numbers rest on, such as 640 and 360 for the
  // middle.
  void build() { builder.build(*rt.scene(), 1280, 720, list); }

  // Returns copies, not pointers, so a test can keep the parts of one build and compare them with
  // those of a later one. Items drawn without an object, such as marks, are not found this way.
  std::vector<DrawItem> partsOf(const SceneObject* o) const {
    std::vector<DrawItem> parts;
    for (const DrawItem& i : list.items)
      if (i.object == o) parts.push_back(i);
    return parts;
  }
  /// The lowest parts' positions: the feet.
  static std::pair<Vec3, Vec3> feetOf(std::vector<DrawItem> parts) {
    // Takes the two lowest boxes as the feet and orders them by x, so that the left one comes
    // first in each build and the pairs can be compared. With fewer than two boxes both positions
    // are zero.
    std::vector<DrawItem> boxes;
    for (const DrawItem& p : parts)
      if (p.shape == DrawShape::Box) boxes.push_back(p);
    std::sort(boxes.begin(), boxes.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.position.y < b.position.y; });
    if (boxes.size() < 2) return {};
    Vec3 a = boxes[0].position, b = boxes[1].position;
    return a.x < b.x ? std::pair{a, b} : std::pair{b, a};
  }
  bool anyTextSaying(std::string_view words) const {
    for (const UiItem& u : list.ui)
      if (u.kind == UiKind::Text && u.text.find(words) != std::string_view::npos) return true;
    return false;
  }
};

// Walks one figure while the other stands, and compares both over the same quarter second. The
// walker's own travel is subtracted, so what remains is the swing of the limbs.
TEST_F(LooksTest, AWalkingFiguresLimbsMoveWhileAStandingOnesFeetStayPut) {
  auto walk = [&](int n) {
    for (int i = 0; i < n; ++i) {
      // A step of 0.025 m per frame at 60 frames a second. Each step is followed by a frame and a
      // build, so the builder can follow the movement.
      walker->translate(Vec3{0.0f, 0.0f, 1.5f / 60.0f});  // 1.5 m/s
      frames(1);
      build();
    }
  };
  // Half a second of walking first, so the comparison starts from a walk already under way.
  walk(30);
  std::vector<DrawItem> before = partsOf(walker);
  auto standBefore = feetOf(partsOf(stander));
  walk(15);  // a quarter second
  std::vector<DrawItem> after = partsOf(walker);
  auto standAfter = feetOf(partsOf(stander));

  ASSERT_GE(before.size(), 14u) << "head, torso, pelvis, arms, legs, hands, feet";
  // The parts are paired by index below, which needs both builds to give the same number in the
  // same order.
  ASSERT_EQ(before.size(), after.size());
  // Relative to the body, which has moved on: some limbs swung by more than 10 cm.
  Vec3 shift{0.0f, 0.0f, 1.5f * 0.25f};
  float most = 0.0f;
  // The shift is 15 * 0.025 = 0.375 m. The largest difference is enough, since some parts, such as
  // the torso, may hardly swing.
  for (size_t i = 0; i < before.size(); ++i)
    most = std::max(most, glm::length(after[i].position - shift - before[i].position));
  EXPECT_GT(most, 0.10f) << "the walk cycle moves the limbs";
  // The coat is the look's colour; the figure stands on its capsule's bottom.
  EXPECT_TRUE(std::any_of(before.begin(), before.end(),
                          [](const DrawItem& p) { return p.color == kWalkerCoat; }));
  for (const DrawItem& p : before) EXPECT_GT(p.position.y, 0.0f);
  // Standing: the feet do not slide.
  EXPECT_LT(glm::length(standAfter.first - standBefore.first), 0.01f);
  EXPECT_LT(glm::length(standAfter.second - standBefore.second), 0.01f);
}

TEST_F(LooksTest, CharactersAreFiguresUnlessTheirLookSaysOtherwise) {
  build();
  EXPECT_GE(partsOf(walker).size(), 15u) << "an animator and a capsule: a figure";
  ASSERT_EQ(partsOf(crate).size(), 1u) << "a box look keeps its box";
  EXPECT_EQ(partsOf(crate)[0].shape, DrawShape::Box);
  // Every figure stands on a translucent shadow.
  int shadows = 0;
  // Shadows are recognised as black and translucent. The crate is a character too, but drawn as a
  // box it has none, hence three and not four.
  for (const DrawItem& i : list.items)
    if (i.color.a < 1.0f && i.color.r == 0.0f) ++shadows;
  EXPECT_EQ(shadows, 3) << "the player, the walker and the stander";

  // A figure look of no height, or scaled to nothing, is posed at the ordinary size.
  for (Vec3 size : {Vec3{0.6f, 0.0f, 0.6f}, Vec3{-0.6f, -1.8f, 0.6f}}) {
    auto* look = stander->getComponent<MeshRenderer>();
    look->shape = MeshShape::Figure;
    look->size = size;
    // The first size has no height and keeps the ordinary scale; the second is negative and also
    // scales the object to zero. Both would give a useless height if taken as they are.
    stander->setLocalScale(size.y < 0.0f ? Vec3{0.0f} : Vec3{1.0f});
    build();
    std::vector<DrawItem> parts = partsOf(stander);
    ASSERT_GE(parts.size(), 15u);
    for (const DrawItem& p : parts) {
      // One infinite or undefined component makes the sum non-finite, so a single test covers all
      // three.
      EXPECT_TRUE(std::isfinite(p.position.x + p.position.y + p.position.z));
      EXPECT_TRUE(std::isfinite(p.size.x + p.size.y + p.size.z) && p.size.y > 0.0f);
    }
  }
}

TEST_F(LooksTest, TheReticleIsACrossThatShowsWhetherTheAimIsValid) {
  // Averages the centres of the rectangles in one colour, which for a symmetric cross is its
  // middle. With fewer than four it returns (-1, -1), a point outside the window, to mean that no
  // cross was drawn.
  auto crossAt = [&](Vec4 color) {
    Vec2 sum{0.0f};
    int n = 0;
    for (const UiItem& u : list.ui)
      if (u.kind == UiKind::Rect && u.color == color) {
        sum += u.rect.center();
        ++n;
      }
    return n >= 4 ? sum / static_cast<float>(n) : Vec2{-1.0f};
  };
  const Vec4 green{0.35f, 1.0f, 0.45f, 1.0f}, red{1.0f, 0.30f, 0.25f, 1.0f};
  aim->valid = true;
  build();
  Vec2 at = crossAt(green);
  EXPECT_NEAR(at.x, 640.0f, 1.0f);
  EXPECT_NEAR(at.y, 360.0f, 1.0f);
  // The colours exclude each other: the valid cross must not leave a red one beside it.
  EXPECT_EQ(crossAt(red), Vec2{-1.0f});

  // Invalid, and over a world point: red, where that point is on screen.
  aim->valid = false;
  aim->onPoint = true;
  aim->point = Vec3{2.0f, 1.5f, 4.0f};
  build();
  Vec4 clip = list.camera.projection * list.camera.view * Vec4{aim->point, 1.0f};
  // The same mapping from clip space to window pixels that the cross has to follow, with y turned
  // over because the window counts from the top.
  Vec2 expected{(clip.x / clip.w * 0.5f + 0.5f) * 1280.0f,
                (0.5f - clip.y / clip.w * 0.5f) * 720.0f};
  at = crossAt(red);
  EXPECT_NEAR(at.x, expected.x, 1.0f);
  EXPECT_NEAR(at.y, expected.y, 1.0f);
  EXPECT_EQ(crossAt(green), Vec2{-1.0f});

  // Under a covering panel the aim canvas is left off.
  panel->setActive(true);
  frames(1);
  build();
  EXPECT_EQ(crossAt(red), Vec2{-1.0f});
}

TEST_F(LooksTest, AHurtCharacterFlashesWhiteAndShowsABarThatGoes) {
  // The coat of the stander is green, so a pure white part can only come from the flash.
  auto whiteParts = [&] {
    int n = 0;
    for (const DrawItem& p : partsOf(stander))
      if (p.color == Vec4{1.0f}) ++n;
    return n;
  };
  auto barsOverStander = [&] {
    // A bar sits over the head: above where the head is on screen, near its x.
    auto screen = [&](Vec3 p) {
      Vec4 clip = list.camera.projection * list.camera.view * Vec4{p, 1.0f};
      return Vec2{(clip.x / clip.w * 0.5f + 0.5f) * 1280.0f,
                  (0.5f - clip.y / clip.w * 0.5f) * 720.0f};
    };
    // The stander's position from the setup, raised to head height; it has to change along with
    // the setup.
    Vec2 head = screen(Vec3{2.0f, 1.7f, 4.0f});
    int n = 0;
    // The bar has no object to search by, so it is found by place and size: within 60 pixels of
    // the head in x, up to 120 above it, and less than 20 high.
    for (const UiItem& u : list.ui)
      if (u.kind == UiKind::Rect && std::abs(u.rect.center().x - head.x) < 60.0f &&
          u.rect.h < 20.0f && u.rect.y < head.y && u.rect.y > head.y - 120.0f)
        ++n;
    return n;
  };
  build();
  EXPECT_EQ(whiteParts(), 0);
  EXPECT_EQ(barsOverStander(), 0) << "no bar before a hurt";

  stander->getComponent<Health>()->health = 60.0f;
  // One frame passes, a sixtieth of a second, so the flash is still on when the list is built.
  frames(1);
  build();
  EXPECT_GE(whiteParts(), 10) << "the hurt flash";
  EXPECT_GE(barsOverStander(), 2) << "the bar's back and its fill";

  // Ten frames have now passed since the hurt, about 0.17 s, which is beyond the flash but within
  // the bar's time.
  frames(9);  // 0.15 s
  build();
  EXPECT_EQ(whiteParts(), 0) << "the flash lasts a tenth of a second";
  EXPECT_GE(barsOverStander(), 2) << "the bar stays a while";

  // Four seconds pass with a single build at the end, so the bar's life must be measured by the
  // scene's time and not by the number of builds.
  frames(240);
  build();
  EXPECT_EQ(barsOverStander(), 0) << "and goes";
}

TEST_F(LooksTest, ADeadCharacterFallsAndLiesAndGoesWhenHidden) {
  // The height of the topmost part's centre, used to tell standing from lying without knowing the
  // pose.
  auto highest = [&] {
    float top = 0.0f;
    for (const DrawItem& p : partsOf(stander)) top = std::max(top, p.position.y);
    return top;
  };
  build();
  EXPECT_GT(highest(), 1.4f) << "standing, the head is up";
  stander->getComponent<Health>()->health = 0.0f;
  frames(1);
  build();
  EXPECT_GT(highest(), 1.2f) << "the fall takes a moment";
  // Builds on each frame for one second, as the game would, so the fall is followed from start to
  // end.
  for (int i = 0; i < 60; ++i) {
    frames(1);
    build();
  }
  EXPECT_LT(highest(), 0.5f) << "a second later he lies on the ground";
  // Another second shows that the lying pose is held and the figure does not return to standing.
  frames(60);
  build();
  EXPECT_LT(highest(), 0.5f) << "and stays down";
  stander->setActive(false);
  frames(1);
  build();
  EXPECT_TRUE(partsOf(stander).empty()) << "hidden, the body is gone";
}

TEST_F(LooksTest, ABulletDrawsATracerAndLeavesASparkWhereItStops) {
  const Vec4 tracer{1.0f, 0.92f, 0.55f, 1.0f}, spark{1.0f, 0.85f, 0.35f, 1.0f};
  // Tracers and sparks are looked up by their colours, which are not otherwise used in this scene.
  // The copies stay valid after later builds.
  auto itemsOf = [&](Vec4 color) {
    std::vector<DrawItem> found;
    for (const DrawItem& i : list.items)
      if (i.color == color) found.push_back(i);
    return found;
  };
  struct Case {
    const char* what;
    Vec3 heading;
    bool sparks;
  };
  // A wall across the street 20 m north; nothing to the east.
  for (Case k : {Case{"into the wall", {0, 0, 1}, true}, Case{"into the open", {1, 0, 0}, false}}) {
    SCOPED_TRACE(k.what);
    SceneObject& wall = rt.scene()->createObject("Wall");
    wall.setPosition(Vec3{0.0f, 1.0f, 20.0f});
    wall.addComponent<BoxCollider>().setSize(Vec3{6.0f, 2.0f, 0.5f});
    SceneObject& bullet = rt.scene()->createObject("Bullet");
    bullet.addComponent<PhysicsBody>().setKinematic(true);
    Vec3 at = Vec3{0.0f, 1.0f, 12.0f};
    bullet.setPosition(at);
    // The first build gives the builder a starting position; the bullet's direction and speed can
    // only be seen from the next one on.
    frames(1);
    build();
    for (int i = 0; i < 2; ++i) {  // 2 m a frame: 120 m/s
      at += k.heading * 2.0f;
      bullet.setPosition(at);
      frames(1);
      build();
      ASSERT_EQ(itemsOf(tracer).size(), 1u) << "a streak in place of its look";
      // The middle of the streak is 0.6 m behind the bullet, against its heading, so it trails and
      // does not run ahead.
      EXPECT_LT(glm::length(itemsOf(tracer)[0].position - (at - k.heading * 0.6f)), 0.05f)
          << "behind it, along the way it came";
    }
    // The bullet is removed at z = 16, well short of the wall, as a fast bullet may vanish between
    // two frames.
    rt.scene()->destroy(bullet);
    frames(2);
    build();
    EXPECT_TRUE(itemsOf(tracer).empty());
    std::vector<DrawItem> sparks = itemsOf(spark);
    if (k.sparks) {
      ASSERT_EQ(sparks.size(), 1u);
      // The wall is centred at z = 20 and 0.5 thick, so its near face is at 19.75, which is 3.75 m
      // beyond the bullet's last place. The spark must be put where its path meets the wall.
      EXPECT_NEAR(sparks[0].position.z, 19.75f, 0.1f) << "on the wall's face";
    } else {
      EXPECT_TRUE(sparks.empty()) << "nothing to strike";
    }
    rt.scene()->destroy(wall);
    // Half a second lets the spark die out, so that the second case, which expects none, does not
    // see it.
    frames(30);
  }
}

TEST_F(LooksTest, TheMinimapShowsEachIconWhereItsObjectIsTurningWithThePlayer) {
  // Icons are told from the rest of the HUD by size, under 12 pixels a side, and must lie within
  // 1.5 pixels of the expected point.
  auto iconAt = [&](Vec2 where) {
    for (const UiItem& u : list.ui)
      if (u.kind == UiKind::Rect && u.rect.w < 12.0f && u.rect.h < 12.0f &&
          glm::length(u.rect.center() - where) < 1.5f)
        return true;
    return false;
  };
  struct Case {
    float yaw;
    Vec2 north, east;  // where the icons sit from the map's centre, in metres right and up
  };
  // Facing north, north is up; facing east, north is to his left and east straight up.
  for (Case k :
       {Case{0.0f, {0.0f, 5.0f}, {5.0f, 0.0f}}, Case{90.0f, {-5.0f, 0.0f}, {0.0f, 5.0f}}}) {
    player->setRotation(math::euler(Vec3{0.0f, k.yaw, 0.0f}));
    frames(1);
    build();
    const ScreenRect& map = builder.minimapRect();
    ASSERT_GT(map.w, 100.0f);
    EXPECT_GT(map.x, 640.0f) << "on the right";
    EXPECT_LT(map.y, 200.0f) << "at the top";
    // The map's width spans 36 m, 18 to each side of the player, so an icon 5 m away sits 5/36 of
    // the width from the centre.
    float perMetre = map.w / 36.0f;
    Vec2 c = map.center();
    // The expected offsets have up as positive and the window has down, hence the minus on y.
    EXPECT_TRUE(iconAt(c + Vec2{k.north.x, -k.north.y} * perMetre)) << "north, yaw " << k.yaw;
    EXPECT_TRUE(iconAt(c + Vec2{k.east.x, -k.east.y} * perMetre)) << "east, yaw " << k.yaw;
  }
  // An icon removed by the game is gone from the map.
  right->getComponent<MinimapItem>()->removeIcon(true);
  build();
  const ScreenRect& map = builder.minimapRect();
  // The player still faces east from the last case, so the removed east icon would be straight up
  // and the north icon, which must remain, is to the left.
  EXPECT_FALSE(iconAt(map.center() + Vec2{0.0f, -5.0f} * (map.w / 36.0f)));
  EXPECT_TRUE(iconAt(map.center() + Vec2{-5.0f, 0.0f} * (map.w / 36.0f)));
}

TEST_F(LooksTest, TheGoalLineFollowsItsCountAndTheHudGoesUnderACoveringPanel) {
  build();
  EXPECT_TRUE(anyTextSaying("Targets left: 2"));
  EXPECT_TRUE(anyTextSaying("HP")) << "the player's health";
  EXPECT_GT(builder.minimapRect().w, 0.0f);

  // Switching a target off is enough to take it out of the count, from 2 to 1; it need not be
  // destroyed.
  rt.scene()->findWithTag("Destroy")->setActive(false);
  frames(1);
  build();
  EXPECT_TRUE(anyTextSaying("Targets left: 1"));

  panel->setActive(true);
  frames(1);
  build();
  EXPECT_FALSE(anyTextSaying("Targets left")) << "the goal under the outcome panel";
  EXPECT_FALSE(anyTextSaying("HP")) << "health under the outcome panel";
  // A width of 0 is how the builder reports that no minimap was drawn.
  EXPECT_EQ(builder.minimapRect().w, 0.0f) << "the minimap under the outcome panel";
}

TEST_F(LooksTest, ACutScenesCameraLeavesOffTheAimCanvasWithThePlayersHealthAndMinimap) {
  const Vec4 green{0.35f, 1.0f, 0.45f, 1.0f};
  auto reticleShown = [&] {
    return std::any_of(list.ui.begin(), list.ui.end(),
                       [&](const UiItem& u) { return u.kind == UiKind::Rect && u.color == green; });
  };
  // A valid aim makes the cross green, the colour that `reticleShown` looks for.
  aim->valid = true;
  SceneObject& cutCamera = rt.scene()->createObject("Cut Camera");
  cutCamera.setPosition(Vec3{6.0f, 2.0f, 0.0f});
  // This camera has no "MainCamera" tag. While both are active the main one is used; the other
  // takes over once that is switched off.
  cutCamera.addComponent<Camera>();
  // The reference is taken while the camera is active and kept, so that it can be switched back on
  // later without another search by tag.
  SceneObject& main = *rt.scene()->findWithTag("MainCamera");
  frames(1);
  build();
  ASSERT_TRUE(reticleShown()) << "the main camera shows the scene: the whole HUD";

  main.setActive(false);
  frames(1);
  build();
  EXPECT_FALSE(reticleShown()) << "the aim canvas under the cut-scene's camera";
  EXPECT_FALSE(anyTextSaying("HP"));
  EXPECT_EQ(builder.minimapRect().w, 0.0f);
  EXPECT_TRUE(anyTextSaying("Targets left: 2")) << "the goal line stays";

  main.setActive(true);
  frames(1);
  build();
  EXPECT_TRUE(reticleShown());
}

TEST_F(LooksTest, ASteadyFrameWithFiguresAndHudAllocatesNothing) {
  // A hurt puts the flash and the bar into the list as well, so their storage is covered by the
  // measurement.
  stander->getComponent<Health>()->health = 50.0f;
  for (int i = 0; i < 3; ++i) {
    walker->translate(Vec3{0.0f, 0.0f, 0.03f});
    frames(1);
    build();
  }
  // Only the move and the build lie between the two readings; no frame runs there, so the scene's
  // own work is not counted.
  std::uint64_t before = allocationCount();
  walker->translate(Vec3{0.0f, 0.0f, 0.03f});
  build();
  EXPECT_EQ(allocationCount() - before, 0u);
}

}  // namespace
