// SDL events turned into the game's input: key taps that must not be lost between frames,
// the mouse as a finger on buttons and on-screen sticks, and the gamepad. Events are built by
// hand, so no window is needed.

#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/core/CoreFixture.h"
#include "platform/window/EventInput.h"

using namespace sf;
using namespace sf::test;

namespace {

SDL_Event key(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event mouse(int x, int y, bool down, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event pad(Uint8 axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = axis;
  e.caxis.value = value;
  return e;
}

SDL_Event padButton(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = button;
  return e;
}

/// "Hold W", "Press Mouse0", "Axis Vertical 1", "Click Play", "Drag Stick 40,20".
std::vector<std::string> describe(const std::vector<InputAction>& actions) {
  static const char* kinds[] = {"Hold", "Release", "Press", "Axis", "Click", "Drag", "Drop"};
  std::vector<std::string> out;
  for (const InputAction& a : actions) {
    std::string s = kinds[static_cast<int>(a.kind)];
    if (!a.name.empty()) s += " " + a.name;
    if (a.kind == InputAction::Kind::Axis) {
      char v[16];
      std::snprintf(v, sizeof v, " %g", static_cast<double>(a.value));
      s += v;
    }
    if (SceneObject* o = a.element.get()) s += " " + o->name();
    if (a.kind == InputAction::Kind::Drag)
      s += " " + std::to_string(int(a.offset.x)) + "," + std::to_string(int(a.offset.y));
    out.push_back(s);
  }
  return out;
}

struct EventInputTest : ::testing::Test, CoreFixture {
  EventInput input;
  DrawList shown;
  SceneObject *play = nullptr, *stick = nullptr;

  void SetUp() override {
    addScene("s", [this](Scene& s) {
      play = &s.createObject("Play");
      stick = &s.createObject("Stick");
    });
    start("s");
    shown.uiScale = 0.5f;
    shown.targets.push_back({ScreenRect{100, 100, 200, 80}, play, true});
    shown.targets.push_back({ScreenRect{20, 500, 160, 160}, stick, false});
  }
  std::vector<std::string> feed(std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events) input.handle(e, shown);
    return describe(input.takeActions());
  }
};

TEST_F(EventInputTest, KeysBecomeHoldsReleasesAndOneFramePresses) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<std::string> actions;
  };
  const Case cases[] = {
      {"down", {key(SDL_SCANCODE_W, true)}, {"Hold W"}},
      {"up", {key(SDL_SCANCODE_W, false)}, {"Release W"}},
      {"a tap between two frames is not lost",
       {key(SDL_SCANCODE_R, true), key(SDL_SCANCODE_R, false)},
       {"Press R"}},
      {"auto-repeat is not a new press",
       {key(SDL_SCANCODE_LSHIFT, true), key(SDL_SCANCODE_LSHIFT, true, true)},
       {"Hold LeftShift"}},
      {"names of the game's bindings",
       {key(SDL_SCANCODE_1, true), key(SDL_SCANCODE_ESCAPE, true), key(SDL_SCANCODE_TAB, true),
        key(SDL_SCANCODE_UP, true)},
       {"Hold Alpha1", "Hold Escape", "Hold Tab", "Hold UpArrow"}},
      {"the right mouse button", {mouse(600, 600, true, SDL_BUTTON_RIGHT)}, {"Hold Mouse1"}},
      {"window keys never reach the game",
       {key(SDL_SCANCODE_F1, true), key(SDL_SCANCODE_F2, true)},
       {}},
  };
  for (const Case& c : cases) {
    for (const SDL_Event& e : c.events) input.handle(e, shown);
    EXPECT_EQ(describe(input.takeActions()), c.actions) << c.what;
  }
  EXPECT_EQ(input.debugToggles, 1);
  EXPECT_EQ(input.mapToggles, 1);
}

TEST_F(EventInputTest, TheMouseIsAFingerOnTheInterface) {
  EXPECT_EQ(feed({mouse(150, 120, true), mouse(160, 130, false)}),
            (std::vector<std::string>{"Click Play"}));
  // Let go away from the button: no click.
  EXPECT_EQ(feed({mouse(150, 120, true)}), std::vector<std::string>{});
  EXPECT_EQ(feed({mouse(700, 400, false)}), std::vector<std::string>{});
  // Off the interface it is the left mouse button.
  EXPECT_EQ(feed({mouse(700, 400, true), mouse(700, 400, false)}),
            (std::vector<std::string>{"Press Mouse0"}));
  // A stick: pressed as the finger goes down, dragged by the offset in screen units (window
  // pixels / scale, y up), the motions before a frame making one drag, then dropped.
  EXPECT_EQ(feed({mouse(100, 580, true)}), (std::vector<std::string>{"Drag Stick 0,0"}));
  EXPECT_EQ(feed({motion(110, 575), motion(120, 570)}),
            (std::vector<std::string>{"Drag Stick 40,20"}));
  EXPECT_EQ(feed({motion(90, 580)}), (std::vector<std::string>{"Drag Stick -20,0"}));
  EXPECT_EQ(feed({mouse(90, 580, false)}), (std::vector<std::string>{"Drop Stick"}));
  // A tap between two frames: the press reaches the game, the drop a frame later.
  EXPECT_EQ(feed({mouse(100, 580, true), mouse(100, 580, false)}),
            (std::vector<std::string>{"Drag Stick 0,0"}));
  EXPECT_EQ(feed({}), (std::vector<std::string>{"Drop Stick"}));
  EXPECT_EQ(feed({}), std::vector<std::string>{});
}

TEST_F(EventInputTest, TheGamepad) {
  EXPECT_EQ(feed({padButton(SDL_CONTROLLER_BUTTON_A, true),
                  padButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true)}),
            (std::vector<std::string>{"Hold GamepadA", "Hold LB"}));
  // Triggers hold from half way and release below it.
  EXPECT_EQ(feed({pad(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 12000)}), std::vector<std::string>{});
  EXPECT_EQ(feed({pad(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 20000)}),
            (std::vector<std::string>{"Hold RT"}));
  EXPECT_EQ(feed({pad(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000)}), std::vector<std::string>{});
  EXPECT_EQ(feed({pad(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 100)}),
            (std::vector<std::string>{"Release RT"}));
  // The left stick moves: up is +Vertical; a resting stick inside the dead zone is 0; only the
  // last value before a frame counts.
  EXPECT_EQ(feed({pad(SDL_CONTROLLER_AXIS_LEFTY, -32767), pad(SDL_CONTROLLER_AXIS_LEFTX, 3000),
                  pad(SDL_CONTROLLER_AXIS_LEFTX, 16384)}),
            (std::vector<std::string>{"Axis Vertical 1", "Axis Horizontal 0.5"}));
  EXPECT_EQ(feed({pad(SDL_CONTROLLER_AXIS_LEFTX, 2000)}),
            (std::vector<std::string>{"Axis Horizontal 0"}));
}

TEST(Quantize, ReadsBackAsItsOwnText) {
  EXPECT_EQ(quantize(0.3749f, 2), 0.37f);
  EXPECT_EQ(quantize(-12.25f, 1), -12.2f);  // printf's rounding of the float's true value
  EXPECT_EQ(quantize(quantize(0.7071f, 2), 2), quantize(0.7071f, 2));
}

}  // namespace
