// The game in a window, offscreen: pixels probed where the layout and the camera put things
// (never whole images), SDL events pushed into the window reaching the game, a watched run
// and a recorded session. Runs with SDL's offscreen video and dummy audio drivers.

#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Commands.h"
#include "app/GameSession.h"
#include "app/SessionRecorder.h"
#include "app/WindowPlayer.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeInfo.h"
#include "platform/kit/CharacterBase.h"
#include "platform/ui/Image.h"

using namespace sf;

namespace {

struct Rgb {
  int r, g, b;
};

class WindowPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  void open(const std::filesystem::path& build, const std::string& scene, bool record = false,
            InputDevice device = InputDevice::Keyboard) {
    SessionOptions options;
    options.buildFile = build;
    options.device = device;
    options.frameRate = 60;
    Diagnostics diags;
    session_ = GameSession::open(options, diags);
    ASSERT_TRUE(session_) << diags.format();
    WindowOptions w;
    w.speed = 1000;  // as fast as it draws
    std::string error;
    player_ = WindowPlayer::open(session_->runtime(), w, error);
    ASSERT_TRUE(player_) << error;
    if (record)  // before the scene starts, as `play --record` does
      recorder_ = std::make_unique<SessionRecorder>(scene, device, 60.0, session_->prefs());
    ASSERT_TRUE(session_->runtime().startScene(scene));
  }
  // Ends the window's session (the game keeps class-wide instances) and plays the recorded
  // file headless: every expectation in it must hold. The file goes once the test passed.
  void replaysHeadless(const std::filesystem::path& file) {
    recorder_.reset();
    player_.reset();
    session_.reset();
    RunOptions run;
    run.scenarios = {file};
    std::ostringstream out, err;
    EXPECT_EQ(runCommand(run, out, err), 0) << out.str() << err.str();
    EXPECT_NE(out.str().find(" 0 failed"), std::string::npos) << out.str();
    if (!HasFailure()) std::filesystem::remove(file);
  }

  void openRoom() {
    open(std::filesystem::path(SF_TEST_FIXTURES) / "window" / "build.yaml", "Room");
  }
  void openGame(const std::string& scene) { open(bundledBuildFile(), scene); }

  Runtime& rt() { return session_->runtime(); }
  SceneObject& object(const std::string& path) {
    SceneObject* o = rt().scene()->findPath(path);
    EXPECT_NE(o, nullptr) << path << " in " << rt().sceneName();
    return *o;
  }
  /// The object tagged Player (the character kit renames it when it starts).
  SceneObject& player() {
    SceneObject* o = rt().scene()->findWithTag("Player");
    EXPECT_NE(o, nullptr);
    return *o;
  }
  /// Runs frames as `play` does: events, the frame, the picture.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      player_->beforeFrame(true, recorder_.get());
      rt().runFrame();
      if (recorder_) recorder_->frameRan();
      player_->afterFrame();
    }
  }
  Rgb pixel(Vec2 at) {
    player_->snapshot(pixels_);
    return shownPixel(at);
  }
  /// A pixel of the last snapshot.
  Rgb shownPixel(Vec2 at) {
    int w = player_->window().width();
    size_t i = (static_cast<size_t>(at.y) * static_cast<size_t>(w) + static_cast<size_t>(at.x)) * 3;
    return Rgb{pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }
  const UiTarget& target(const std::string& path) {
    SceneObject* o = &object(path);
    for (const UiTarget& t : player_->drawList().targets)
      if (t.object == o) return t;
    ADD_FAILURE() << "no target " << path;
    static UiTarget none;
    return none;
  }
  /// Where the camera puts a world point on screen.
  Vec2 onScreen(Vec3 world) {
    const DrawList& list = player_->drawList();
    Vec4 clip = list.camera.projection * list.camera.view * Vec4{world, 1.0f};
    Vec3 ndc = Vec3{clip} / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(list.width),
            (0.5f - ndc.y * 0.5f) * static_cast<float>(list.height)};
  }
  void push(const SDL_Event& e) {
    SDL_Event copy = e;
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
  }
  void key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    push(e);
  }
  /// A finger on the window: SDL gives its place as fractions of the window.
  void finger(Uint32 type, SDL_FingerID id, Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = at.x / static_cast<float>(player_->drawList().width);
    e.tfinger.y = at.y / static_cast<float>(player_->drawList().height);
    push(e);
  }
  void mouseButton(Uint8 button, bool down, Vec2 at) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    push(e);
  }
  void mouseMotion(Vec2 at, Vec2 by) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<int>(at.x);
    e.motion.y = static_cast<int>(at.y);
    e.motion.xrel = static_cast<int>(by.x);
    e.motion.yrel = static_cast<int>(by.y);
    push(e);
  }
  std::string recorded() {
    auto file = std::filesystem::temp_directory_path() /
                ("sf_recorded_" + std::to_string(::getpid()) + ".yaml");
    std::string error;
    EXPECT_TRUE(recorder_->write(file, rt(), error)) << error;
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    return text;
  }
  void click(Vec2 at) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(at.x);
      e.button.y = static_cast<int>(at.y);
      push(e);
    }
  }

  std::unique_ptr<GameSession> session_;
  std::unique_ptr<WindowPlayer> player_;
  std::unique_ptr<SessionRecorder> recorder_;
  std::vector<std::uint8_t> pixels_;
};

TEST_F(WindowPlayTest, TheMainMenusButtonsAreDrawnInsideTheirRectanglesAndAClickPlays) {
  openGame("MainMenu");
  frames(2);
  const auto& targets = player_->drawList().targets;
  ASSERT_GE(targets.size(), 4u);
  for (const UiTarget& t : targets) {
    if (!t.object) continue;  // a panel
    std::string name = t.object->name();
    // Just inside each corner the button's face; just outside, not.
    Rgb inside = pixel({t.rect.x + 3, t.rect.y + 3});
    Rgb insideFar = pixel({t.rect.x + t.rect.w - 4, t.rect.y + t.rect.h - 4});
    Rgb outside = pixel({t.rect.x - 3, t.rect.y - 3});
    // The face is translucent: what lies behind it shows a little.
    EXPECT_NEAR(inside.r, insideFar.r, 10) << name;
    EXPECT_NEAR(inside.b, insideFar.b, 10) << name;
    EXPECT_GT(std::abs(inside.r - outside.r) + std::abs(inside.b - outside.b), 60) << name;
  }
  click(target("Canvas/Play").rect.center());
  frames(3);
  EXPECT_EQ(rt().sceneName(), "Level_Seletion");
}

TEST_F(WindowPlayTest, AShownPanelCoversItsRectangleAndAHiddenOneDoesNot) {
  openRoom();
  frames(1);
  // The panel: 300 x 200 reference units at the top-right corner, 20 in from each side.
  Vec2 panelCentre{1280 - 20 - 150, 20 + 100};
  Rgb before = pixel(panelCentre);
  EXPECT_FALSE(before.r > 200 && before.g < 40) << "hidden, the panel is not drawn";
  // Opened by its button, clicked through pushed mouse events.
  click(target("Canvas/Open").rect.center());
  frames(2);
  ASSERT_TRUE(object("Canvas/Panel").activeInHierarchy());
  for (Vec2 at : {panelCentre, Vec2{1280 - 20 - 298, 22}, Vec2{1280 - 22, 20 + 198}}) {
    Rgb p = pixel(at);
    EXPECT_GT(p.r, 240) << at.x << "," << at.y;
    EXPECT_LT(p.g + p.b, 20) << at.x << "," << at.y;
  }
  Rgb beside = pixel({1280 - 20 - 310, 120});
  EXPECT_FALSE(beside.r > 240 && beside.g < 20) << "the panel stays inside its rectangle";
}

TEST_F(WindowPlayTest, TheMenuDoesNotReadThroughTheExitPanel) {
  openGame("MainMenu");
  frames(2);
  std::vector<ScreenRect> buttons;
  for (const UiTarget& t : player_->drawList().targets) buttons.push_back(t.rect);
  key(SDL_SCANCODE_ESCAPE, true);
  frames(2);
  key(SDL_SCANCODE_ESCAPE, false);
  frames(2);
  ASSERT_TRUE(object("Canvas/ExitPanel").activeInHierarchy());
  const ScreenRect panel = target("Canvas/ExitPanel/Yes").rect;  // a button on the panel
  ScreenRect backdrop;
  for (const UiTarget& t : player_->drawList().targets)
    if (!t.object) backdrop = t.rect;
  ASSERT_GT(backdrop.w, panel.w);
  // The panel's face over one of the menu's buttons and over the menu's bare backdrop, away
  // from the panel's own elements: the same to within a few levels.
  std::vector<int> overButton, overNothing;
  player_->snapshot(pixels_);
  for (float y = backdrop.y + 4; y < backdrop.y + backdrop.h - 4; y += 6)
    for (float x = backdrop.x + 4; x < backdrop.x + backdrop.w - 4; x += 6) {
      const Vec2 at{x, y};
      const UiTarget* top = player_->drawList().targetAt(at);
      if (top && top->object) continue;  // the panel's own buttons
      const bool under = std::any_of(buttons.begin(), buttons.end(),
                                     [&](const ScreenRect& r) { return r.contains(at); });
      Rgb p = shownPixel(at);
      (under ? overButton : overNothing).push_back(p.r + p.g + p.b);
    }
  ASSERT_FALSE(overButton.empty());
  ASSERT_FALSE(overNothing.empty());
  auto median = [](std::vector<int> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  EXPECT_LE(std::abs(median(overButton) - median(overNothing)), 15);
}

bool overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string describe(const ScreenRect& r) {
  std::ostringstream s;
  s << "[" << r.x << ", " << r.y << " " << r.w << " x " << r.h << "]";
  return s.str();
}

// A blow that takes the boss straight to 0 shows the won panel in the frame his talk starts:
// the talk's lines are drawn over the panel, not hidden under it.
TEST_F(WindowPlayTest, TheBossTalkIsDrawnOverTheWonPanel) {
  openGame("ShootingMode 2");
  frames(3);
  object("Ring/Boss").getComponent<CharacterBase>()->currentHealth = 0;
  frames(60);  // the player's line has begun to type
  const std::vector<UiItem>& ui = player_->drawList().ui;
  auto indexOf = [&](std::string_view start) {
    for (size_t i = 0; i < ui.size(); ++i)
      if (ui[i].kind == UiKind::Text && ui[i].text.starts_with(start)) return static_cast<int>(i);
    return -1;
  };
  const int panel = indexOf("You won!");
  const int line = indexOf("Stay");
  ASSERT_GE(panel, 0);
  ASSERT_GE(line, 0);
  EXPECT_GT(line, panel);
}

TEST_F(WindowPlayTest, TheLevelButtonsTileTheirGridAndEachLockMarksItsOwnButton) {
  openGame("Level_Seletion");  // a fresh store: levels 2 to 9 locked
  frames(2);
  std::vector<ScreenRect> buttons;
  for (int n = 1; n <= 9; ++n)
    buttons.push_back(target("Canvas/Levels/Level" + std::to_string(n)).rect);
  for (size_t i = 0; i < buttons.size(); ++i) {
    // Three rows of three, all of one size.
    EXPECT_NEAR(buttons[i].w, buttons[0].w, 0.01f) << "level " << i + 1;
    EXPECT_NEAR(buttons[i].h, buttons[0].h, 0.01f) << "level " << i + 1;
    EXPECT_NEAR(buttons[i].x, buttons[i % 3].x, 0.01f) << "level " << i + 1 << " in its column";
    EXPECT_NEAR(buttons[i].y, buttons[i - i % 3].y, 0.01f) << "level " << i + 1 << " in its row";
    for (size_t j = i + 1; j < buttons.size(); ++j)
      EXPECT_FALSE(overlap(buttons[i], buttons[j]))
          << "levels " << i + 1 << " " << describe(buttons[i]) << " and " << j + 1 << " "
          << describe(buttons[j]);
  }
  std::vector<int> marks(buttons.size(), 0);
  for (const UiItem& item : player_->drawList().ui)
    if (item.kind == UiKind::Text && item.text == "locked")
      for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].contains(item.rect.center())) ++marks[i];
  EXPECT_EQ(marks, (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1, 1}));
}

// The shooter's screen as a phone player holds it: the ammunition top-left, pause top-right,
// the stick under the left thumb, the action buttons under the right one, nothing on top of
// anything else.
TEST_F(WindowPlayTest, TheShootersControlsSitUnderTheThumbsAndClearOfEachOther) {
  struct Case {
    const char* scene;
    const char* dialogueOk;  ///< the opening dialogue's button, or null
  };
  for (Case c : {Case{"level2", "Canvas/BecomeMafia/OK"}, Case{"level4", nullptr},
                 Case{"level5", nullptr}, Case{"level6", nullptr}}) {
    SCOPED_TRACE(c.scene);
    player_.reset();
    session_.reset();
    openGame(c.scene);
    frames(3);
    const DrawList& list = player_->drawList();
    const float W = static_cast<float>(list.width), H = static_cast<float>(list.height);
    const UiItem* ammo = nullptr;
    for (const UiItem& item : list.ui)
      if (item.kind == UiKind::Text && item.text.find(" / ") != std::string_view::npos)
        ammo = &item;
    ASSERT_NE(ammo, nullptr);
    EXPECT_LT(ammo->rect.x + ammo->rect.w, W / 3) << describe(ammo->rect);
    EXPECT_LT(ammo->rect.y + ammo->rect.h, H / 4) << describe(ammo->rect);
    if (c.dialogueOk) {
      const ScreenRect ok = target(c.dialogueOk).rect;
      EXPECT_FALSE(overlap(ok, ammo->rect)) << describe(ok);
      EXPECT_GT(ok.y, H / 2) << "the dialogue sits low, clear of the view " << describe(ok);
      click(ok.center());
    }
    frames(5);
    ASSERT_TRUE(object("Canvas/Controls").activeInHierarchy());
    const ScreenRect pause = target("Canvas/Controls/Pause").rect;
    EXPECT_GT(pause.center().x, W * 0.8f) << describe(pause);
    EXPECT_LT(pause.center().y, H * 0.2f) << describe(pause);
    const ScreenRect stick = target("Canvas/Controls/Stick/Knob").rect;
    EXPECT_LT(stick.center().x, W * 0.3f) << describe(stick);
    EXPECT_GT(stick.center().y, H * 0.6f) << describe(stick);
    for (const char* name : {"AimButton", "FireButton", "ReloadButton", "CameraSideButton",
                             "ScopeButton", "Punch", "Kick"}) {
      const ScreenRect r = target(std::string("Canvas/Controls/") + name).rect;
      EXPECT_GT(r.x, W * 0.6f) << name << " " << describe(r);
      EXPECT_GT(r.y, H * 0.3f) << name << " " << describe(r);
      EXPECT_LE(r.x + r.w, W) << name;
      EXPECT_LE(r.y + r.h, H) << name;
    }
    const auto& targets = player_->drawList().targets;
    for (size_t i = 0; i < targets.size(); ++i) {
      for (size_t j = i + 1; j < targets.size(); ++j) {
        const SceneObject *a = targets[i].object, *b = targets[j].object;
        if (!a || !b) continue;  // panels take the pointer over what they cover
        if (a->parent() == b || b->parent() == a) continue;  // the knob lies on its pad
        EXPECT_FALSE(overlap(targets[i].rect, targets[j].rect))
            << a->name() << " and " << b->name();
      }
    }
  }
}

TEST_F(WindowPlayTest, ThePlayerIsDrawnWhereTheCameraPutsHim) {
  openRoom();
  frames(1);
  Vec2 at = onScreen(object("Player").position() + Vec3{0.0f, 0.9f, 0.0f});
  Rgb body = pixel(at);
  EXPECT_GT(body.b, body.r + 60) << "the player's blue at " << at.x << "," << at.y;
  // Elsewhere on the floor, not.
  Rgb floor = pixel(onScreen(Vec3{-2.0f, 0.0f, 2.0f}));
  EXPECT_LT(floor.b, floor.r + 30);
  // Moved, he is drawn where he went.
  object("Player").setPosition(Vec3{-2.0f, 0.0f, 2.0f});
  frames(1);
  Rgb moved = pixel(onScreen(Vec3{-2.0f, 0.9f, 2.0f}));
  EXPECT_GT(moved.b, moved.r + 60);
}

TEST_F(WindowPlayTest, PushedKeysMoveThePlayer) {
  openGame("level4");
  frames(2);
  Vec3 start = player().position();
  key(SDL_SCANCODE_W, true);
  frames(40);
  key(SDL_SCANCODE_W, false);
  frames(2);
  EXPECT_GT(player().position().z, start.z + 0.5f);
}

TEST_F(WindowPlayTest, TheMouseDragsTheOnScreenStickAsAFingerWould) {
  openGame("level4");
  frames(2);
  Vec3 start = player().position();
  Vec2 knob = target("Canvas/Controls/Stick/Knob").rect.center();
  auto button = [&](bool down, Vec2 at) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
    push(e);
  };
  button(true, knob);
  frames(1);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = static_cast<int>(knob.x);
  move.motion.y = static_cast<int>(knob.y - 80);  // up the screen: forward
  push(move);
  frames(40);
  button(false, knob);
  frames(2);
  EXPECT_GT(player().position().z, start.z + 0.5f);
}

TEST_F(WindowPlayTest, OneFingerMovesThePlayerWhileAnotherAimsAndATapFires) {
  open(bundledBuildFile(), "level4", false, InputDevice::Touch);
  frames(2);
  const Vec3 start = player().position();
  const auto& gun = object("Player Instance/RightUpperArm/RightHand/Pistol");
  const FieldInfo* ammo = nullptr;
  const Component* weapon = nullptr;
  for (const auto& c : gun.components())
    if ((ammo = c->type().findField("ammo"))) {
      weapon = c.get();
      break;
    }
  ASSERT_TRUE(ammo && weapon);
  auto rounds = [&] { return *ammo->get(*weapon).as<std::int64_t>(); };
  const std::int64_t before = rounds();
  const Vec2 knob = target("Canvas/Controls/Stick/Knob").rect.center();
  const Vec2 aim = target("Canvas/Controls/AimButton").rect.center();
  const Vec2 fire = target("Canvas/Controls/FireButton").rect.center();
  finger(SDL_FINGERDOWN, 1, knob);
  finger(SDL_FINGERDOWN, 2, aim);
  frames(1);
  finger(SDL_FINGERMOTION, 1, knob - Vec2{0.0f, 80.0f});  // up the screen: forward
  frames(20);
  finger(SDL_FINGERDOWN, 3, fire);
  frames(2);
  finger(SDL_FINGERUP, 3, fire);
  frames(20);
  EXPECT_EQ(rounds(), before - 1) << "the tap fired while the other fingers held on";
  EXPECT_GT(glm::length(player().position() - start), 0.5f);
  finger(SDL_FINGERUP, 1, knob);
  finger(SDL_FINGERUP, 2, aim);
  frames(2);
}

TEST_F(WindowPlayTest, AClickOnThePausePanelNeverReachesTheButtonUnderIt) {
  open(bundledBuildFile(), "level2", true);
  frames(2);
  click(target("Canvas/BecomeMafia/OK").rect.center());
  frames(3);
  click(target("Canvas/Controls/Pause").rect.center());
  frames(3);
  ASSERT_TRUE(object("Canvas/PausePanel").activeInHierarchy());
  // Where Kick lies under the panel's corner, the panel takes the click.
  const ScreenRect kick = target("Canvas/Controls/Kick").rect;
  const DrawList& shown = player_->drawList();
  Vec2 covered{-1.0f};
  for (float y = kick.y; y < kick.y + kick.h && covered.x < 0; y += 4)
    for (float x = kick.x; x < kick.x + kick.w; x += 4)
      if (const UiTarget* t = shown.targetAt({x, y}); t && !t->object) {
        covered = {x, y};
        break;
      }
  ASSERT_GE(covered.x, 0.0f) << "the pause panel covers a corner of Kick";
  click(covered);
  frames(3);
  click(target("Canvas/PausePanel/Resume").rect.center());
  frames(3);
  EXPECT_FALSE(object("Canvas/PausePanel").activeInHierarchy()) << "the panel's own button works";
  const std::string text = recorded();
  EXPECT_EQ(text.find("Kick"), std::string::npos) << text;
  EXPECT_NE(text.find("click: \"Canvas/PausePanel/Resume\""), std::string::npos) << text;
}

TEST_F(WindowPlayTest, TheMouseTurnsTheViewAndTheRecordingReplaysIt) {
  open(bundledBuildFile(), "level4", true);
  frames(2);
  const SceneObject& camera = object("Main Camera");
  const float yaw = math::toEuler(camera.rotation()).y;
  // The right button held (the aim) while the mouse moves right: the view turns right.
  const Vec2 middle{640.0f, 360.0f};
  mouseButton(SDL_BUTTON_RIGHT, true, middle);
  for (int i = 0; i < 20; ++i) {
    mouseMotion(middle, {6.0f, 0.0f});
    frames(1);
  }
  mouseButton(SDL_BUTTON_RIGHT, false, middle);
  frames(2);
  float turned = math::toEuler(camera.rotation()).y - yaw;
  EXPECT_GT(std::fmod(turned + 360.0f, 360.0f), 10.0f);
  EXPECT_LT(std::fmod(turned + 360.0f, 360.0f), 180.0f);
  // A click on the view captures the pointer; plain motion then looks (back to the left),
  // until the back key lets it go.
  click(middle);
  frames(1);
  for (int i = 0; i < 10; ++i) {
    mouseMotion(middle, {-6.0f, 0.0f});
    frames(1);
  }
  frames(2);
  const float back = math::toEuler(camera.rotation()).y - yaw;
  EXPECT_LT(std::fmod(back + 360.0f, 360.0f), std::fmod(turned + 360.0f, 360.0f) - 5.0f);
  key(SDL_SCANCODE_ESCAPE, true);
  key(SDL_SCANCODE_ESCAPE, false);
  frames(2);
  EXPECT_FALSE(object("Canvas/PausePanel").activeInHierarchy()) << "that back key only let go";
  // Walking goes the way the view looks, so the end position shows whether it replays.
  key(SDL_SCANCODE_W, true);
  frames(30);
  key(SDL_SCANCODE_W, false);
  frames(2);

  auto file = std::filesystem::temp_directory_path() /
              ("sf_looked_" + std::to_string(::getpid()) + ".yaml");
  std::string error;
  ASSERT_TRUE(recorder_->write(file, rt(), error)) << error;
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("axis: {\"Mouse X\": "), std::string::npos) << text;
  // Its first line names the scenario schema by a path from the file's folder.
  const std::string prefix = "# yaml-language-server: $schema=";
  ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
  const std::string schema = text.substr(prefix.size(), text.find('\n') - prefix.size());
  EXPECT_TRUE(std::filesystem::is_regular_file(file.parent_path() / schema)) << schema;
  replaysHeadless(file);
}

TEST_F(WindowPlayTest, ARecordedSessionReplaysHeadlessToTheSameEnd) {
  open(bundledBuildFile(), "level4", true);
  frames(2);
  key(SDL_SCANCODE_W, true);
  frames(30);
  key(SDL_SCANCODE_D, true);
  frames(10);
  key(SDL_SCANCODE_W, false);
  key(SDL_SCANCODE_D, false);
  frames(3);
  click(target("Canvas/Controls/Punch").rect.center());
  frames(50);
  // The stick, dragged sideways and let go.
  Vec2 knob = target("Canvas/Controls/Stick/Knob").rect.center();
  for (auto [type, dx] : {std::pair{SDL_MOUSEBUTTONDOWN, 0}, std::pair{SDL_MOUSEMOTION, 60},
                          std::pair{SDL_MOUSEBUTTONUP, 60}}) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<int>(knob.x) + dx;
      e.motion.y = static_cast<int>(knob.y);
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(knob.x) + dx;
      e.button.y = static_cast<int>(knob.y);
    }
    push(e);
    frames(15);
  }
  click(target("Canvas/Controls/Pause").rect.center());
  frames(5);
  ASSERT_TRUE(object("Canvas/PausePanel").activeInHierarchy());

  auto file = std::filesystem::temp_directory_path() /
              ("sf_recorded_" + std::to_string(::getpid()) + ".yaml");
  std::string error;
  ASSERT_TRUE(recorder_->write(file, rt(), error)) << error;
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* step : {"hold: \"W\"", "release: \"D\"", "click: \"Canvas/Controls/Punch\"",
                           "drag: {object: \"Canvas/Controls/Stick/Knob\", to: [60, 0]}",
                           "drop: \"Canvas/Controls/Stick/Knob\"", "expect: {scene: \"level4\"}",
                           "expect: {active: \"Canvas/PausePanel\"}", "field: currentHealth"})
    EXPECT_NE(text.find(step), std::string::npos) << step << "\n" << text;

  // Headless, the file plays to the same end: every expectation holds.
  replaysHeadless(file);
}

}  // namespace
