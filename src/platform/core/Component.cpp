#include "platform/core/Component.h"

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"

namespace sf {

SF_DEFINE_COMPONENT(Component)
SF_DEFINE_COMPONENT(Behaviour)

void Behaviour::describe(TypeBuilder<Behaviour>& t) {
  t.property<bool>("enabled", &Behaviour::enabled, &Behaviour::setEnabled);
  t.markBehaviour();
}

// The frame reads the components it calls and little else: keep the base small (its
// per-scene bookkeeping lives in the scene's records).
static_assert(sizeof(Component) <= 32 || sizeof(void*) < 8);

Component::~Component() = default;

Scene& Component::scene() const { return object_->scene(); }

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Without an object the flag is only stored and no scene is told.
  if (object_) object_->scene().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_ && object_->activeInHierarchy() && !destroyed_;
}

FrameSlab* Component::frameSlab() const {
  return object_ ? &object_->scene().sequences().frameSlab() : nullptr;
}

SequenceHandle Component::startNamed(Sequence seq, std::string_view name) {
  // Components of an inactive object do nothing: a sequence cannot start there.
  if (!object_->activeInHierarchy()) {
    logError("the sequence '" + std::string(name) + "' of " + type().name +
             " cannot start: its object is inactive");
    return {};
  }
  return scene().sequences().start(std::move(seq), this, name);
}

void Component::stopSequence(SequenceHandle handle) { scene().sequences().stop(handle); }

namespace {
// op is a string by value because the coroutine frame outlives the text given to invokeAfter. self
// is a plain reference and relies on the sequence ending with the component that owns it.
Sequence callLater(Component& self, std::string op, double seconds) {
  co_await waitSeconds(seconds);
  CallStatus status = self.runtime().callOperation(self, op, std::nullopt);
  // A failure inside the operation is logged by the call; a wrong name must not vanish.
  if (status != CallStatus::Ok && status != CallStatus::Failed)
    self.logError("delayed call of '" + op + "' on " + self.type().name + ": " + toString(status));
}
}  // namespace

void Component::invokeAfter(std::string_view op, double seconds) {
  startNamed(
      makeSequenceIn(frameSlab(), [&] { return callLater(*this, std::string(op), seconds); }),
      "invoke");
}

std::string_view Component::sequenceName(SequenceMember member) const {
  const SequenceInfo* info = type().findSequence(member);
  // The fallback is a literal, so it meets startNamed's rule that a name outlives its sequence.
  return info ? std::string_view(info->name) : std::string_view("sequence");
}

void Component::log(std::string_view text) const {
  Log& log = runtime().log();
  // Info lines test for a listener first, so that path() is not computed for nobody; warnings and
  // errors compute it regardless.
  if (log.listening()) log.info(text, object_->path());
}
void Component::logWarning(std::string_view text) const {
  runtime().log().warning(text, object_->path());
}
void Component::logError(std::string_view text) const {
  runtime().log().error(text, object_->path());
}

}  // namespace sf
