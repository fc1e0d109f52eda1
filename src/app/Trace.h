#pragma once
// The run's trace: one line per event, `<frame> <seconds> <kind> <text>`, on one stream
// and nothing else there. `frame` counts from 0 and `seconds` is unscaled run time with
// three decimals, so the same run prints the same bytes on every machine.

#include <ostream>
#include <string>
#include <string_view>

namespace sf {

class Runtime;

class Trace {
 public:
  Trace(std::ostream& out, const Runtime& runtime) : out_(out), runtime_(runtime) {}

  void line(std::string_view kind, std::string_view text);
  std::ostream& stream() { return out_; }

 private:
  std::ostream& out_;
  const Runtime& runtime_;
};

}  // namespace sf
