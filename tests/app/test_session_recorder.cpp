// The scenario a recorded session becomes: every kind of input at its frame, the starting
// store, the closing expectations, and a text the scenario reader takes as it is.

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "app/GameSession.h"
#include "app/Scenario.h"
#include "app/SessionRecorder.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PreferencesStore.h"

using namespace sf;

namespace {

// Builds an input that is identified by name. `value` matters for an axis; holds, presses and
// releases leave it at 0.
InputAction control(InputAction::Kind kind, const char* name, float value = 0.0f) {
  InputAction a;
  a.kind = kind;
  a.name = name;
  a.value = value;
  return a;
}

// Builds an input aimed at a scene object. The action keeps a bare pointer, so `element` must
// outlive it. `offset` is given for a drag and stays zero for a click or a drop.
InputAction gesture(InputAction::Kind kind, SceneObject& element, Vec2 offset = Vec2{0.0f}) {
  InputAction a;
  a.kind = kind;
  a.element = &element;
  a.offset = offset;
  return a;
}

// The recorder is driven by hand, without running the game: inputs() hands over what happened
// before a frame and frameRan() counts that frame. The order of these calls alone decides where
// the `frames:` steps fall.
TEST(SessionRecorder, WritesEveryInputAtItsFrameAndTheEndAsExpectations) {
  SessionOptions options;
  options.buildFile = std::filesystem::path(SF_TEST_FIXTURES) / "window" / "build.yaml";
  Diagnostics diags;
  auto session = GameSession::open(options, diags);
  ASSERT_TRUE(session) << diags.format();
  // Stored before the recorder is built, so that the values belong to the starting store. The
  // expected text lists level5 first although it is set second.
  session->prefs().setString("savelevel", "level4");
  session->prefs().setInt("level5", 5);
  Runtime& rt = session->runtime();

  SessionRecorder recorder("Room", InputDevice::Touch, 30, session->prefs());
  ASSERT_TRUE(rt.startScene("Room"));
  SceneObject& open = *rt.scene()->findPath("Canvas/Open");
  using K = InputAction::Kind;
  // These come before any frame, so they are written ahead of the first `frames:` step.
  recorder.inputs({control(K::Hold, "W"), control(K::Press, "Space")});
  // Consecutive frames without input are gathered into one step, here `frames: 3`.
  for (int i = 0; i < 3; ++i) recorder.frameRan();
  // Four inputs give three steps, because the two axis values of one batch share a single `axis:`
  // mapping.
  recorder.inputs({control(K::Release, "W"), control(K::Axis, "Horizontal", 0.5f),
                   control(K::Axis, "Vertical", -1.0f), gesture(K::Click, open)});
  // This frame and the one after the empty batch are written together as `frames: 2`.
  recorder.frameRan();
  recorder.inputs({});  // nothing before this frame: no step
  recorder.frameRan();
  recorder.inputs({gesture(K::Drag, open, Vec2{40.5f, -12.0f}), gesture(K::Drop, open)});
  rt.scene()->findPath("Canvas/Panel")->setActive(true);
  for (int i = 0; i < 2; ++i) recorder.frameRan();

  // The runtime is passed in because the closing expectations, the scene's name and the player's
  // position, are read from its present state.
  std::string text = recorder.finish(rt);
  EXPECT_EQ(text,
            "# A session played in the window, recorded by `streetfall play --record`.\n"
            "scene: \"Room\"\n"
            "device: touch\n"
            "frameRate: 30\n"
            "prefs:\n"
            "  \"level5\": 5\n"
            "  \"savelevel\": \"level4\"\n"
            "steps:\n"
            "  - hold: \"W\"\n"
            "  - press: \"Space\"\n"
            "  - frames: 3\n"
            "  - release: \"W\"\n"
            "  - axis: {\"Horizontal\": 0.5, \"Vertical\": -1}\n"
            "  - click: \"Canvas/Open\"\n"
            "  - frames: 2\n"
            "  - drag: {object: \"Canvas/Open\", to: [40.5, -12]}\n"
            "  - drop: \"Canvas/Open\"\n"
            "  - frames: 2\n"
            "  - expect: {scene: \"Room\"}\n"
            "  - expect: {position: \"Player\", near: [2, 0, 2], within: 0.01}\n");
  // The panel shown has no children, so it is not a panel to expect; the player here has no
  // health. The text reads back as a scenario.
  Diagnostics read;
  auto scenario = parseScenario(text, "recorded.yaml", read);
  ASSERT_TRUE(scenario) << read.format();
  // Nine steps come from the inputs and frames, three of them `frames:`, and one more `frames:`
  // follows...
  EXPECT_EQ(scenario->steps.size(), 12u);
}

// Each value goes from the store through the written text and back through parseScenario().
TEST(SessionRecorder, EveryStoredValueReadsBackAsTheSameTypeAndBytes) {
  SessionOptions options;
  options.buildFile = std::filesystem::path(SF_TEST_FIXTURES) / "window" / "build.yaml";
  Diagnostics diags;
  auto session = GameSession::open(options, diags);
  ASSERT_TRUE(session) << diags.format();
  PreferencesStore& prefs = session->prefs();
  // Chosen to strain quoting and typing: the text "42" must not return as a number, nor the text
  // "null" as a null. The entry with a NUL byte gives its length of 3, since construction from a
  // plain literal would stop at "a".
  const std::vector<std::pair<std::string, PrefValue>> values = {
      {"newline", std::string("two\nlines")},
      {"empty", std::string()},
      {"digits", std::string("42")},
      {"quotes", std::string("say \"hi\" and 'bye' \\ back")},
      {"control bytes", std::string("\x01\t\r\x1b\x7f end")},
      {"nul", std::string("a\0b", 3)},
      {"non-ASCII", std::string("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xae \xc2\x85 \xc2\x9f \xe2\x80\xa8 \xef\xbb\xbf")},
      {"spaces", std::string("  padded  ")},
      {"yaml words", std::string("null")},
      {"number text", std::string("-1.5e308")},
      {"largest", std::numeric_limits<std::int64_t>::max()},
      {"least", std::numeric_limits<std::int64_t>::min()},
      {"zero", std::int64_t{0}},
      {"key: with \"quotes\"\n", std::int64_t{7}},
  };
  for (const auto& [key, value] : values) {
    // The stored type picks the setter, so integers and texts each go in as what they are.
    if (const auto* i = std::get_if<std::int64_t>(&value))
      prefs.setInt(key, *i);
    else
      prefs.setString(key, std::get<std::string>(value));
  }
  // The bytes FF and FE never occur in UTF-8. This entry is kept out of `values` because the loop
  // below expects those back.
  prefs.setString("not UTF-8", std::string("\xff\xfe"));

  SessionRecorder recorder("Room", InputDevice::Keyboard, 60, prefs);
  ASSERT_TRUE(session->runtime().startScene("Room"));
  const std::string text = recorder.finish(session->runtime());
  Diagnostics read;
  auto scenario = parseScenario(text, "recorded.yaml", read);
  ASSERT_TRUE(scenario) << read.format() << text;
  // A map lets the check look values up by key, whatever order the scenario lists them in.
  std::map<std::string, PrefValue> back(scenario->prefs.begin(), scenario->prefs.end());
  for (const auto& [key, value] : values) {
    SCOPED_TRACE(key);
    // Fatal, because operator[] on the next line would insert a default value for a missing key.
    ASSERT_TRUE(back.count(key)) << text;
    // Variant equality compares the held type as well as the value, so an integer 42 would not
    // pass for the text "42".
    EXPECT_EQ(back[key], value);
  }
  // Bytes that are not text cannot be in a scenario: left out, and the write says so.
  EXPECT_FALSE(back.count("not UTF-8"));
  std::string error;
  const auto file = std::filesystem::temp_directory_path() / "sf-recorded-prefs.yaml";
  // finish() above still gave a text that parses; it is write() that returns false and names the
  // key left out.
  EXPECT_FALSE(recorder.write(file, session->runtime(), error));
  EXPECT_NE(error.find("'not UTF-8'"), std::string::npos) << error;
  // Removing a file that does not exist is not an error, so this holds whether or not write() left
  // one behind.
  std::filesystem::remove(file);
}

}  // namespace
