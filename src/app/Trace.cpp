#include "app/Trace.h"

#include <cstdio>

#include "platform/core/Runtime.h"

namespace sf {

void Trace::line(std::string_view kind, std::string_view text) {
  long long frame = runtime_.frameCount() < 0 ? 0 : runtime_.frameCount();
  char head[64];
  std::snprintf(head, sizeof head, "%lld %.3f ", frame, runtime_.unscaledTime());
  out_ << head << kind << ' ' << text << '\n';
}

}  // namespace sf
