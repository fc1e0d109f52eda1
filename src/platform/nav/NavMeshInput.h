#pragma once
// The navigation mesh's input: the settings checked, and the static geometry's boxes as
// Recast takes them (triangles, or spans straight into the heightfield). Private to
// platform/nav.

#include <string>
#include <vector>

#include "platform/core/NavMeshSettings.h"
#include "platform/nav/NavMesh.h"

class rcContext;
struct rcHeightfield;

namespace sf {

/// Why the settings cannot build a mesh, or "" when they can.
std::string checkSettings(const NavMeshSettings& s);
/// Appends the box's twelve triangles (its eight corners) to Recast's vertex and index lists.
void appendBox(const NavBox& box, std::vector<float>& verts, std::vector<int>& tris);
/// True when the box's own y axis is the world's: its top is flat and its columns are all
/// the same height.
bool isUpright(const NavBox& box);
/// Adds an upright box straight to the heightfield as one solid span per cell it covers,
/// walkable on top.
bool addUprightBox(const NavBox& box, rcContext& ctx, rcHeightfield& hf, int flagMergeThreshold);
/// Fills the inside of a tilted box with solid spans, under the surface its triangles give.
bool fillBox(const NavBox& box, float agentHeight, rcContext& ctx, rcHeightfield& hf,
             int flagMergeThreshold);

}  // namespace sf
