#include "app/SessionRecorder.h"

#include <cstdio>

#include "app/Schemas.h"
#include "app/TextFormat.h"
#include "platform/core/FieldValue.h"
#include "platform/core/OutputFile.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeInfo.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/ui/Canvas.h"

namespace sf {

namespace {

// Descends through active objects to the nearest enabled canvas and lists its direct children that
// are active and have children themselves. A canvas holding a filled menu and a childless label
// yields one line, for the menu. Nothing below that canvas is searched further.
void panelsShown(const SceneObject& o, std::ostringstream& out) {
  if (!o.activeInHierarchy()) return;
  if (auto* canvas = o.getComponent<Canvas>(); canvas && canvas->enabled()) {
    for (const SceneObject* child : o.children())
      if (child->activeInHierarchy() && !child->children().empty())
        out << "  - expect: {active: " << SessionRecorder::quoted(child->path()) << "}\n";
    return;
  }
  for (const SceneObject* child : o.children()) panelsShown(*child, out);
}

}  // namespace

namespace {

/// The length of the UTF-8 character at the start of `s` and its code point; 0 when the
/// bytes there are not one (a stray continuation byte, an overlong or cut-off form).
std::size_t utf8Char(std::string_view s, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(0);
  std::size_t n = b < 0x80 ? 1 : (b & 0xe0) == 0xc0 ? 2 : (b & 0xf0) == 0xe0 ? 3 : (b & 0xf8) == 0xf0 ? 4 : 0;
  if (n == 0 || n > s.size()) return 0;
  code = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3f);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[n] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  return n;
}

}  // namespace

std::optional<std::string> SessionRecorder::quotedText(std::string_view text) {
  std::string q = "\"";
  for (std::size_t at = 0; at < text.size();) {
    char32_t code = 0;
    const std::size_t n = utf8Char(text.substr(at), code);
    if (n == 0) return std::nullopt;
    // What YAML reads as itself goes as it is; every other character (controls, and the
    // line breaks a quoted scalar would fold: NEL, U+2028, U+2029) as an escape of its code
    // point, which the reader turns back into the same character.
    const bool printable = (code >= 0x20 && code < 0x7f) ||
                           (code >= 0xa0 && code != 0x2028 && code != 0x2029 && code != 0xfeff &&
                            code != 0xfffe && code != 0xffff);
    if (code == '"' || code == '\\') {
      q += '\\';
      q += static_cast<char>(code);
    } else if (code == '\n') {
      q += "\\n";
    } else if (code == '\t') {
      q += "\\t";
    } else if (printable) {
      q.append(text.substr(at, n));
    } else {
      char escape[12];
      std::snprintf(escape, sizeof escape, code <= 0xff ? "\\x%02X" : "\\u%04X",
                    static_cast<unsigned>(code));
      q += escape;
    }
    at += n;
  }
  return q + "\"";
}

std::string SessionRecorder::quoted(const std::string& text) {
  // Paths, names and controls are the game's own texts; the stored values go through
  // quotedText and its check.
  return quotedText(text).value_or("\"\"");
}

SessionRecorder::SessionRecorder(const std::string& scene, InputDevice device, double frameRate,
                                 const PreferencesStore& prefs) {
  out_ << "# A session played in the window, recorded by `streetfall play --record`.\n";
  out_ << "scene: " << quoted(scene) << "\n";
  out_ << "device: " << deviceName(device) << "\n";
  out_ << "frameRate: " << formatNumber(frameRate) << "\n";
  std::vector<std::string> keys = prefs.keys();
  if (!keys.empty()) {
    out_ << "prefs:\n";
    for (const std::string& key : keys) {
      // Each value as what reads back as the same type and bytes: an integer bare, a text
      // always quoted (an empty one, or "12", is a text).
      const std::optional<std::string> name = quotedText(key);
      const std::optional<std::string> text =
          prefs.holdsText(key) ? quotedText(prefs.getString(key)) : std::to_string(prefs.getInt(key));
      if (!name || !text) {
        unrecorded_.push_back(key);
        continue;
      }
      out_ << "  " << *name << ": " << *text << "\n";
    }
  }
  out_ << "steps:\n";
}

void SessionRecorder::flushFrames() {
  if (pendingFrames_ > 0) out_ << "  - frames: " << pendingFrames_ << "\n";
  pendingFrames_ = 0;
}

// Returning before the flush lets frames without input add up: ten of them, then a press, give
// `frames: 10` and one `press`.
void SessionRecorder::inputs(const std::vector<InputAction>& actions) {
  if (actions.empty()) return;
  flushFrames();
  for (size_t i = 0; i < actions.size(); ++i) {
    const InputAction& a = actions[i];
    // Can be null; a click, drag or drop is then left out, as there is no path to write.
    SceneObject* element = a.element.get();
    switch (a.kind) {
      case InputAction::Kind::Hold:
        out_ << "  - hold: " << quoted(a.name) << "\n";
        break;
      case InputAction::Kind::Release:
        out_ << "  - release: " << quoted(a.name) << "\n";
        break;
      case InputAction::Kind::Press:
        out_ << "  - press: " << quoted(a.name) << "\n";
        break;
      case InputAction::Kind::Axis: {
        // Axes set together share one step.
        out_ << "  - axis: {" << quoted(a.name) << ": " << formatNumber(a.value);
        // Advances `i` past the axes it takes in, so the outer loop resumes at the next other
        // action. Only neighbours are joined, which keeps the order.
        while (i + 1 < actions.size() && actions[i + 1].kind == InputAction::Kind::Axis) {
          ++i;
          out_ << ", " << quoted(actions[i].name) << ": " << formatNumber(actions[i].value);
        }
        out_ << "}\n";
        break;
      }
      case InputAction::Kind::Click:
        if (element) out_ << "  - click: " << quoted(element->path()) << "\n";
        break;
      case InputAction::Kind::Drag:
        if (element)
          out_ << "  - drag: {object: " << quoted(element->path()) << ", to: ["
               << formatNumber(a.offset.x) << ", " << formatNumber(a.offset.y) << "]}\n";
        break;
      case InputAction::Kind::Drop:
        if (element) out_ << "  - drop: " << quoted(element->path()) << "\n";
        break;
    }
  }
}

std::string SessionRecorder::finish(Runtime& runtime) {
  flushFrames();
  out_ << "  - expect: {scene: " << quoted(runtime.sceneName()) << "}\n";
  if (Scene* scene = runtime.scene()) {
    for (const SceneObject* root : scene->roots()) panelsShown(*root, out_);
    if (SceneObject* player = scene->findWithTag("Player")) {
      out_ << "  - expect: {position: " << quoted(player->path())
           << ", near: " << formatVector(player->position()) << ", within: 0.01}\n";
      for (const auto& c : player->components()) {
        const FieldInfo* health = c->type().findField("currentHealth");
        if (!health) continue;
        FieldValue current = health->get(*c);
        // Null when the field does not hold a double; the search then moves on to the player's
        // next component.
        const double* value = current.as<double>();
        if (!value) continue;
        out_ << "  - expect: {field: {object: " << quoted(player->path())
             << ", component: " << c->type().name
             << ", field: currentHealth}, equals: " << formatNumber(*value) << ", near: 0.01}\n";
        break;
      }
    }
  }
  return out_.str();
}

bool SessionRecorder::write(const std::filesystem::path& file, Runtime& runtime,
                            std::string& error) {
  // The first line names the scenario schema, for an editor that opens the recording.
  std::string text = schemaLine(file, "scenario") + "\n" + finish(runtime);
  if (!writeOutputFile(file, text, error)) {
    error = "the recording: " + error;
    return false;
  }
  if (!unrecorded_.empty()) {
    error = "the recording " + file.string() + " leaves out the stored values of";
    for (const std::string& key : unrecorded_) error += " '" + key + "'";
    error += ": they are not UTF-8 text, which a scenario cannot hold";
    return false;
  }
  return true;
}

}  // namespace sf
