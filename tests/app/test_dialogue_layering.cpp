// Dialogues and panels never cover what the player uses: every play-through is played, and
// in every frame the window's draw list is built for a desktop window and two phone shapes.
// Each dialogue on screen (a line a typewriter speaks, on its panel, with the tab that names
// its speaker) is checked against the live controls (buttons and touch sticks that take the
// pointer) and the HUD's health strip, goal line and minimap; each panel (a backing with
// elements on it) against the controls drawn under it. A control that is part of the
// dialogue or the panel itself does not count.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "PlayThroughs.h"
#include "app/Commands.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/DrawListBuilder.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

using namespace sf;

namespace {

bool empty(const ScreenRect& r) { return r.w <= 0.0f || r.h <= 0.0f; }

/// The rectangles share more than their edges.
bool overlap(const ScreenRect& a, const ScreenRect& b) {
  return !empty(a) && !empty(b) && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
         b.y < a.y + a.h;
}

ScreenRect join(const ScreenRect& a, const ScreenRect& b) {
  if (empty(a)) return b;
  if (empty(b)) return a;
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

bool inside(const SceneObject* o, const SceneObject& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

bool speaks(const SceneObject& o) {
  for (const auto& c : o.components())
    if (c->type().name == "textwritten") return true;
  return false;
}

/// The active elements whose line a typewriter speaks.
void collect(SceneObject& o, std::vector<SceneObject*>& out) {
  if (!o.activeInHierarchy()) return;
  if (const Text* t = o.getComponent<Text>(); t && t->enabled() && speaks(o)) out.push_back(&o);
  for (SceneObject* child : o.children()) collect(*child, out);
}

struct Findings {
  int frames = 0, dialogueFrames = 0, controlFrames = 0, hudFrames = 0;
  std::ostringstream first;  // the first few faults, with their frames
  int noted = 0;
  void note(const std::string& what) {
    if (noted++ < 8) first << "  frame " << frames << ": " << what << "\n";
  }
};

std::string describe(const ScreenRect& r) {
  std::ostringstream s;
  s << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
  return s.str();
}

/// Builds the draw list of each frame as the window would and checks its dialogues.
class LayeringCheck {
 public:
  LayeringCheck(Runtime& rt, Findings& f) : rt_(rt), f_(f) {}
  void frame() {
    ++f_.frames;
    if (Scene* scene = rt_.scene()) check(*scene);
  }

 private:
  /// The dialogue's panel on screen, with its speaker's tab; empty when it is not drawn.
  static ScreenRect panelOf(const SceneObject& element, const DrawList& list) {
    const Text& text = *element.getComponent<Text>();
    const UiLayout* layout = element.getComponent<UiLayout>();
    std::string_view name;
    if (layout && layout->follow.get())
      name = layout->speaker.empty() ? std::string_view(layout->follow.get()->name())
                                     : std::string_view(layout->speaker);
    ScreenRect panel;
    for (size_t i = 0; i < list.ui.size(); ++i) {
      const UiItem& item = list.ui[i];
      if (item.kind != UiKind::Text || item.text.empty()) continue;
      if (item.text.data() == text.text.data()) panel = join(panel, item.rect);
      // The tab that names the speaker is the strip drawn just before its name.
      if (!name.empty() && item.text.data() == name.data() && i > 0 &&
          list.ui[i - 1].kind == UiKind::Rect)
        panel = join(panel, list.ui[i - 1].rect);
    }
    return panel;
  }

  void check(Scene& scene) {
    dialogues_.clear();
    for (SceneObject* root : scene.roots()) collect(*root, dialogues_);
    bool any = false, onControl = false, onHud = false;
    for (Window& w : windows_) {
      w.builder.build(scene, w.width, w.height, w.list);
      const std::string size = std::to_string(w.width) + " x " + std::to_string(w.height) + ": ";
      // A panel (an outcome, the pause menu) lies over no control but its own: the ones
      // under it are hidden while it shows.
      const auto& targets = w.list.targets;
      for (size_t i = 0; i < targets.size(); ++i) {
        const SceneObject* p = targets[i].panel;
        if (!p) continue;
        any = true;
        for (size_t j = 0; j < i; ++j) {
          const UiTarget& t = targets[j];
          if (!t.object || inside(t.object, *p) || !overlap(targets[i].rect, t.rect)) continue;
          onControl = true;
          f_.note(size + "the panel " + p->path() + " " + describe(targets[i].rect) +
                  " lies over the control " + t.object->path() + " " + describe(t.rect));
        }
      }
      for (SceneObject* d : dialogues_) {
        const ScreenRect panel = panelOf(*d, w.list);
        if (empty(panel)) continue;
        any = true;
        for (const UiTarget& t : w.list.targets) {
          if (!t.object || inside(t.object, *d) || !overlap(panel, t.rect)) continue;
          onControl = true;
          f_.note(size + d->path() + " " + describe(panel) + " covers the control " +
                  t.object->path() + " " + describe(t.rect));
        }
        // The HUD counts while the health strip and the goal line both show.
        if (empty(w.builder.healthRect()) || empty(w.builder.goalRect())) continue;
        const std::pair<const char*, ScreenRect> hud[] = {{"health strip", w.builder.healthRect()},
                                                          {"goal line", w.builder.goalRect()},
                                                          {"minimap", w.builder.minimapRect()}};
        for (const auto& [what, r] : hud)
          if (overlap(panel, r)) {
            onHud = true;
            f_.note(size + d->path() + " " + describe(panel) + " covers the " + what + " " +
                    describe(r));
          }
      }
    }
    f_.dialogueFrames += any;
    f_.controlFrames += onControl;
    f_.hudFrames += onHud;
  }

  /// A window the frame is drawn for: the landscape shapes of phones and the desktop's.
  struct Window {
    int width, height;
    DrawListBuilder builder;
    DrawList list;
  };
  Runtime& rt_;
  Findings& f_;
  Window windows_[3] = {{1280, 720, {}, {}}, {2340, 1080, {}, {}}, {1024, 768, {}, {}}};
  std::vector<SceneObject*> dialogues_;
};

struct DialogueLayering : ::testing::TestWithParam<std::string> {};

TEST_P(DialogueLayering, DialoguesLeaveControlsAndHudClear) {
  Findings f;
  std::unique_ptr<LayeringCheck> check;
  std::string log;
  const int status = sf::testing::playFrames(
      std::filesystem::path(SF_SCENARIOS) / (GetParam() + ".yaml"),
      [&](Runtime& rt) {
        if (!check) check = std::make_unique<LayeringCheck>(rt, f);
        check->frame();
      },
      log);
  ASSERT_EQ(status, 0) << log;
  std::ostringstream summary;
  summary << f.dialogueFrames << " of " << f.frames << " frames show a dialogue or a panel; "
          << f.controlFrames << " cover a control, " << f.hudFrames << " the HUD\n"
          << f.first.str();
  std::cout << "dialogues of " << GetParam() << ": " << summary.str();
  EXPECT_EQ(f.controlFrames, 0) << summary.str();
  EXPECT_EQ(f.hudFrames, 0) << summary.str();
}

INSTANTIATE_TEST_SUITE_P(PlayThroughs, DialogueLayering,
                         ::testing::ValuesIn(sf::testing::playThroughs(SF_SCENARIOS)),
                         [](const auto& info) { return info.param.substr(12); });

}  // namespace
