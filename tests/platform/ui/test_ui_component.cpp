// The user interface in running scenes: clicks reaching buttons' listeners in the next frame,
// drags and drops reaching pointer handlers with screen-unit offsets, and sliders' ranges.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/CoreFixture.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PanelCover.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/ShowHide.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiTypes.h"
#include "support/AllocationCounter.h"

using namespace sf;
using namespace sf::test;

namespace {

/// A listener target: counts calls and the frames they came in.
class Panel : public Behaviour {
  SF_COMPONENT(Panel, Behaviour)
 public:
  static void describe(TypeBuilder<Panel>& t) {
    t.op("Open", &Panel::Open);
    t.op("Fail", &Panel::Fail);
  }
  std::vector<std::int64_t> opened;
  void Open() { opened.push_back(runtime().frameCount()); }
  void Fail() { throw std::runtime_error("panel failed"); }
};
SF_DEFINE_COMPONENT(Panel)

/// An on-screen stick's knob: records what it hears and follows the pointer.
class Knob : public Behaviour, public PointerHandler {
  SF_COMPONENT(Knob, Behaviour)
 public:
  std::vector<std::string> heard;
  bool record = true;
  void onPointerDown(Vec2 p) override { note("down", p); }
  void onDrag(Vec2 p) override {
    note("drag", p);
    sceneObject().setLocalPosition(Vec3{p, 0.0f});  // the knob moves: the origin must not
  }
  void onPointerUp(Vec2 p) override { note("up", p); }

 private:
  void note(const char* what, Vec2 p) {
    if (record)
      heard.push_back(std::string(what) + " " + std::to_string(int(p.x)) + "," +
                      std::to_string(int(p.y)));
  }
};
SF_DEFINE_COMPONENT(Knob)

/// A cut-scene that hands the controls back one second after it starts.
class HandBack : public Behaviour {
  SF_COMPONENT(HandBack, Behaviour)
 public:
  Ref<SceneObject> controls;
  void onStart() override { startSequence(&HandBack::giveBack); }
  Sequence giveBack() {
    co_await waitSeconds(1);
    controls->setActive(true);
  }
};
SF_DEFINE_COMPONENT(HandBack)

struct UiFixture : CoreFixture {
  PointerInput& pointer = installPointerInput(rt);
  Scene& scene() {
    addScene("s", [](Scene& s) {
      SceneObject& canvas = s.createObject("Canvas");
      canvas.addComponent<Canvas>();
      SceneObject& panel = s.createObject("Panel", &canvas);
      panel.addComponent<Panel>();
      SceneObject& next = s.createObject("Next", &canvas);
      Button& b = next.addComponent<Button>();
      b.onClick.add(&panel, "Fail");
      b.onClick.add(&panel, "Open");
      b.onClick.add(&panel, "NoSuchOperation");
      SceneObject& knob = s.createObject("Knob", &canvas);
      knob.setLocalPosition({100.0f, 50.0f, 0.0f});
      knob.addComponent<Knob>();
      s.createObject("Label", &canvas);
    });
    return start("s");
  }
  SceneObject& at(const char* path) { return *rt.scene()->findPath(path); }
  int warnings(const std::string& text) { return rt.log().count(text, LogLevel::Warning); }
};

}  // namespace

TEST(PointerInput, AClickRunsEveryListenerInTheNextFrameDespiteABrokenOne) {
  UiFixture f;
  f.scene();
  f.frames(1);
  f.pointer.click(f.at("Canvas/Next"));
  Panel& panel = *f.at("Canvas/Panel").getComponent<Panel>();
  EXPECT_TRUE(panel.opened.empty());  // queued until the next frame
  f.frames(1);
  EXPECT_EQ(panel.opened, (std::vector<std::int64_t>{1}));
  // The throwing listener and the unknown operation are each one error line.
  EXPECT_EQ(f.errors().size(), 2u);
  f.frames(1);
  EXPECT_EQ(panel.opened.size(), 1u);  // delivered once
}

TEST(Button, AnActiveOverlayTakesTheClickAndHidingItOpensTheButton) {
  UiFixture f;
  Scene& s = f.scene();
  SceneObject& lock = s.createObject("Lock", &f.at("Canvas/Next"));
  lock.addComponent<ShowHide>();
  Button& b = *f.at("Canvas/Next").getComponent<Button>();
  b.blockedBy = &lock;
  Panel& panel = *f.at("Canvas/Panel").getComponent<Panel>();
  f.frames(1);
  f.pointer.click(f.at("Canvas/Next"));
  f.frames(1);
  EXPECT_TRUE(panel.opened.empty());
  EXPECT_EQ(f.rt.callOperation(*lock.getComponent<ShowHide>(), "Hide", std::nullopt),
            CallStatus::Ok);
  EXPECT_FALSE(lock.activeSelf());
  f.pointer.click(f.at("Canvas/Next"));
  f.frames(1);
  EXPECT_EQ(panel.opened.size(), 1u);
  f.rt.callOperation(*lock.getComponent<ShowHide>(), "Toggle", std::nullopt);
  EXPECT_TRUE(lock.activeSelf());
}

TEST(PointerInput, ClicksThatNothingHearsOnlyWarn) {
  UiFixture f;
  f.scene();
  f.frames(1);
  SceneObject& next = f.at("Canvas/Next");
  Button& button = *next.getComponent<Button>();
  Panel& panel = *f.at("Canvas/Panel").getComponent<Panel>();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* target;
    const char* warning;
  };
  const Case cases[] = {
      {"hidden button", [&] { next.setActive(false); }, "Canvas/Next",
       "click on 'Canvas/Next': the element is inactive"},
      {"hidden canvas", [&] { next.setActive(true), f.at("Canvas").setActive(false); },
       "Canvas/Next", "click on 'Canvas/Next': the element is inactive"},
      {"not interactable", [&] { f.at("Canvas").setActive(true), button.interactable = false; },
       "Canvas/Next",
       "click on 'Canvas/Next': the button cannot be clicked (disabled or not interactable)"},
      {"disabled", [&] { button.interactable = true, button.setEnabled(false); }, "Canvas/Next",
       "click on 'Canvas/Next': the button cannot be clicked (disabled or not interactable)"},
      {"no button", [] {}, "Canvas/Label", "click on 'Canvas/Label': nothing there hears a click"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    f.pointer.click(f.at(c.target));
    f.frames(1);
    EXPECT_EQ(f.warnings(c.warning), 1);
    f.rt.log().clear();
  }
  EXPECT_TRUE(panel.opened.empty());
}

TEST(PointerInput, DragAndDropReachTheHandlerWithOffsetsFromWhereTheDragBegan) {
  UiFixture f;
  f.scene();
  f.frames(1);
  SceneObject& knob = f.at("Canvas/Knob");
  Knob& k = *knob.getComponent<Knob>();
  f.pointer.drag(knob, {40.0f, 0.0f});
  f.pointer.drag(knob, {10.0f, -5.0f});  // from the origin, not from where the knob went
  EXPECT_TRUE(k.heard.empty());
  f.frames(1);
  f.pointer.drop(knob);
  EXPECT_TRUE(f.pointer.held(knob));
  f.frames(1);
  EXPECT_FALSE(f.pointer.held(knob));
  EXPECT_EQ(k.heard,
            (std::vector<std::string>{"down 100,50", "drag 140,50", "drag 110,45", "up 110,45"}));

  // A press with an offset; the next gesture's origin is where the knob is now.
  k.heard.clear();
  f.pointer.press(knob, {2.0f, 3.0f});
  f.pointer.drag(knob, {1.0f, 1.0f});
  f.pointer.drop(knob);
  f.pointer.drop(knob);  // nothing holds it any more
  f.frames(1);
  EXPECT_EQ(k.heard, (std::vector<std::string>{"down 112,48", "drag 111,46", "up 111,46"}));
  EXPECT_EQ(f.warnings("drop on 'Canvas/Knob': no pointer is down on it"), 1);

  // Inactive or disabled handlers hear nothing.
  k.heard.clear();
  k.setEnabled(false);
  f.pointer.drag(knob, {5.0f, 0.0f});
  f.frames(1);
  EXPECT_TRUE(k.heard.empty());
  EXPECT_EQ(f.warnings("drag on 'Canvas/Knob': nothing there hears a drag"), 1);
}

TEST(PointerInput, AnElementGoneBeforeTheFrameIsAWarning) {
  UiFixture f;
  Scene& s = f.scene();
  f.frames(1);
  // A click queued during a frame that destroys its element: the element is gone by the
  // time the click is delivered.
  f.pointer.click(f.at("Canvas/Next"));
  s.destroy(f.at("Canvas/Next"));
  s.flushDestroyed();  // what the end of that frame does
  f.frames(1);
  EXPECT_EQ(f.warnings("click on '(destroyed)': the element has been destroyed"), 1);
}

TEST(PointerInput, IdleAndSteadyDraggingFramesDoNotAllocate) {
  UiFixture f;
  f.scene();
  SceneObject& knob = f.at("Canvas/Knob");
  knob.getComponent<Knob>()->record = false;
  for (int i = 0; i < 5; ++i) {  // warm up the queues
    f.pointer.drag(knob, {float(i), 0.0f});
    f.frames(1);
  }
  CountAllocations count;
  for (int i = 0; i < 30; ++i) {
    f.pointer.drag(knob, {float(i), 1.0f});
    f.frames(1);
  }
  f.frames(30);
  EXPECT_EQ(count.count(), 0u);
}

TEST(Slider, ValueStaysInItsRange) {
  struct Case {
    float value, min, max, expected;
  };
  const Case cases[] = {{0.5f, 0, 1, 0.5f}, {5, 0, 1, 1},    {-2, 0, 1, 0},
                        {50, 0, 100, 50},   {3, 10, 20, 10}, {3, 5, 1, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.min << ".." << c.max);
    CoreFixture f;
    // Authored in scene data: `value` may be read before `min` and `max`; the wake clamps.
    f.addScene("s", [c](Scene& s) {
      Slider& slider = s.createObject("S").addComponent<Slider>();
      const TypeInfo& t = slider.type();
      ASSERT_TRUE(t.findField("value")->set(slider, FieldValue{double(c.value)}));
      ASSERT_TRUE(t.findField("min")->set(slider, FieldValue{double(c.min)}));
      ASSERT_TRUE(t.findField("max")->set(slider, FieldValue{double(c.max)}));
    });
    Slider& slider = *f.start("s").findPath("S")->getComponent<Slider>();
    EXPECT_EQ(slider.value(), c.expected);
    slider.setValue(c.value);
    EXPECT_EQ(slider.value(), c.expected);
  }
}

TEST(UiTypes, RegisteredWithTheSceneFormatsFieldsAndDefaults) {
  TypeRegistry registry;
  registerUiTypes(registry);
  struct Case {
    const char* type;
    std::vector<std::string> fields;
  };
  const Case cases[] = {{"Canvas", {"enabled", "referenceResolution"}},
                        {"Button", {"enabled", "onClick", "interactable", "blockedBy"}},
                        {"Text", {"enabled", "text", "size", "color", "alignment"}},
                        {"Slider", {"enabled", "value", "min", "max"}},
                        {"UiLayout",
                         {"enabled", "anchorMin", "anchorMax", "pivot", "size", "offset", "follow",
                          "followHeight", "speaker"}},
                        {"Image", {"enabled", "color", "alpha"}}};
  for (const Case& c : cases) {
    const TypeInfo* t = registry.find(c.type);
    ASSERT_NE(t, nullptr) << c.type;
    EXPECT_EQ(t->allFieldNames(), c.fields) << c.type;
  }
  EXPECT_TRUE(Button().interactable);
  Slider s;
  EXPECT_EQ(s.min(), 0.0f);
  EXPECT_EQ(s.max(), 1.0f);
  EXPECT_EQ(s.value(), 0.0f);
}

TEST(PanelCover, KeepsWhatItCoversHiddenWhileShownAndLeavesItAloneOnceHidden) {
  CoreFixture f;
  SceneObject *controls = nullptr, *dialogue = nullptr, *lose = nullptr;
  f.addScene("s", [&](Scene& s) {
    SceneObject& canvas = s.createObject("Canvas");
    canvas.addComponent<Canvas>();
    controls = &s.createObject("Controls", &canvas);
    controls->setActive(false);
    dialogue = &s.createObject("Dialogue", &canvas);
    lose = &s.createObject("YouLose", &canvas);
    lose->setActive(false);
    lose->addComponent<PanelCover>().covers = {Ref<SceneObject>(controls),
                                               Ref<SceneObject>(dialogue)};
    s.createObject("Cutscene").addComponent<HandBack>().controls = controls;
  });
  f.start("s");
  f.frames(1);
  EXPECT_TRUE(dialogue->activeSelf());

  // The panel comes up: what it covers goes at once.
  lose->setActive(true);
  EXPECT_FALSE(dialogue->activeSelf());
  // The cut-scene hands the controls back while the panel shows: they never stay shown for
  // a frame, neither in the frame the sequence runs nor after it.
  for (int i = 0; i < 60; ++i) {
    f.frames(1);
    ASSERT_FALSE(controls->activeSelf()) << "frame " << i;
  }
  // Hidden, the panel shows nothing again and no longer stands in the way.
  lose->setActive(false);
  EXPECT_FALSE(dialogue->activeSelf());
  dialogue->setActive(true);
  f.frames(2);
  EXPECT_TRUE(dialogue->activeSelf());
}
