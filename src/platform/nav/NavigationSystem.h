#pragma once
// The navigation of a scene: its navigation mesh and the agents that walk on it. One per
// scene: `scene.system<NavigationSystem>()` (agents make it when they wake).
//
// When the scene has a `navigation` request, the mesh is built once from its static
// geometry: every enabled, non-trigger collider on a shown object (in a shown hierarchy)
// that has no PhysicsBody on its object or a parent. Boxes are taken as they are; a sphere
// as the cube around it, a capsule as the box around it. The build happens on first use:
// at the first frame's agent movement, or when an agent is first given a destination,
// whichever comes first. Scene loading sets up every object before the scene begins, so
// even a destination set while the first objects wake sees the whole level. Later changes
// to the geometry do not change the mesh. A failed build is logged as an error; agents then
// walk straight, as in a scene without a navigation request.
//
// Baked meshes: when the request names a baked file (the scene loader puts it beside the
// scene file), a build first looks there. The file is keyed by the geometry and settings;
// one whose key matches and that passes every check is used as it is, and anything else
// (missing, stale, damaged) is ignored and the mesh is built, which the runtime's notes say
// once. Meshes already built or loaded are kept by key for the runtime's life, so a retry
// neither reads nor builds again.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneSystem.h"
#include "platform/nav/NavMesh.h"

namespace sf {

class NavAgent;
class Scene;

class NavigationSystem : public SceneSystem {
 public:
  explicit NavigationSystem(Scene& scene);
  ~NavigationSystem() override;

  /// The scene's mesh, built on first use; null without a navigation request or when the
  /// build failed.
  const NavMesh* mesh();
  /// True once a build was tried (whatever its outcome).
  bool buildAttempted() const { return attempted_; }
  /// The static geometry the mesh is built from, as the scene holds it now.
  static NavGeometry collectGeometry(const Scene& scene);
  /// The geometry a bake takes: the scene's as it holds it now, with the objects its
  /// navigation request names in `bakeShown` shown and in `bakeHidden` hidden. Nothing,
  /// with a diagnostic in `diags` naming the field, when a path names no object.
  static std::optional<NavGeometry> collectBakedGeometry(const Scene& scene, Diagnostics& diags);

  enum class BakeResult { NoNavigation, UpToDate, Written, Failed };
  /// Builds the mesh of `scene` (from collectBakedGeometry) and writes it to `file` as a
  /// baked mesh, unless the file already holds exactly those bytes. `summary` gives the
  /// mesh's size when written; on failure `diags` says why.
  static BakeResult bake(const Scene& scene, const std::filesystem::path& file,
                         std::string& summary, Diagnostics& diags);

  /// Moves every enabled agent on an active object, by `dt` seconds of scaled time.
  void frameAgents(double dt) override;

  /// Adds an agent (once); it is dropped when it is destroyed.
  void addAgent(NavAgent& agent);

 private:
  void build();

  Scene& scene_;
  NavMesh mesh_;
  bool attempted_ = false;
  // Handles, not pointers: a destroyed agent resolves to null and is dropped.
  std::vector<Ref<NavAgent>> agents_;
};

}  // namespace sf
