#include "platform/core/Event.h"

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/TypeBuilder.h"

namespace sf {

void Event::add(SceneObject* target, std::string call, std::optional<std::string> arg,
                const TypeInfo* component) {
  Listener l;
  l.target = target;
  l.component = component;
  l.call = std::move(call);
  l.arg = std::move(arg);
  listeners.push_back(std::move(l));
}

void Event::invoke(Runtime& runtime, std::string_view where, SceneObject* argument) const {
  // By index, re-checking the size: a listener may change the event it belongs to (or
  // destroy its owner). Nothing is copied, so a steady frame that raises events allocates
  // nothing; a listener's entry is not read again after its call.
  // Listeners added meanwhile wait for the next invoke, as with a copy taken at the start.
  const size_t count = listeners.size();
  for (size_t i = 0; i < count && i < listeners.size(); ++i) {
    const Listener& l = listeners[i];
    SceneObject* target = l.target.get();
    if (!target) {
      runtime.log().error("listener '" + l.call + "': its target object is " +
                              (l.target.assigned() ? "destroyed" : "not set"),
                          where);
      continue;
    }
    Component* component = nullptr;
    const OperationInfo* op = nullptr;
    for (const auto& c : target->components()) {
      bool typeOk = !l.component || c->type().isA(*l.component);
      if (typeOk && (op = c->type().findOperation(l.call))) {
        component = c.get();
        break;
      }
    }
    if (!component) {
      // No operation of that name: a sequence of that name is started instead.
      Component* owner = nullptr;
      for (const auto& c : target->components()) {
        bool typeOk = !l.component || c->type().isA(*l.component);
        if (typeOk && c->type().findSequence(l.call)) {
          owner = c.get();
          break;
        }
      }
      if (owner) {
        std::optional<std::string_view> arg;
        if (l.arg) arg = *l.arg;
        runtime.startSequence(*owner, l.call, arg);
        continue;
      }
      std::string what = l.component ? l.component->name + "." + l.call : l.call;
      runtime.log().error(
          "listener '" + what + "': no component of '" + target->path() + "' has this operation",
          where);
      continue;
    }
    if (op->takesObject) {
      runtime.callOperation(*component, op->name, argument);
      continue;
    }
    std::optional<std::string_view> arg;
    if (l.arg) arg = *l.arg;
    // A text operation bound without an argument gets the empty text, as an authored
    // listener with an empty argument field would.
    if (op->takesText && !arg) arg = std::string_view{};
    CallStatus status = runtime.callOperation(*component, op->name, arg);
    if (status != CallStatus::Ok && status != CallStatus::Failed)
      runtime.log().error("listener '" + op->name + "': " + toString(status), where);
  }
}

FieldValue FieldCodec<Event>::encode(const Event& e) {
  EventValue out;
  for (const Listener& l : e.listeners) out.push_back({l.target.id(), l.component, l.call, l.arg});
  return FieldValue{std::move(out)};
}

bool FieldCodec<Event>::decode(const FieldValue& x, Event& out) {
  if (x.isNull()) return out.listeners.clear(), true;
  const EventValue* ev = x.as<EventValue>();
  if (!ev) return false;
  out.listeners.clear();
  for (const ListenerValue& l : *ev) {
    Listener listener;
    listener.target.setId(l.target);
    listener.component = l.component;
    listener.call = l.call;
    listener.arg = l.arg;
    out.listeners.push_back(std::move(listener));
  }
  return true;
}

}  // namespace sf
