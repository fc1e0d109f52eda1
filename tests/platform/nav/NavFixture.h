#pragma once
// A 20 x 20 m ground (top at y = 0) with a wall across the middle: x in [-1, 1], z in [-3, 3].

#include "platform/nav/NavMesh.h"

namespace sf::test {

inline NavGeometry groundWithWall() {
  NavGeometry g;
  g.boxes.push_back({{0, -0.5f, 0}, {10, 0.5f, 10}, math::kIdentity});
  g.boxes.push_back({{0, 1, 0}, {1, 1, 3}, math::kIdentity});
  return g;
}

inline bool insideWall(const Vec3& p) { return p.x > -1 && p.x < 1 && p.z > -3 && p.z < 3; }

}  // namespace sf::test
