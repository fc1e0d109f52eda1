#include "platform/nav/NavMeshInput.h"

#include <Recast.h>

#include <algorithm>
#include <cmath>

namespace sf {

void appendBox(const NavBox& box, std::vector<float>& verts, std::vector<int>& tris) {
  const int base = static_cast<int>(verts.size() / 3);
  const Vec3 h = glm::abs(box.halfExtents);
  const Quat q = glm::normalize(box.rotation);
  for (int i = 0; i < 8; ++i) {
    const Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    const Vec3 p = box.center + q * local;
    verts.insert(verts.end(), {p.x, p.y, p.z});
  }
  // Each face as corner indices (bits: x = 1, y = 2, z = 4) and its outward local axis.
  struct Face {
    std::array<int, 4> c;
    Vec3 out;
  };
  static const Face faces[6] = {{{0, 2, 6, 4}, {-1, 0, 0}}, {{1, 5, 7, 3}, {1, 0, 0}},
                                {{0, 4, 5, 1}, {0, -1, 0}}, {{2, 3, 7, 6}, {0, 1, 0}},
                                {{0, 1, 3, 2}, {0, 0, -1}}, {{4, 6, 7, 5}, {0, 0, 1}}};
  auto corner = [&](int i) {
    const float* v = &verts[static_cast<size_t>(base + i) * 3];
    return Vec3{v[0], v[1], v[2]};
  };
  for (const Face& f : faces) {
    const Vec3 outward = q * f.out;
    for (const std::array<int, 3>& t :
         {std::array<int, 3>{f.c[0], f.c[1], f.c[2]}, std::array<int, 3>{f.c[0], f.c[2], f.c[3]}}) {
      // Recast walks a triangle when (v1 - v0) x (v2 - v0) points up: wind every face so
      // that this cross product points out of the box.
      const Vec3 n = glm::cross(corner(t[1]) - corner(t[0]), corner(t[2]) - corner(t[0]));
      if (glm::dot(n, outward) >= 0.0f) {
        tris.insert(tris.end(), {base + t[0], base + t[1], base + t[2]});
      } else {
        tris.insert(tris.end(), {base + t[0], base + t[2], base + t[1]});
      }
    }
  }
}

/// True when the box's own y axis is the world's: its top is flat and its columns are all
/// the same height.
bool isUpright(const NavBox& box) {
  const Vec3 up = glm::normalize(box.rotation) * Vec3{0.0f, 1.0f, 0.0f};
  return up.y > 1.0f - 1e-5f;
}

/// Adds an upright box straight to the heightfield as one solid span per cell it covers,
/// walkable on top. Rasterising its triangles would give the same spans at many times the
/// cost: a ground box covers the whole grid.
bool addUprightBox(const NavBox& box, rcContext& ctx, rcHeightfield& hf, int flagMergeThreshold) {
  const Vec3 h = glm::abs(box.halfExtents);
  const Quat q = glm::normalize(box.rotation);
  const Vec3 u = q * Vec3{1.0f, 0.0f, 0.0f};
  const Vec3 v = q * Vec3{0.0f, 0.0f, 1.0f};
  const float ex = std::abs(u.x) * h.x + std::abs(v.x) * h.z;
  const float ez = std::abs(u.z) * h.x + std::abs(v.z) * h.z;
  const float cs = hf.cs, half = hf.cs * 0.5f;
  const int x0 = std::max(0, static_cast<int>(std::floor((box.center.x - ex - hf.bmin[0]) / cs)));
  const int x1 =
      std::min(hf.width - 1, static_cast<int>(std::floor((box.center.x + ex - hf.bmin[0]) / cs)));
  const int z0 = std::max(0, static_cast<int>(std::floor((box.center.z - ez - hf.bmin[2]) / cs)));
  const int z1 =
      std::min(hf.height - 1, static_cast<int>(std::floor((box.center.z + ez - hf.bmin[2]) / cs)));
  const int smin =
      std::clamp(static_cast<int>(std::floor((box.center.y - h.y - hf.bmin[1]) / hf.ch)), 0,
                 RC_SPAN_MAX_HEIGHT);
  const int smax =
      std::clamp(static_cast<int>(std::ceil((box.center.y + h.y - hf.bmin[1]) / hf.ch)), smin + 1,
                 RC_SPAN_MAX_HEIGHT);
  // Cells overlapping the box's footprint, by separating axes: the world's x and z (the
  // bounds above) and the box's own two horizontal axes.
  const float ru = (std::abs(u.x) + std::abs(u.z)) * half;
  const float rv = (std::abs(v.x) + std::abs(v.z)) * half;
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      const float dx = hf.bmin[0] + (x + 0.5f) * cs - box.center.x;
      const float dz = hf.bmin[2] + (z + 0.5f) * cs - box.center.z;
      if (std::abs(dx * u.x + dz * u.z) >= h.x + ru || std::abs(dx * v.x + dz * v.z) >= h.z + rv)
        continue;
      if (!rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin),
                     static_cast<unsigned short>(smax), RC_WALKABLE_AREA, flagMergeThreshold))
        return false;
    }
  }
  return true;
}

/// Fills the inside of a tilted box with solid spans. Rasterised triangles only give a surface
/// shell, which would leave a hollow box with a walkable floor inside it; the box's top face
/// still makes the top walkable, because a walkable and a solid span that end together
/// merge into a walkable one.
bool fillBox(const NavBox& box, float agentHeight, rcContext& ctx, rcHeightfield& hf,
             int flagMergeThreshold) {
  const Vec3 h = glm::abs(box.halfExtents);
  const Quat q = glm::normalize(box.rotation);
  const Quat toLocal = glm::conjugate(q);
  const Mat3 r = glm::mat3_cast(q);
  // World half extents of the box's bounds.
  Vec3 e{0.0f};
  for (int axis = 0; axis < 3; ++axis) e += glm::abs(r[axis]) * h[axis];
  // A box lower than an agent leaves no room inside to stand: its shell is enough.
  if (2.0f * e.y < agentHeight) return true;
  const float cs = hf.cs, ch = hf.ch;
  const int x0 = std::max(0, static_cast<int>(std::floor((box.center.x - e.x - hf.bmin[0]) / cs)));
  const int x1 =
      std::min(hf.width - 1, static_cast<int>(std::floor((box.center.x + e.x - hf.bmin[0]) / cs)));
  const int z0 = std::max(0, static_cast<int>(std::floor((box.center.z - e.z - hf.bmin[2]) / cs)));
  const int z1 =
      std::min(hf.height - 1, static_cast<int>(std::floor((box.center.z + e.z - hf.bmin[2]) / cs)));
  const Vec3 d = toLocal * Vec3{0.0f, 1.0f, 0.0f};
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      // The vertical line through the cell's centre, (px, t, pz), in box space: o + t d.
      const Vec3 o =
          toLocal *
          (Vec3{hf.bmin[0] + (x + 0.5f) * cs, 0.0f, hf.bmin[2] + (z + 0.5f) * cs} - box.center);
      float tmin = -1e30f, tmax = 1e30f;
      for (int k = 0; k < 3 && tmin <= tmax; ++k) {
        if (std::abs(d[k]) < 1e-6f) {
          if (std::abs(o[k]) > h[k]) tmin = 1e30f;
          continue;
        }
        float t1 = (-h[k] - o[k]) / d[k], t2 = (h[k] - o[k]) / d[k];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
      }
      if (tmin > tmax) continue;
      const int smin =
          std::clamp(static_cast<int>(std::floor((tmin - hf.bmin[1]) / ch)), 0, RC_SPAN_MAX_HEIGHT);
      const int smax =
          std::clamp(static_cast<int>(std::ceil((tmax - hf.bmin[1]) / ch)), 0, RC_SPAN_MAX_HEIGHT);
      if (smax <= smin) continue;
      if (!rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin),
                     static_cast<unsigned short>(smax), RC_NULL_AREA, flagMergeThreshold))
        return false;
    }
  }
  return true;
}

std::string checkSettings(const NavMeshSettings& s) {
  auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
  if (!positive(s.cellSize)) return "cellSize must be positive";
  if (!positive(s.agentHeight)) return "agentHeight must be positive";
  if (!std::isfinite(s.agentRadius) || s.agentRadius < 0.0f)
    return "agentRadius must not be negative";
  if (!std::isfinite(s.maxClimb) || s.maxClimb < 0.0f) return "maxClimb must not be negative";
  if (!std::isfinite(s.maxSlope) || s.maxSlope < 0.0f || s.maxSlope >= 90.0f)
    return "maxSlope must be in [0, 90) degrees";
  return {};
}

}  // namespace sf
