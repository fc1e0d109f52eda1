// The input state hooked into the frame loop: one frame begin per frame, whatever the
// number of installs.

#include <gtest/gtest.h>

#include "platform/core/CoreFixture.h"
#include "platform/input/InputRuntime.h"
#include "platform/input/InputState.h"

using namespace sf;
using namespace sf::test;

namespace {

/// Notes, per frame, whether "R" went down and whether it is held.
class KeyWatcher : public Behaviour {
  SF_COMPONENT(KeyWatcher, Behaviour)
 public:
  std::vector<std::string> seen;
  void onUpdate() override {
    InputState& in = runtime().service<InputState>();
    seen.push_back(std::string(in.down("R") ? "down" : "-") + (in.held("R") ? "+held" : ""));
  }
};
SF_DEFINE_COMPONENT(KeyWatcher)

}  // namespace

TEST(InputRuntime, FramesSeeWhatWasSetBetweenThemAndDownLastsOneFrame) {
  CoreFixture f;
  InputState& input = installInput(f.rt);
  EXPECT_EQ(&installInput(f.rt), &input);  // a second install adds no second frame begin
  f.addScene("s", [](Scene& s) { s.createObject("W").addComponent<KeyWatcher>(); });
  KeyWatcher& w = *f.start("s").findPath("W")->getComponent<KeyWatcher>();

  f.frames(1);
  input.setHeld("R", true);
  f.frames(3);
  input.setHeld("R", false);
  input.pressForOneFrame("R");
  f.frames(2);
  EXPECT_EQ(w.seen,
            (std::vector<std::string>{"-", "down+held", "-+held", "-+held", "-+held", "-"}));
  EXPECT_EQ(input.frame(), 6u);

  // Unknown control names reach the log.
  EXPECT_FALSE(input.setHeld("NoSuchKey", true));
  EXPECT_EQ(f.rt.log().entries().size(), 1u);
  EXPECT_EQ(f.rt.log().entries()[0].level, LogLevel::Warning);
}
