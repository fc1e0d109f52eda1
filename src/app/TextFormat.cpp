/*
 * Picks float or double digits for each number, and builds a vector's text from three such
 * numbers.
 */
#include "app/TextFormat.h"

#include <charconv>

#include "platform/core/NumberText.h"

namespace sf {

std::string formatNumber(double v) {
  char buf[64];
  if (v == 0) v = 0;  // -0 (an identity rotation's angle, say) reads as 0
  float f = static_cast<float>(v);
  // 0.1f survives the float round trip and prints "0.1"; the double 0.1 does not, so it keeps
  // double precision.
  auto [end, ec] = static_cast<double>(f) == v ? numberToChars(buf, buf + sizeof buf, f)
                                               : numberToChars(buf, buf + sizeof buf, v);
  return ec == std::errc{} ? std::string(buf, end) : std::string("?");
}

std::string formatVector(const Vec3& v) {
  return "[" + formatNumber(v.x) + ", " + formatNumber(v.y) + ", " + formatNumber(v.z) + "]";
}

}  // namespace sf
