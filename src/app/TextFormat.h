#pragma once
// How the program writes numbers and vectors in traces and descriptions, in one place, and
// the overload helper that its visitors share.

#include <string>

#include "platform/core/Math.h"

namespace sf {

/// The shortest text that reads back as the same value. A number that a float holds exactly
/// (every value of a float field) is written as that float, so 0.1f reads "0.1". Zero is
/// "0" whatever its sign.
std::string formatNumber(double v);
/// `[x, y, z]` with formatNumber's numbers.
std::string formatVector(const Vec3& v);

/// Builds one visitor from several lambdas: `std::visit(Overload{[](A){}, [](B){}}, v)`.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace sf
