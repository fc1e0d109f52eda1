/*
 * Drives an InputState by hand, with no frame loop, and checks what it reports after beginFrame.
 * Control changes made by setHeld, setAxis or pressForOneFrame are written first and show up once
 * beginFrame runs, so the tests follow a set, begin, read order. Device changes and virtual axis
 * values are read back without a new frame. Later tests put InputBinding and the named axes on top
 * of that state to check which source answers for the current device.
 */
#include "platform/input/ControlNames.h"
#include "platform/input/InputBinding.h"
#include "platform/input/InputState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sf {
namespace {

// The three answers for one control in one frame. The defaulted equality lets a whole recorded
// sequence be compared in a single expectation.
struct Frame {
  bool held, down, up;
  bool operator==(const Frame&) const = default;
};

// Lets GoogleTest print readable frames when a sequence comparison fails. It must stay in Frame's
// own namespace so argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const Frame& f) {
  return os << "{held " << f.held << ", down " << f.down << ", up " << f.up << "}";
}

Frame sample(const InputState& in, std::string_view name) {
  return {in.held(name), in.down(name), in.up(name)};
}

TEST(InputState, WentDownOnlyInTheFirstHeldFrameAndUpInTheFirstReleasedOne) {
  InputState in;
  in.setHeld("Mouse1", true);
  std::vector<Frame> seen;
  for (int frame = 0; frame < 4; ++frame) {
    // Released before the fourth beginFrame, so index 3 is the first frame that reads up.
    if (frame == 3) in.setHeld("Mouse1", false);
    in.beginFrame();
    seen.push_back(sample(in, "Mouse1"));
  }
  // One more frame without a change shows that up lasts a single frame too.
  in.beginFrame();
  seen.push_back(sample(in, "Mouse1"));
  const std::vector<Frame> expected = {{true, true, false},
                                       {true, false, false},
                                       {true, false, false},
                                       {false, false, true},
                                       {false, false, false}};
  EXPECT_EQ(seen, expected);
}

TEST(InputState, ChangesBetweenFramesWaitForTheNextFrame) {
  InputState in;
  in.beginFrame();
  in.setHeld("R", true);
  EXPECT_FALSE(in.held("R"));  // still the old frame
  in.beginFrame();
  EXPECT_TRUE(in.down("R"));
}

// The release needs no call from the test: the second beginFrame turns the press into an up, and
// the third clears that.
TEST(InputState, PressForOneFrameHoldsExactlyTheNextFrame) {
  InputState in;
  in.pressForOneFrame("R");
  std::vector<Frame> seen;
  for (int frame = 0; frame < 3; ++frame) {
    in.beginFrame();
    seen.push_back(sample(in, "R"));
  }
  EXPECT_EQ(seen,
            (std::vector<Frame>{{true, true, false}, {false, false, true}, {false, false, false}}));
}

// Per frame: the trigger's value and whether the 0.5 rule counts a press in that frame.
TEST(InputState, TriggerPressesOnceUntilItReturnsToZero) {
  struct Case {
    const char* name;
    std::vector<float> values;
    std::vector<bool> pressed;
  };
  const Case cases[] = {
      {"pull and hold", {0, 1, 1, 1}, {false, true, false, false}},
      {"hovering around one half", {0.4f, 0.6f, 0.4f, 0.6f}, {false, true, false, false}},
      {"back to zero rearms", {0.6f, 0.0f, 0.6f}, {true, false, true}},
      {"just at one half", {0.5f, 0.49f, 0.5f, 0.0f, 0.5f}, {true, false, false, false, true}},
      {"small but not zero does not rearm", {0.7f, 0.01f, 0.7f}, {true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputState in;
    std::vector<bool> pressed;
    for (float v : c.values) {
      in.setAxis("RT", v);
      in.beginFrame();
      pressed.push_back(in.axisDown("RT"));
      // Unlike axisDown, held has no memory: it follows the current value, and exactly 0.5 counts
      // as held.
      EXPECT_EQ(in.held("RT"), v >= 0.5f);
      EXPECT_FLOAT_EQ(in.value("RT"), v);
    }
    EXPECT_EQ(pressed, c.pressed);
  }
}

// Setting a trigger as a button must also feed its analogue value, or code reading value and
// axisDown would miss the press.
TEST(InputState, HeldTriggerFromAScenarioMeansValueOne) {
  InputState in;
  in.setHeld("LT", true);
  in.beginFrame();
  EXPECT_FLOAT_EQ(in.value("LT"), 1.0f);
  EXPECT_TRUE(in.axisDown("LT"));
}

TEST(InputState, UnknownControlsAreReportedAndReadReleased) {
  std::vector<std::string> reports;
  // The callback receives a string_view, so each line is copied into a string before it is kept.
  InputState in([&](std::string_view line) { reports.emplace_back(line); });
  EXPECT_FALSE(in.setHeld("Mouse9", true));
  EXPECT_FALSE(in.setAxis("a", 1.0f));  // names are case-sensitive
  in.beginFrame();
  EXPECT_FALSE(in.held("Mouse9"));
  EXPECT_EQ(reports.size(), 2u);
  for (const char* name :
       {"A", "Alpha1", "Escape", "Mouse0", "LB", "RT", "RightStickClick", "GamepadA"}) {
    EXPECT_TRUE(ControlNames::contains(name)) << name;
  }
}

TEST(InputState, BindingReadsTheActiveDevicesControl) {
  const InputBinding fire{"Mouse0", "RT", "Shoot", true};
  InputState in;
  in.setHeld("Mouse0", true);
  // Below one half, so the gamepad row expects not held although the trigger is partly pulled.
  in.setAxis("RT", 0.2f);
  in.beginFrame();

  struct Case {
    InputDevice device;
    bool held;
  };
  const Case cases[] = {
      {InputDevice::Keyboard, true}, {InputDevice::Gamepad, false}, {InputDevice::Touch, false}};
  // No beginFrame between the rows: switching the device changes what the binding reads within the
  // same frame.
  for (const Case& c : cases) {
    in.setDevice(c.device);
    EXPECT_EQ(fire.held(in), c.held) << deviceName(c.device);
  }

  in.setDevice(InputDevice::Touch);
  EXPECT_FALSE(in.setHeld("Shoot", true)) << "no on-screen button registered that name yet";
  in.virtualInput().registerButton("Shoot");  // as the on-screen fire button does
  EXPECT_TRUE(in.setHeld("Shoot", true));     // on touch, names are virtual buttons
  in.beginFrame();
  EXPECT_TRUE(fire.held(in));
  EXPECT_TRUE(fire.pressed(in));
  EXPECT_TRUE(in.held("Mouse0"));  // physical state is kept, just not read by the binding

  // RT goes from 0.2 to 0.6, which is the first press. It then dips to 0.4 and returns to 0.6
  // without touching zero, so the two bindings below disagree about the last frame.
  in.setDevice(InputDevice::Gamepad);
  in.setAxis("RT", 0.6f);
  in.beginFrame();
  EXPECT_TRUE(fire.pressed(in));
  in.setAxis("RT", 0.4f);
  in.beginFrame();
  in.setAxis("RT", 0.6f);
  in.beginFrame();
  EXPECT_FALSE(fire.pressed(in)) << "the axis flag applies the 0.5 rule";
  const InputBinding plain{"Mouse0", "RT", "Shoot", false};
  EXPECT_TRUE(plain.pressed(in)) << "without the flag a trigger presses on every crossing";
}

// On touch, other names go to virtual buttons, but the back key must still arrive as the physical
// Escape control.
TEST(InputState, BackKeyReachesEscapeOnTouch) {
  InputState in;
  in.setDevice(InputDevice::Touch);
  in.pressForOneFrame(InputState::kBackKey);
  in.beginFrame();
  EXPECT_TRUE(in.down("Escape"));
}

TEST(InputState, MoveAxesReadVirtualAxisFirstThenTheDevice) {
  InputState in;
  // Three keys and a stick are set together, so each device's reading below shows which of them it
  // uses: D gives 1, the stick gives -0.25, and touch reads neither.
  in.setHeld("D", true);
  in.setHeld("UpArrow", true);
  in.setHeld("S", true);
  in.setAxis("LeftStickX", -0.25f);
  in.beginFrame();

  EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1.0f);
  EXPECT_FLOAT_EQ(in.axis("Vertical"), 0.0f);  // up and down cancel
  in.setDevice(InputDevice::Gamepad);
  EXPECT_FLOAT_EQ(in.axis("Horizontal"), -0.25f);
  in.setDevice(InputDevice::Touch);
  EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.0f);

  // Read back without a beginFrame, and it overrides every device in the loop.
  in.setVirtualAxis("Horizontal", -1.0f);  // a scenario's axis step, nothing registered
  for (InputDevice d : {InputDevice::Keyboard, InputDevice::Gamepad, InputDevice::Touch}) {
    in.setDevice(d);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), -1.0f) << deviceName(d);
  }
  // D has been held since the first frame, so the keyboard value returns as soon as the virtual
  // axis is zero.
  in.setVirtualAxis("Horizontal", 0.0f);
  in.setDevice(InputDevice::Keyboard);
  EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1.0f) << "a zero virtual axis leaves the keys in charge";
}

// The axes a scenario may set: those the game reads, and no name it would ignore.
TEST(InputState, KnowsTheMoveAxesAndRegisteredVirtualAxes) {
  InputState in;
  EXPECT_TRUE(in.knowsAxis("Horizontal"));
  EXPECT_TRUE(in.knowsAxis("Vertical"));
  EXPECT_FALSE(in.knowsAxis("Horizonal"));
  EXPECT_FALSE(in.knowsAxis("LeftStickX")) << "a control, not an axis the game reads";
  // Having a value is not enough to make a name known; registration decides, and unregistering
  // takes it away again.
  in.setVirtualAxis("Steer", 0.5f);
  EXPECT_FALSE(in.knowsAxis("Steer")) << "set, but nothing registered it";
  in.virtualInput().registerAxis("Steer");
  EXPECT_TRUE(in.knowsAxis("Steer"));
  in.virtualInput().unregisterAxis("Steer");
  EXPECT_FALSE(in.knowsAxis("Steer"));
}

TEST(InputState, CameraAxesReadTheirVirtualAxisOrTheRightStick) {
  InputState in;
  EXPECT_TRUE(in.knowsAxis("Mouse X"));
  EXPECT_TRUE(in.knowsAxis("Mouse Y"));
  in.setDevice(InputDevice::Gamepad);
  in.setAxis("RightStickX", -0.5f);
  in.beginFrame();
  EXPECT_FLOAT_EQ(in.axis("Mouse X"), -0.5f);
  EXPECT_FLOAT_EQ(in.axis("Mouse Y"), 0.0f);
  in.setVirtualAxis("Mouse X", 0.25f);
  EXPECT_FLOAT_EQ(in.axis("Mouse X"), 0.25f) << "the virtual axis first";
  // The stick is still at -0.5, but the keyboard does not read it, so clearing the virtual axis
  // leaves zero.
  in.setDevice(InputDevice::Keyboard);
  in.setVirtualAxis("Mouse X", 0.0f);
  EXPECT_FLOAT_EQ(in.axis("Mouse X"), 0.0f);
}

TEST(InputDevice, NamesRoundTrip) {
  for (InputDevice d : {InputDevice::Keyboard, InputDevice::Gamepad, InputDevice::Touch}) {
    EXPECT_EQ(deviceFromName(deviceName(d)), d);
  }
  // An unknown name gives an empty optional, not a default device.
  EXPECT_FALSE(deviceFromName("mouse").has_value());
}

}  // namespace
}  // namespace sf
