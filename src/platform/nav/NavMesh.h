#pragma once
// The navigation mesh of a scene: the walkable surface of its static geometry, shrunk by the
// agents' radius, and the path queries navigation agents move by.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Diagnostics.h"
#include "platform/core/Math.h"
#include "platform/core/NavMeshSettings.h"

namespace sf {

/// An oriented box of static geometry, e.g. from a box collider.
struct NavBox {
  Vec3 center{0.0f};       ///< world position, m
  Vec3 halfExtents{0.5f};  ///< m, along the box's own axes
  Quat rotation = math::kIdentity;
};

/// Static geometry to build from: boxes and, optionally, a triangle list. A triangle faces
/// the side from which its corners run clockwise (the engine's left-handed convention), so
/// (v1 - v0) x (v2 - v0) points out of its front; only up-facing fronts are walkable.
struct NavGeometry {
  std::vector<NavBox> boxes;
  std::vector<Vec3> vertices;     ///< world positions, m
  std::vector<uint32_t> indices;  ///< three per triangle, into `vertices`
};

/// A single-tile navigation mesh. Queries reuse buffers held by the mesh: they are cheap and
/// allocation-free, but not thread-safe. Points handed back lie on the mesh surface, which
/// sits up to one vertical cell (cellSize / 2) above the floor it was built from.
class NavMesh {
 public:
  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;
  NavMesh(NavMesh&&) noexcept;
  NavMesh& operator=(NavMesh&&) noexcept;

  /// Replaces the mesh with one built from `geometry`. On failure the mesh is left empty,
  /// false is returned and a diagnostic in `diags` says why: no geometry, bad settings, no
  /// walkable surface, or an area too large for the cell size. The geometry is no file, so
  /// the diagnostic names none; callers say which scene it came from.
  bool build(const NavGeometry& geometry, const NavMeshSettings& settings, Diagnostics& diags);
  /// The same, for callers that need no reason.
  bool build(const NavGeometry& geometry, const NavMeshSettings& settings = {});
  void clear();
  bool isBuilt() const;

  /// A key of everything a build depends on: the geometry, the settings and the format of
  /// baked meshes. Equal inputs give equal keys on every machine and run.
  static std::uint64_t key(const NavGeometry& geometry, const NavMeshSettings& settings);
  /// The built mesh as the bytes of a baked file keyed by `key`; empty when not built.
  std::vector<std::uint8_t> bake(std::uint64_t key) const;
  /// Replaces the mesh with the one baked in `bytes` (read from `file`), when they are a
  /// sound baked file of `key`. Anything else (another key, another format, a cut or damaged
  /// file) leaves the mesh empty, returns false and adds a diagnostic naming `file` and the
  /// byte offset at fault to `diags`; no byte of it is trusted unchecked.
  bool loadBaked(std::span<const std::uint8_t> bytes, std::uint64_t key,
                 const NavMeshSettings& settings, std::string_view file, Diagnostics& diags);
  /// The same, for callers that need no reason.
  bool loadBaked(std::span<const std::uint8_t> bytes, std::uint64_t key,
                 const NavMeshSettings& settings);
  const NavMeshSettings& settings() const;
  size_t polygonCount() const;

  /// The mesh's walkable polygons as triangles (three corners each, world positions), for
  /// drawing a map of the level. Empty when the mesh is.
  void collectTriangles(std::vector<Vec3>& triangles) const;

  /// The point of the mesh nearest to `point`, searched up to 64 m sideways and 32 m up or
  /// down; nothing when the mesh is empty or no polygon is that close.
  std::optional<Vec3> nearestPoint(const Vec3& point) const;

  /// Writes into `corners` the corner points of the shortest path over the mesh from the
  /// mesh point nearest `from` to the one nearest `to`, both ends included. When `to` cannot
  /// be reached, the path ends at the reachable point closest to it. Returns false (and
  /// leaves `corners` empty) when either end is not near the mesh. Reusing `corners` keeps
  /// the query free of allocation.
  bool findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;
  /// Convenience form returning a new vector (empty on failure).
  std::vector<Vec3> findPath(const Vec3& from, const Vec3& to) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sf
