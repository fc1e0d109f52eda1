#pragma once
// The placement rule of `streetfall check`: no character starts inside solid static
// geometry. A character is an object with an animator and a solid capsule collider; static
// geometry is every enabled, solid collider with no physics body on its object or above it
// (a wall, a fountain's basin, a parked car, a bodiless character). A capsule that reaches
// more than a few centimetres into one, as its scene places them, is reported with both
// objects' paths.

#include <string>

namespace sf {

class Diagnostics;
class Scene;

/// Adds one diagnostic on `file` for each character of `scene` that starts inside static
/// geometry. Returns whether there was none.
bool checkPlacement(const Scene& scene, const std::string& file, Diagnostics& diags);

}  // namespace sf
