// `play --reload` in a window, offscreen: a temp copy of the window's fixture build is edited
// while it plays; a save without errors reloads the scene with the view and the preferences
// store kept, a save with errors leaves the running scene and shows them until fixed.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameSession.h"
#include "app/LiveReload.h"
#include "app/WindowPlayer.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/services/Camera.h"

using namespace sf;
namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::trunc);
  out << text;
}

/// As an editor that writes aside and renames over the old file saves it.
void replace(const fs::path& file, const std::string& text) {
  write(fs::path(file.string() + ".swp"), text);
  fs::rename(fs::path(file.string() + ".swp"), file);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class LiveReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    dir_ = fs::temp_directory_path() / ("sf_reload_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::copy(fs::path(SF_TEST_FIXTURES) / "window", dir_, fs::copy_options::recursive);
    scene_ = dir_ / "scenes" / "Room.yaml";
    original_ = read(scene_);

    SessionOptions options;
    options.buildFile = dir_ / "build.yaml";
    options.frameRate = 60;
    Diagnostics diags;
    session_ = GameSession::open(options, diags);
    ASSERT_TRUE(session_) << diags.format();
    WindowOptions w;
    w.speed = 1000;
    std::string error;
    player_ = WindowPlayer::open(session_->runtime(), w, error);
    ASSERT_TRUE(player_) << error;
    reload_ = std::make_unique<LiveReload>(*session_, err_);
    ASSERT_TRUE(reload_->watching());
    player_->setNotice(&reload_->notice());
    ASSERT_TRUE(session_->runtime().startScene("Room"));
  }
  void TearDown() override {
    player_.reset();
    reload_.reset();
    session_.reset();
    fs::remove_all(dir_);
  }

  /// Frames as `play --reload` runs them.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      reload_->beforeFrame();
      player_->beforeFrame(true);
      session_->runtime().runFrame();
      player_->afterFrame();
    }
  }
  Scene& scene() { return *session_->runtime().scene(); }
  float floorX() { return scene().findPath("Floor")->position().x; }
  /// The text items of the last frame's draw list, one a line.
  std::string shownText() {
    std::string out;
    for (const UiItem& u : player_->drawList().ui)
      if (u.kind == UiKind::Text) out += std::string(u.text) + "\n";
    return out;
  }

  fs::path dir_, scene_;
  std::string original_;
  std::ostringstream err_;
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<LiveReload> reload_;
  std::unique_ptr<WindowPlayer> player_;
};

TEST_F(LiveReloadTest, ASaveReloadsTheSceneKeepingTheViewAndTheStoreAndABrokenSaveWaitsForItsFix) {
  frames(2);
  session_->prefs().setString("savelevel", "kept");
  SceneObject& camera = Camera::main(scene())->sceneObject();
  camera.setPosition({4.0f, 6.0f, -3.0f});  // the view the player looked from
  const Scene* before = &scene();

  // The floor moved: the scene runs anew with it there, seen from the same place.
  write(scene_, replaced(original_, "position: [0, -0.5, 0]", "position: [3, -0.5, 0]"));
  frames(3);
  EXPECT_NE(&scene(), before);
  EXPECT_FLOAT_EQ(floorX(), 3.0f);
  EXPECT_EQ(session_->prefs().getString("savelevel"), "kept");
  const Vec3 view = Camera::main(scene())->sceneObject().position();
  EXPECT_NEAR(glm::length(view - Vec3{4.0f, 6.0f, -3.0f}), 0.0f, 1e-4f);
  EXPECT_TRUE(reload_->notice().empty());

  // A misspelt type: nothing is loaded, the scene plays on, and the error is on screen and
  // on the error stream, with its file and line, frame after frame.
  const Scene* running = &scene();
  write(scene_,
        replaced(original_, "type: MeshRenderer, color: [0.45", "type: MeshRendrer, color: [0.45"));
  frames(3);
  EXPECT_EQ(&scene(), running);
  EXPECT_FLOAT_EQ(floorX(), 3.0f);
  const std::string shown = shownText();
  EXPECT_NE(shown.find("Scene 'Room' not reloaded: 1 error"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Room.yaml:"), std::string::npos) << shown;
  EXPECT_NE(shown.find("unknown component type 'MeshRendrer'"), std::string::npos) << shown;
  EXPECT_NE(err_.str().find("unknown component type 'MeshRendrer'"), std::string::npos);
  frames(2);
  EXPECT_NE(shownText().find("not reloaded"), std::string::npos) << "until it is fixed";
  // The strip is drawn over the game at the top of the window.
  std::vector<std::uint8_t> rgb;
  player_->snapshot(rgb);
  ASSERT_GE(rgb.size(), 3u);
  EXPECT_LT(rgb[1], 40) << "a dark strip at the top left, red " << int(rgb[0]);

  // Fixed, saved the way editors replace a file: loaded, and the notice is gone.
  replace(scene_, replaced(original_, "position: [0, -0.5, 0]", "position: [6, -0.5, 0]"));
  frames(3);
  EXPECT_NE(&scene(), running);
  EXPECT_FLOAT_EQ(floorX(), 6.0f);
  EXPECT_TRUE(reload_->notice().empty());
  EXPECT_EQ(shownText().find("not reloaded"), std::string::npos);
  EXPECT_EQ(session_->prefs().getString("savelevel"), "kept");
}

}  // namespace
