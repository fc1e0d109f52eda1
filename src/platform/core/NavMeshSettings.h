#pragma once
// How a navigation mesh is built. It is also a scene's request for one (its `navigation`
// block), so the defaults match the scene format's.

namespace sf {

struct NavMeshSettings {
  float agentRadius = 0.3f;  ///< m; walkable areas keep this far from walls and drops
  float agentHeight = 1.8f;  ///< m; least clearance under a ceiling
  float maxClimb = 0.4f;     ///< m; highest step an agent walks up
  float maxSlope = 45.0f;    ///< degrees; steepest walkable slope
  float cellSize = 0.1f;     ///< m; horizontal resolution (the vertical one is half of it)
};

}  // namespace sf
