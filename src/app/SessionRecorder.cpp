#include "app/SessionRecorder.h"

#include <fstream>

#include "app/Schemas.h"
#include "app/TextFormat.h"
#include "platform/core/FieldValue.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeInfo.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/ui/Canvas.h"

namespace sf {

namespace {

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

std::string SessionRecorder::quoted(const std::string& text) {
  std::string q = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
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
      std::string text(prefs.getString(key));
      out_ << "  " << quoted(key) << ": ";
      if (text.empty())
        out_ << prefs.getInt(key) << "\n";
      else
        out_ << quoted(text) << "\n";
    }
  }
  out_ << "steps:\n";
}

void SessionRecorder::flushFrames() {
  if (pendingFrames_ > 0) out_ << "  - frames: " << pendingFrames_ << "\n";
  pendingFrames_ = 0;
}

void SessionRecorder::inputs(const std::vector<InputAction>& actions) {
  if (actions.empty()) return;
  flushFrames();
  for (size_t i = 0; i < actions.size(); ++i) {
    const InputAction& a = actions[i];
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
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    error = "cannot write the recording " + file.string();
    return false;
  }
  return true;
}

}  // namespace sf
