#include "platform/input/InputRuntime.h"

#include <memory>

#include "platform/core/Runtime.h"
#include "platform/input/InputState.h"

namespace sf {

namespace {
// Marks a runtime whose frame-begin hook is in place, so a second install adds no second hook.
struct InputFrameHook {};
}  // namespace

InputState& installInput(Runtime& runtime) {
  if (runtime.findService<InputFrameHook>()) return runtime.service<InputState>();
  if (!runtime.findService<InputState>()) {
    Log* log = &runtime.log();
    runtime.install(
        std::make_shared<InputState>([log](std::string_view text) { log->warning(text); }));
  }
  runtime.install(std::make_shared<InputFrameHook>());
  // Looked up each frame: whoever installs another state later is still served.
  runtime.addFrameBeginHook([](Runtime& rt) {
    if (InputState* input = rt.findService<InputState>()) input->beginFrame();
  });
  return runtime.service<InputState>();
}

}  // namespace sf
