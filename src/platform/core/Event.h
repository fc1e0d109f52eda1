#pragma once
// An event authored in scene data: a list of listeners, each calling an operation by name
// on a target object, or starting a timed sequence of that name when the target's component
// has no such operation. Invoking it runs every listener; one whose target, component or
// operation is missing is logged as an error and the others still run.
//
// An object event passes a scene object to its listeners: a listener whose operation takes
// an object receives it; one whose operation takes none (or a text) is called as usual.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"

namespace sf {

class Runtime;
class TypeInfo;

struct Listener {
  Ref<SceneObject> target;
  const TypeInfo* component = nullptr;  // null: the first component that has `call`
  std::string call;
  std::optional<std::string> arg;
};

class Event {
 public:
  std::vector<Listener> listeners;

  void add(SceneObject* target, std::string call, std::optional<std::string> arg = {},
           const TypeInfo* component = nullptr);
  /// Runs the listeners in order. `where` names the event's owner in error lines.
  void invoke(Runtime& runtime, std::string_view where) const { invoke(runtime, where, nullptr); }
  /// Runs the listeners, handing `argument` to those whose operation takes an object.
  void invoke(Runtime& runtime, std::string_view where, SceneObject* argument) const;
  bool empty() const { return listeners.empty(); }
};

}  // namespace sf
