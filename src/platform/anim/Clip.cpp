/*
 * Checks a clip's length and events, gathering a line for every problem instead of stopping at the
 * first, so one event can yield two.
 */
#include "platform/anim/Clip.h"

#include <sstream>

namespace sf {

std::vector<std::string> validateClip(const Clip& clip) {
  std::vector<std::string> problems;
  auto report = [&](const std::string& text) {
    problems.push_back("clip \"" + clip.name + "\": " + text);
  };
  if (clip.length < 0.0) {
    std::ostringstream s;
    s << "length " << clip.length << " s is negative";
    report(s.str());
  }
  for (std::size_t i = 0; i < clip.events.size(); ++i) {
    const ClipEvent& e = clip.events[i];
    std::ostringstream where;
    where << "event " << i + 1 << " (" << (e.call.empty() ? "?" : e.call) << " at " << e.time
          << " s)";
    if (e.call.empty()) report(where.str() + " has no operation to call");
    // Both ends count as inside: with length 2, events at 0 and 2 pass and 2.1 is reported. With
    // length -1 even an event at 0 is reported.
    if (e.time < 0.0 || e.time > clip.length) {
      std::ostringstream s;
      s << where.str() << " lies outside the clip (0 to " << clip.length << " s) and never fires";
      report(s.str());
    }
  }
  return problems;
}

}  // namespace sf
