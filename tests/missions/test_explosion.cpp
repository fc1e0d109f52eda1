// The explosion: its timeline from the scene's start, the panel buttons that move panels
// without stopping the timeline, and what a short effects list leaves undone.

#include <gtest/gtest.h>

#include <algorithm>

#include "missions/Explosion.h"
#include "missions/MissionFixture.h"
#include "platform/audio/AudioSource.h"

namespace sf::test {
namespace {

/// The explosion's scene: two cameras, two effects (or `effects` of them), two panels and the
/// button, with a 1 s clip before the blast.
struct ExplosionScene : KitFixture {
  explicit ExplosionScene(int effects = 2) {
    auto* clip1 = &clip("blastIn", 1.0);
    auto* blast = static_cast<AudioClipAsset*>(
        &rt.assets().add(std::make_unique<AudioClipAsset>("blast", 2.0)));
    addScene("s", [=](Scene& s) {
      placed(s, "Cam1", {0, 0, 0});
      for (const char* name : {"Cam2", "Effect0", "Effect1", "FirstPanel", "SecondPanel", "Btn"})
        placed(s, name, {0, 0, 0}).setActive(false);
      SceneObject& o = placed(s, "Explosion", {0, 0, 0});
      o.addComponent<AudioSource>().clip = blast;
      auto& e = o.addComponent<Explosion>();
      e.firstpanel = s.findPath("FirstPanel");
      e.secondpanel = s.findPath("SecondPanel");
      e.btn = s.findPath("Btn");
      for (int i = 0; i < effects; ++i)
        e.exploed.push_back(s.findPath("Effect" + std::to_string(i)));
      e.cam1 = s.findPath("Cam1");
      e.cam2 = s.findPath("Cam2");
      e.animation = clip1;
      e.aud = o.getComponent<AudioSource>();
    });
  }
  Explosion& explosion() { return *at("Explosion").getComponent<Explosion>(); }
  int blasts() { return at("Explosion").getComponent<AudioSource>()->playCount(); }
  void press(const char* op) { rt.callOperation(explosion(), op, std::nullopt); }
};

const std::vector<std::string> kWatched = {"Cam1",       "Cam2",        "Effect0", "Effect1",
                                           "FirstPanel", "SecondPanel", "Btn"};

TEST(Explosion, BlastThenEffectsThenTheCutThenThePanelsOnTheirTimes) {
  ExplosionScene t;
  t.rt.setTimeScale(0);  // the scene before was left paused
  t.start("s");
  Timeline timeline(t, kWatched);
  int blastFrame = -1;
  for (int frame = 0; frame < 1400; ++frame) {
    timeline.run(0.02);
    if (blastFrame < 0 && t.blasts() == 1) blastFrame = frame;
  }
  EXPECT_DOUBLE_EQ(t.rt.timeScale(), 1.0);
  EXPECT_EQ(blastFrame, 50);  // one clip length after the start (frame 0)
  EXPECT_EQ(t.blasts(), 1);
  // Times count from the start; the cut is at 1.9 s.
  EXPECT_EQ(timeline.events,
            (std::vector<std::string>{"1.10 +Effect0", "1.90 -Cam1", "1.90 +Cam2", "1.90 +Effect1",
                                      "1.90 +FirstPanel", "12.90 -FirstPanel", "12.90 +SecondPanel",
                                      "25.90 -SecondPanel", "25.90 +Btn"}));
  EXPECT_TRUE(t.errors().empty()) << t.errors().front();
}

TEST(Explosion, TheButtonsMovePanelsButTheTimelineStillRuns) {
  struct Case {
    const char* name;
    const char* op;
    double pressAfterCut;
    std::vector<std::string> events;  // seconds after the cut
  };
  const Case cases[] = {
      {"ok1 at 5 s: the second panel still comes at 11 s and goes at 24 s",
       "ok1",
       5,
       {"5.00 -FirstPanel", "5.00 +Btn", "11.00 +SecondPanel", "24.00 -SecondPanel"}},
      {"ok at 3 s: the second panel early, until 24 s",
       "ok",
       3,
       {"3.00 -FirstPanel", "3.00 +SecondPanel", "24.00 -SecondPanel", "24.00 +Btn"}},
      {"ok after the button: the second panel again, for good",
       "ok",
       30,
       {"11.00 -FirstPanel", "11.00 +SecondPanel", "24.00 -SecondPanel", "24.00 +Btn",
        "30.00 +SecondPanel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExplosionScene t;
    t.start("s");
    t.run(1.9);  // frames 0 to 94: the cut comes in frame 95, at 1.9 s
    t.frames(1);
    ASSERT_TRUE(t.at("FirstPanel").activeSelf());
    Timeline timeline(t, {"FirstPanel", "SecondPanel", "Btn"});
    timeline.run(c.pressAfterCut);
    t.press(c.op);
    timeline.note();
    timeline.run(32 - c.pressAfterCut);
    EXPECT_EQ(timeline.events, c.events);
  }
}

TEST(Explosion, AShortEffectsListEndsTheSequenceWhereTheMissingEntryIsNeeded) {
  struct Case {
    int effects;
    std::vector<std::string> shown;  // besides Cam1 or Cam2
    bool cut;
  };
  // With one effect the cut's step has hidden Cam1, shown Cam2 and the first panel when it
  // comes to the second effect; the panels' timeline never starts, the buttons still work.
  const Case cases[] = {{0, {}, false}, {1, {"Effect0", "FirstPanel"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effects);
    ExplosionScene t(c.effects);
    t.start("s");
    t.run(30);
    EXPECT_EQ(t.blasts(), 1);
    for (const char* path : {"Effect0", "Effect1", "FirstPanel", "SecondPanel", "Btn"}) {
      const bool expected = std::find(c.shown.begin(), c.shown.end(), path) != c.shown.end();
      EXPECT_EQ(t.at(path).activeSelf(), expected) << path;
    }
    EXPECT_EQ(t.at("Cam1").activeSelf(), !c.cut);
    EXPECT_EQ(t.at("Cam2").activeSelf(), c.cut);
    ASSERT_EQ(t.errors().size(), 1u);
    EXPECT_NE(t.errors()[0].find("Explosion.exploed[" + std::to_string(c.effects) + "]"),
              std::string::npos)
        << t.errors()[0];
    t.press("ok1");
    EXPECT_TRUE(t.at("Btn").activeSelf());
  }
}

}  // namespace
}  // namespace sf::test
