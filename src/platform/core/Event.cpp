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

void Event::invoke(Runtime& runtime, std::string_view where) const {
  // Copy: a listener may change the event it belongs to (or destroy its owner).
  std::vector<Listener> snapshot = listeners;
  for (const Listener& l : snapshot) {
    SceneObject* target = l.target.get();
    if (!target) {
      runtime.log().error("listener '" + l.call + "': its target object is " +
                              (l.target.assigned() ? "destroyed" : "not set"),
                          where);
      continue;
    }
    Component* component = nullptr;
    for (const auto& c : target->components()) {
      bool typeOk = !l.component || c->type().isA(*l.component);
      if (typeOk && c->type().findOperation(l.call)) {
        component = c.get();
        break;
      }
    }
    if (!component) {
      std::string what = l.component ? l.component->name + "." + l.call : l.call;
      runtime.log().error(
          "listener '" + what + "': no component of '" + target->path() + "' has this operation",
          where);
      continue;
    }
    std::optional<std::string_view> arg;
    if (l.arg) arg = *l.arg;
    CallStatus status = runtime.callOperation(*component, l.call, arg);
    // A text operation bound without an argument gets the empty text, as an authored
    // listener with an empty argument field would.
    if (status == CallStatus::NeedsArgument)
      status = runtime.callOperation(*component, l.call, std::string_view{});
    if (status != CallStatus::Ok && status != CallStatus::Failed)
      runtime.log().error("listener '" + l.call + "': " + toString(status), where);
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
