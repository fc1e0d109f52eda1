// Building the navigation mesh and querying it.

#include <gtest/gtest.h>

#include "platform/nav/NavFixture.h"

namespace sf {
namespace {

TEST(NavMesh, PathBendsAroundAWall) {
  NavMesh mesh;
  Diagnostics diags;
  ASSERT_TRUE(mesh.build(test::groundWithWall(), {}, diags)) << diags.format();
  std::vector<Vec3> path;
  ASSERT_TRUE(mesh.findPath({-5, 0, 0}, {5, 0, 0}, path));
  ASSERT_GE(path.size(), 3u);
  EXPECT_NEAR(path.front().x, -5, 0.01f);
  EXPECT_NEAR(path.back().x, 5, 0.01f);
  bool around = false;
  for (const Vec3& c : path) {
    EXPECT_FALSE(test::insideWall(c));
    EXPECT_LT(std::abs(c.y), 0.1f) << "corners lie on the ground";
    around |= std::abs(c.z) >= 3.0f + 0.3f - 0.05f;  // passes the wall's end at the agent radius
  }
  EXPECT_TRUE(around);
}

TEST(NavMesh, NearestPointKeepsTheAgentRadiusFromWalls) {
  NavMesh mesh;
  ASSERT_TRUE(mesh.build(test::groundWithWall()));
  // A point inside the wall goes to the closest walkable point beside it: the box is
  // solid, not a hollow shell with a floor inside.
  auto inside = mesh.nearestPoint({-0.8f, 0, 0});
  ASSERT_TRUE(inside);
  EXPECT_NEAR(inside->x, -1.3f, 0.12f);
  EXPECT_NEAR(inside->z, 0.0f, 0.05f);
  // Beyond the edge of the ground.
  auto beyond = mesh.nearestPoint({15, 0, 0});
  ASSERT_TRUE(beyond);
  EXPECT_NEAR(beyond->x, 9.7f, 0.15f);  // the edge cell counts as a ledge: up to a cell more
  EXPECT_FALSE(mesh.nearestPoint({200, 0, 0})) << "too far from any polygon";
}

TEST(NavMesh, BuildFailuresAreReported) {
  NavGeometry floor;  // a 10 x 10 floor quad given as triangles
  floor.vertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
  NavMeshSettings zeroCells;
  zeroCells.cellSize = 0;
  struct Case {
    const char* name;
    NavGeometry geometry;
    NavMeshSettings settings;
    bool builds;
    const char* reason = "";  // a part of the error
  };
  NavGeometry huge, wide = floor;  // far beyond any grid, and just beyond the cell limit
  huge.boxes.push_back({{0, 0, 0}, {1e30f, 1, 1e30f}, math::kIdentity});
  wide.vertices = {{-150, 0, -150}, {-150, 0, 150}, {150, 0, 150}, {150, 0, -150}};
  wide.indices = {0, 1, 2, 0, 2, 3};
  NavGeometry clockwise = floor, counterClockwise = floor, badIndex = floor;
  clockwise.indices = {0, 1, 2, 0, 2, 3};         // (v1 - v0) x (v2 - v0) points up
  counterClockwise.indices = {0, 2, 1, 0, 3, 2};  // the floor's back faces up: not walkable
  badIndex.indices = {0, 1, 4};
  const Case cases[] = {
      {"empty geometry", {}, {}, false},
      {"zero cell size", test::groundWithWall(), zeroCells, false},
      {"index out of range", badIndex, {}, false},
      {"floor facing down", counterClockwise, {}, false},
      {"floor facing up", clockwise, {}, true},
      {"box of 1e30 m", huge, {}, false, "cells: too large for cellSize"},
      {"3,000 x 3,000 cells", wide, {}, false, "spans 3000 x 3000 cells: too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMesh mesh;
    Diagnostics diags;
    EXPECT_EQ(mesh.build(c.geometry, c.settings, diags), c.builds);
    EXPECT_EQ(mesh.isBuilt(), c.builds);
    EXPECT_EQ(diags.count(), c.builds ? 0u : 1u) << diags.format();
    const std::string error = diags.formatOneLine();
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    std::vector<Vec3> path;
    EXPECT_EQ(mesh.findPath({-2, 0, 0}, {2, 0, 0}, path), c.builds);
  }
}

}  // namespace
}  // namespace sf
