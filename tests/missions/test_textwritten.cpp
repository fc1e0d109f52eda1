// The typewriter: when each letter appears and sounds, what a text outside the basic plane or
// with broken bytes shows on the way, and what hiding the bubble or stopping time does.

#include <gtest/gtest.h>

#include <utility>

#include "missions/MissionFixture.h"
#include "missions/textwritten.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Text.h"

namespace sf::test {
namespace {

/// A speech bubble with an authored text, its letter sound and the typewriter on it.
struct Bubble : KitFixture {
  textwritten* typer = nullptr;
  Bubble(const std::string& authored, float letterPause, bool shownAtStart = true) {
    auto* sound = static_cast<AudioClipAsset*>(
        &rt.assets().add(std::make_unique<AudioClipAsset>("letter", 0.05)));
    addScene("s", [=](Scene& s) {
      SceneObject& o = s.createObject("Bubble");
      o.addComponent<Text>().text = authored;
      o.addComponent<AudioSource>().clip = sound;
      auto& tw = o.addComponent<textwritten>();
      tw.aud = o.getComponent<AudioSource>();
      tw.letterPause = letterPause;
      o.setActive(shownAtStart);
    });
    start("s");
    typer = at("Bubble").getComponent<textwritten>();
  }
  const std::string& text() { return at("Bubble").getComponent<Text>()->text; }
  int sounds() { return at("Bubble").getComponent<AudioSource>()->playCount(); }
  int typing() { return scene().sequences().count(typer); }

  /// Runs `n` frames from the first and returns each change of the text with its frame,
  /// counting the first text as a change from the empty text.
  std::vector<std::pair<int, std::string>> changes(int n) {
    std::vector<std::pair<int, std::string>> out;
    std::string last;
    for (int frame = 0; frame < n; ++frame) {
      frames(1);
      if (text() != last) out.emplace_back(frame, last = text());
    }
    return out;
  }
};

TEST(Typewriter, EachLetterFollowsOneFramePlusThePauseAndSoundsOnce) {
  using Changes = std::vector<std::pair<int, std::string>>;
  struct Case {
    const char* name;
    std::string text;
    float pause;
    Changes changes;  // at 50 frames per second, frame 0 being the start
    int sounds;
  };
  const Case cases[] = {
      {"default pause: 1 frame + 10 frames",
       "0123456789",
       0.2f,
       {{0, "0"},
        {11, "01"},
        {22, "012"},
        {33, "0123"},
        {44, "01234"},
        {55, "012345"},
        {66, "0123456"},
        {77, "01234567"},
        {88, "012345678"},
        {99, "0123456789"}},
       10},
      {"no pause: one letter per frame",
       "abcd",
       0.0f,
       {{0, "a"}, {1, "ab"}, {2, "abc"}, {3, "abcd"}},
       4},
      {"a pause of a frame and a half rounds up",
       "abc",
       0.03f,
       {{0, "a"}, {3, "ab"}, {6, "abc"}},
       3},
      {"a negative pause is no pause", "ab", -1.0f, {{0, "a"}, {1, "ab"}}, 2},
      {"a two-byte letter is one unit", "\xc3\xa9x", 0.0f, {{0, "\xc3\xa9"}, {1, "\xc3\xa9x"}}, 2},
      // U+1F600 is two units: it shows whole with the first, the second only sounds and waits.
      {"outside the basic plane: two units",
       "a\xf0\x9f\x98\x80"
       "b",
       0.0f,
       {{0, "a"},
        {1, "a\xf0\x9f\x98\x80"},
        {3,
         "a\xf0\x9f\x98\x80"
         "b"}},
       4},
      {"a text of one such character starts shown",
       "\xf0\x9f\x98\x80",
       0.2f,
       {{0, "\xf0\x9f\x98\x80"}},
       2},
      {"broken bytes are one letter each",
       "\xff"
       "a\xe2\x82",
       0.0f,
       {{0, "\xff"},
        {1,
         "\xff"
         "a"},
        {2,
         "\xff"
         "a\xe2"},
        {3,
         "\xff"
         "a\xe2\x82"}},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bubble t(c.text, c.pause);
    EXPECT_EQ(t.typer->message, "");  // read at the start, in frame 0
    EXPECT_EQ(t.changes(150), c.changes);
    EXPECT_EQ(t.typer->message, c.text);
    EXPECT_EQ(t.text(), c.text);
    EXPECT_EQ(t.sounds(), c.sounds);
    EXPECT_EQ(t.typing(), 0);
    EXPECT_TRUE(t.errors().empty());
  }
}

TEST(Typewriter, AnEmptyTextStaysEmptySilentAndDoneAtOnce) {
  Bubble t("", 0.2f);
  t.frames(1);
  EXPECT_EQ(t.typing(), 0);
  t.frames(50);
  EXPECT_EQ(t.text(), "");
  EXPECT_EQ(t.sounds(), 0);
  EXPECT_TRUE(t.errors().empty());
}

TEST(Typewriter, HidingTheBubbleEndsTheTypingForGoodAndKeepsWhatWasTyped) {
  Bubble t("abcdef", 0.0f);
  t.frames(3);
  ASSERT_EQ(t.text(), "abc");
  t.at("Bubble").setActive(false);
  t.frames(10);
  t.at("Bubble").setActive(true);
  t.frames(10);
  EXPECT_EQ(t.text(), "abc");  // neither resumed nor restarted
  EXPECT_EQ(t.sounds(), 3);
  EXPECT_EQ(t.typing(), 0);
}

TEST(Typewriter, StartsWhenTheBubbleIsFirstShown) {
  Bubble t("hi", 0.0f, false);
  t.frames(20);
  EXPECT_EQ(t.text(), "hi");  // untouched while hidden
  EXPECT_EQ(t.sounds(), 0);
  t.at("Bubble").setActive(true);
  t.frames(1);
  EXPECT_EQ(t.text(), "h");
  t.frames(1);
  EXPECT_EQ(t.text(), "hi");
}

// Shows its `bubble` when something enters its trigger, as a dialogue marker does.
class ShowOnEntry : public Behaviour {
  SF_COMPONENT(ShowOnEntry, Behaviour)
 public:
  SceneObject* bubble = nullptr;
  void onTriggerEnter(Collider&) override { bubble->setActive(true); }
};
SF_DEFINE_COMPONENT(ShowOnEntry)

TEST(Typewriter, ABubbleShownByATriggerNeverShowsItsWholeLineBeforeTyping) {
  KitFixture t;
  t.addScene("s", [](Scene& s) {
    SceneObject& bubble = s.createObject("Bubble");
    bubble.addComponent<Text>().text = "Hello";
    bubble.addComponent<AudioSource>();
    auto& typer = bubble.addComponent<textwritten>();
    typer.aud = bubble.getComponent<AudioSource>();
    typer.letterPause = 0.0f;  // a letter a frame
    bubble.setActive(false);
    triggerBox(s, "Marker", {0, 1, 0}, {2, 2, 2}, "Untagged").addComponent<ShowOnEntry>().bubble =
        &bubble;
    characterBody(placed(s, "Player", {0, 0, -6}));
  });
  t.start("s");
  t.frames(2);
  t.at("Player").setPosition({0, 0, 0});
  // Each frame's end, as a frame is drawn: empty while hidden, then typed from "H".
  std::vector<std::string> seen;
  for (int frame = 0; frame < 10 && seen.size() < 2; ++frame) {
    t.frames(1);
    if (t.at("Bubble").activeInHierarchy())
      seen.push_back(t.at("Bubble").getComponent<Text>()->text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"H", "He"}));
}

TEST(Typewriter, StoppedTimeHoldsTheTypingAfterTheCurrentLetter) {
  Bubble t("abc", 0.2f);
  t.frames(1);
  t.rt.setTimeScale(0);
  t.frames(100);
  EXPECT_EQ(t.text(), "a");
  t.rt.setTimeScale(1);
  t.frames(9);
  EXPECT_EQ(t.text(), "a");
  t.frames(1);
  EXPECT_EQ(t.text(), "ab");
}

}  // namespace
}  // namespace sf::test
