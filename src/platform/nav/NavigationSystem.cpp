#include "platform/nav/NavigationSystem.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <system_error>
#include <tuple>

#include <unistd.h>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"

namespace sf {

namespace {

bool onBody(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent())
    for (const auto& c : o->components())
      if (auto* b = dynamic_cast<const PhysicsBody*>(c.get()); b && !b->destroying()) return true;
  return false;
}

/// Objects taken as shown (true) or hidden (false) whatever their own flag says.
using ShownOverrides = std::map<const SceneObject*, bool>;

void collect(const SceneObject& object, NavGeometry& out, const ShownOverrides& overrides) {
  // The shown flags, not activity: a build while the scene begins must see objects that
  // have not been woken yet.
  const auto given = overrides.find(&object);
  const bool shown = given != overrides.end() ? given->second : object.activeSelf();
  if (!shown || object.destroying()) return;
  for (const auto& component : object.components()) {
    const auto* collider = dynamic_cast<const Collider*>(component.get());
    if (!collider || !collider->enabled() || collider->isTrigger() || collider->destroying())
      continue;
    if (onBody(object)) break;
    const ColliderDef shape = collider->worldShape();
    NavBox box;
    box.center = shape.position + shape.rotation * shape.center;
    box.rotation = shape.rotation;
    switch (shape.shape) {
      case ColliderShape::Box:
        box.halfExtents = shape.size * 0.5f;
        break;
      case ColliderShape::Sphere:
        box.halfExtents = Vec3{shape.radius};
        box.rotation = math::kIdentity;
        break;
      case ColliderShape::Capsule:
        box.halfExtents = Vec3{shape.radius, shape.height * 0.5f, shape.radius};
        break;
    }
    out.boxes.push_back(box);
  }
  for (const SceneObject* child : object.children()) collect(*child, out, overrides);
}

/// Meshes this runtime has built or loaded, by key: a retry of a level takes its mesh from
/// here, and a level built at load says so once.
struct BakedMeshes {
  std::map<std::uint64_t, std::vector<std::uint8_t>> byKey;
};

constexpr std::uintmax_t kMaxBakedFile = 64ull << 20;

/// The bytes of a baked file; nothing, with a diagnostic naming `path`, when it is missing,
/// not a regular file, unreadable or larger than any mesh. Reads at most the limit whatever
/// the size reports.
std::optional<std::vector<std::uint8_t>> readBaked(const std::string& path, Diagnostics& diags) {
  auto refuse = [&](const char* why) {
    diags.add(path, 0, 0, {}, why);
    return std::nullopt;
  };
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    return refuse("no baked file");
  }
  if (!std::filesystem::is_regular_file(status)) {
    return refuse("not a regular file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return refuse("the baked file cannot be read");
  }
  std::vector<std::uint8_t> bytes;
  char buffer[1 << 16];
  while (in) {
    in.read(buffer, sizeof buffer);
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (bytes.size() > kMaxBakedFile) {
        return refuse("the baked file is too large");
    }
  }
  if (in.bad()) {
    return refuse("the baked file cannot be read");
  }
  return bytes;
}

}  // namespace

NavigationSystem::NavigationSystem(Scene& scene) : scene_(scene) {}
NavigationSystem::~NavigationSystem() = default;

NavGeometry NavigationSystem::collectGeometry(const Scene& scene) {
  NavGeometry geometry;
  for (const SceneObject* root : scene.roots()) collect(*root, geometry, {});
  return geometry;
}

std::optional<NavGeometry> NavigationSystem::collectBakedGeometry(const Scene& scene,
                                                                  Diagnostics& diags) {
  ShownOverrides overrides;
  if (scene.navigation) {
    for (const auto& [field, paths, shown] :
         {std::tuple{"bakeShown", &scene.navigation->bakeShown, true},
          std::tuple{"bakeHidden", &scene.navigation->bakeHidden, false}}) {
      for (const std::string& path : *paths) {
        const SceneObject* object = scene.findPath(path);
        if (!object) {
          diags.add({}, 0, 0, {std::string("navigation.") + field, {}, {}},
                    "no object at '" + path + "'");
          return std::nullopt;
        }
        overrides[object] = shown;
      }
    }
  }
  NavGeometry geometry;
  for (const SceneObject* root : scene.roots()) collect(*root, geometry, overrides);
  return geometry;
}

void NavigationSystem::build() {
  attempted_ = true;
  const NavigationRequest& request = *scene_.navigation;
  const NavGeometry geometry = collectGeometry(scene_);
  const NavMeshSettings& settings = request;
  const std::uint64_t key = NavMesh::key(geometry, settings);
  auto& known = scene_.runtime().service<BakedMeshes>().byKey;
  if (auto it = known.find(key); it != known.end() && mesh_.loadBaked(it->second, key, settings))
    return;
  Diagnostics notTaken;  // why the baked file was not taken, for the note below
  if (!request.bakedFile.empty()) {
    if (auto bytes = readBaked(request.bakedFile, notTaken);
        bytes && mesh_.loadBaked(*bytes, key, settings, request.bakedFile, notTaken)) {
      known[key] = std::move(*bytes);
      return;
    }
  }
  Diagnostics failed;
  if (!mesh_.build(geometry, settings, failed)) {
    scene_.runtime().log().error("navigation mesh of scene " + scene_.name() +
                                 " not built: " + failed.formatOneLine());
    return;
  }
  known[key] = mesh_.bake(key);
  if (!request.bakedFile.empty())
    scene_.runtime().log().note("navigation mesh of scene " + scene_.name() + " built at load: " +
                                notTaken.formatOneLine() + " (streetfall bake writes it)");
}

NavigationSystem::BakeResult NavigationSystem::bake(const Scene& scene,
                                                    const std::filesystem::path& file,
                                                    std::string& summary, Diagnostics& diags) {
  if (!scene.navigation) return BakeResult::NoNavigation;
  const std::optional<NavGeometry> geometry = collectBakedGeometry(scene, diags);
  if (!geometry) return BakeResult::Failed;
  const NavMeshSettings& settings = *scene.navigation;
  const std::uint64_t key = NavMesh::key(*geometry, settings);
  NavMesh mesh;
  if (!mesh.build(*geometry, settings, diags)) return BakeResult::Failed;
  const std::vector<std::uint8_t> bytes = mesh.bake(key);
  // Compared byte for byte rather than by key, so that a file baked by an older builder is
  // replaced even where the key did not change.
  Diagnostics unreadable;  // a missing or unreadable old file is simply replaced
  if (auto old = readBaked(file.string(), unreadable); old && *old == bytes)
    return BakeResult::UpToDate;
  // Written aside and renamed over the old file, so a reader sees the old or the new one.
  std::filesystem::path temp = file;
  temp += ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      diags.add({}, 0, 0, {}, "cannot write " + temp.string());
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return BakeResult::Failed;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    diags.add({}, 0, 0, {}, "cannot write " + file.string() + ": " + ec.message());
    std::filesystem::remove(temp, ec);
    return BakeResult::Failed;
  }
  summary =
      std::to_string(mesh.polygonCount()) + " polygons, " + std::to_string(bytes.size()) + " bytes";
  return BakeResult::Written;
}

const NavMesh* NavigationSystem::mesh() {
  if (!scene_.navigation) return nullptr;
  if (!attempted_) build();
  return mesh_.isBuilt() ? &mesh_ : nullptr;
}

void NavigationSystem::addAgent(NavAgent& agent) {
  // Handles of destroyed agents give null and so never match a live agent.
  for (const auto& a : agents_)
    if (a.get() == &agent) return;
  agents_.emplace_back(&agent);
}

void NavigationSystem::frameAgents(double dt) {
  // Comes before the test of dt, so the mesh is built even on a frame where scaled time stands
  // still.
  if (scene_.navigation && !attempted_) build();
  std::erase_if(agents_, [](const Ref<NavAgent>& a) { return !a.get(); });
  // Written as a negation so that a NaN step is refused along with zero and negative ones.
  if (!(dt > 0.0)) return;
  // Goes by index and reads the size anew each turn, because advance() may run code that adds
  // agents and reallocates the vector. An agent added that way still moves in this frame.
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavAgent* agent = agents_[i].get();
    if (agent && agent->isActiveAndEnabled())
      scene_.runtime().guard(agent, [&] { agent->advance(static_cast<float>(dt)); });
  }
}

}  // namespace sf
