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

SDL_Event motion(int x, int y, int dx, int dy) {
  SDL_Event e = motion(x, y);
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  return e;
}

/// A finger on a 1280 x 720 window (SDL gives fingers in fractions of the window).
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x / 1280.0f;
  e.tfinger.y = y / 720.0f;
  return e;
}
SDL_Event fingerDown(SDL_FingerID id, float x, float y) { return finger(SDL_FINGERDOWN, id, x, y); }
SDL_Event fingerMove(SDL_FingerID id, float x, float y) {
  return finger(SDL_FINGERMOTION, id, x, y);
}
SDL_Event fingerUp(SDL_FingerID id, float x, float y) { return finger(SDL_FINGERUP, id, x, y); }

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
  SceneObject *play = nullptr, *stick = nullptr, *aim = nullptr, *fire = nullptr;

  void SetUp() override {
    addScene("s", [this](Scene& s) {
      play = &s.createObject("Play");
      stick = &s.createObject("Stick");
      aim = &s.createObject("Aim");
      fire = &s.createObject("Fire");
    });
    start("s");
    shown.width = 1280;
    shown.height = 720;
    shown.uiScale = 0.5f;
    shown.targets.push_back({ScreenRect{100, 100, 200, 80}, play, true});
    shown.targets.push_back({ScreenRect{20, 500, 160, 160}, stick, false});
    shown.targets.push_back({ScreenRect{1000, 400, 100, 100}, aim, false});
    shown.targets.push_back({ScreenRect{1120, 400, 100, 100}, fire, false});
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

TEST_F(EventInputTest, EveryFingerIsAPointerOfItsOwn) {
  // One finger holds the stick and pushes it while another holds Aim and a third taps Fire.
  EXPECT_EQ(feed({fingerDown(7, 100, 580), fingerDown(8, 1050, 450)}),
            (std::vector<std::string>{"Drag Stick 0,0", "Drag Aim 0,0"}));
  EXPECT_EQ(feed({fingerMove(7, 110, 575), fingerMove(8, 1051, 450), fingerMove(7, 120, 570)}),
            (std::vector<std::string>{"Drag Stick 40,20", "Drag Aim 2,0"}));
  EXPECT_EQ(feed({fingerDown(9, 1170, 450)}), (std::vector<std::string>{"Drag Fire 0,0"}));
  EXPECT_EQ(feed({fingerUp(9, 1170, 450)}), (std::vector<std::string>{"Drop Fire"}));
  EXPECT_EQ(feed({fingerUp(8, 1051, 450), fingerMove(7, 130, 570)}),
            (std::vector<std::string>{"Drop Aim", "Drag Stick 60,20"}));
  EXPECT_EQ(feed({fingerUp(7, 130, 570)}), (std::vector<std::string>{"Drop Stick"}));
  // The mouse is a pointer beside the fingers: it clicks Play while a finger holds the stick.
  EXPECT_EQ(feed({fingerDown(3, 100, 580), mouse(150, 120, true), mouse(150, 120, false),
                  fingerUp(3, 100, 580)}),
            (std::vector<std::string>{"Drag Stick 0,0", "Click Play"}));
  EXPECT_EQ(feed({}), (std::vector<std::string>{"Drop Stick"}));
}

TEST_F(EventInputTest, FingersReachWhatTheMouseReachesAtTheSamePixels) {
  // A tap on Play with a finger clicks it, as the mouse does; let go elsewhere it does not.
  EXPECT_EQ(feed({fingerDown(1, 150, 120), fingerUp(1, 160, 130)}),
            (std::vector<std::string>{"Click Play"}));
  EXPECT_EQ(feed({fingerDown(1, 150, 120), fingerUp(1, 700, 400)}), std::vector<std::string>{});
  // The corners of a target are where the mouse finds them.
  EXPECT_EQ(feed({fingerDown(2, 20, 500), fingerUp(2, 20, 500)}),
            (std::vector<std::string>{"Drag Stick 0,0"}));
  EXPECT_EQ(feed({}), (std::vector<std::string>{"Drop Stick"}));
  EXPECT_EQ(feed({fingerDown(2, 19, 500), fingerUp(2, 19, 500)}), std::vector<std::string>{})
      << "a finger off the interface is no mouse button";
}

TEST_F(EventInputTest, MouseEventsMadeUpFromTouchesAreIgnored) {
  SDL_Event down = mouse(150, 120, true), up = mouse(150, 120, false), move = motion(160, 130);
  down.button.which = up.button.which = SDL_TOUCH_MOUSEID;
  move.motion.which = SDL_TOUCH_MOUSEID;
  // The finger clicks once; SDL's copy of it as the mouse adds nothing.
  EXPECT_EQ(feed({fingerDown(1, 150, 120), down, move, fingerUp(1, 150, 120), up}),
            (std::vector<std::string>{"Click Play"}));
  // And touches made up from the mouse are not fingers.
  SDL_Event fromMouse = fingerDown(1, 150, 120);
  fromMouse.tfinger.touchId = SDL_MOUSE_TOUCHID;
  EXPECT_EQ(feed({fromMouse, mouse(150, 120, true), mouse(150, 120, false)}),
            (std::vector<std::string>{"Click Play"}));
}

TEST_F(EventInputTest, ThePointerTurnsTheViewWhereThereIsOne) {
  // Units of the look axes per window pixel at this window's scale.
  const float k = EventInput::kLookPerUnit / shown.uiScale;
  auto axes = [&](float x, float y) {
    char a[64], b[64];
    std::snprintf(a, sizeof a, "Axis Mouse X %g", static_cast<double>(quantize(x * k, 2)));
    std::snprintf(b, sizeof b, "Axis Mouse Y %g", static_cast<double>(quantize(y * k, 2)));
    return std::vector<std::string>{a, b};
  };
  // Without a view to turn (a menu), nothing looks.
  EXPECT_EQ(feed({fingerDown(1, 700, 300), fingerMove(1, 710, 300), fingerUp(1, 710, 300)}),
            std::vector<std::string>{});
  shown.look = true;
  // A finger dragged where there is no control: right and up turn right and up; the axes go
  // back to 0 in the first frame without motion, and stay quiet after.
  EXPECT_EQ(feed({fingerDown(1, 700, 300), fingerMove(1, 703, 299), fingerMove(1, 706, 298)}),
            axes(6, 2));
  EXPECT_EQ(feed({}), axes(0, 0));
  EXPECT_EQ(feed({}), std::vector<std::string>{});
  // A fast sweep is a full turn of the stick, no more.
  EXPECT_EQ(feed({fingerMove(1, 1200, 298)}), axes(1 / k, 0));
  // Meanwhile another finger works the stick; the look finger leaves no mouse button behind.
  EXPECT_EQ(feed({fingerDown(2, 100, 580), fingerUp(1, 1200, 298)}),
            (std::vector<std::string>{"Drag Stick 0,0", "Axis Mouse X 0", "Axis Mouse Y 0"}));
  EXPECT_EQ(feed({fingerUp(2, 100, 580)}), std::vector<std::string>{"Drop Stick"});
  // The mouse moved with its right button held looks (and holds the button, the aim).
  EXPECT_EQ(feed({mouse(640, 360, true, SDL_BUTTON_RIGHT), motion(635, 360, -5, 0)}),
            (std::vector<std::string>{"Hold Mouse1", "Axis Mouse X -0.8", "Axis Mouse Y 0"}));
  EXPECT_EQ(feed({mouse(630, 360, false, SDL_BUTTON_RIGHT), motion(600, 360, -30, 0)}),
            (std::vector<std::string>{"Release Mouse1", "Axis Mouse X 0", "Axis Mouse Y 0"}));
  // A click on the view captures the pointer (the click is only that); then plain motion
  // looks and the left button is the game's own again, until the back key lets go. That
  // back key does not reach the game; the next one does.
  EXPECT_EQ(feed({mouse(640, 360, true), mouse(640, 360, false)}), std::vector<std::string>{});
  EXPECT_TRUE(input.pointerCaptured());
  EXPECT_EQ(feed({motion(640, 360, 0, -5)}), axes(0, 5));
  EXPECT_EQ(feed({mouse(640, 360, true), mouse(640, 360, false)}),
            (std::vector<std::string>{"Press Mouse0", "Axis Mouse X 0", "Axis Mouse Y 0"}));
  EXPECT_EQ(feed({key(SDL_SCANCODE_ESCAPE, true), key(SDL_SCANCODE_ESCAPE, false)}),
            std::vector<std::string>{});
  EXPECT_FALSE(input.pointerCaptured());
  EXPECT_EQ(feed({motion(600, 300, 5, 5)}), std::vector<std::string>{}) << "let go: no look";
  EXPECT_EQ(feed({key(SDL_SCANCODE_ESCAPE, true)}), std::vector<std::string>{"Hold Escape"});
  // On a control the captured pointer is not: a click on Play still clicks.
  EXPECT_EQ(feed({mouse(150, 120, true), mouse(150, 120, false)}),
            (std::vector<std::string>{"Click Play"}));
  EXPECT_FALSE(input.pointerCaptured());
}

TEST_F(EventInputTest, APanelTakesThePointerOverWhatItCovers) {
  // A panel drawn over Play and the stick: nothing under it hears a click or a touch.
  shown.targets.push_back({ScreenRect{0, 0, 640, 720}, nullptr, false});
  EXPECT_EQ(feed({mouse(150, 120, true), mouse(150, 120, false)}), std::vector<std::string>{});
  EXPECT_EQ(feed({fingerDown(1, 100, 580), fingerMove(1, 120, 570), fingerUp(1, 120, 570)}),
            std::vector<std::string>{});
  EXPECT_EQ(feed({fingerDown(1, 1050, 450), fingerUp(1, 1050, 450)}),
            std::vector<std::string>{"Drag Aim 0,0"})
      << "clear of the panel";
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
