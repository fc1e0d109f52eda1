// What the player sees while the follow camera is on: every play-through is played, and in
// every frame in which the player's own camera is on screen the camera stands outside every
// solid collider, the player covers no more of the 1280 x 720 view than a shoulder camera
// leaves him (12%, 25% while aiming), and in a melee fight an enemy close in front of him
// is at least half in view beside him. Characters are measured by their capsules as the
// camera projects them, on a grid of 10-pixel cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "PlayThroughs.h"
#include "app/Commands.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeInfo.h"
#include "platform/kit/FollowCamera.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/services/Camera.h"
#include "player/vShooterMeleeInput.h"

using namespace sf;

namespace {

constexpr int kWidth = 1280, kHeight = 720, kCell = 10;
constexpr int kColumns = kWidth / kCell, kRows = kHeight / kCell;
constexpr float kMaxCover = 0.12f, kMaxCoverAiming = 0.25f;
constexpr float kMeleeReach = 3.0f, kMinEnemyInView = 0.5f;
/// Seconds the camera takes to settle back after the player stops aiming.
constexpr double kSettle = 0.3;

/// An upright capsule in the world: the segment of its centre line and its radius.
struct Capsule {
  Vec3 a, b;
  float r = 0.0f;
};

bool solid(const Collider* c) {
  return c && c->enabled() && !c->isTrigger() && c->sceneObject().activeInHierarchy();
}

Capsule worldCapsule(const CapsuleCollider& c) {
  const SceneObject& o = c.sceneObject();
  const Vec3 s = glm::abs(o.lossyScale());
  const float r = c.radius() * std::max(s.x, s.z);
  const float half = std::max(c.height() * s.y * 0.5f - r, 0.0f);
  const Vec3 centre = o.transformPoint(c.center());
  const Vec3 up = o.rotation() * Vec3{0.0f, 1.0f, 0.0f};
  return {centre - up * half, centre + up * half, r};
}

/// Distance along the ray (unit `rd`) to the capsule, or a negative number when it misses.
float hitCapsule(const Vec3& ro, const Vec3& rd, const Capsule& k) {
  const Vec3 ba = k.b - k.a, oa = ro - k.a;
  const float baba = glm::dot(ba, ba), bard = glm::dot(ba, rd), baoa = glm::dot(ba, oa);
  const float rdoa = glm::dot(rd, oa), oaoa = glm::dot(oa, oa);
  const float a = baba - bard * bard;
  const float b = baba * rdoa - baoa * bard;
  const float c = baba * oaoa - baoa * baoa - k.r * k.r * baba;
  const float h = b * b - a * c;
  if (a > 1e-8f && h >= 0.0f) {
    const float t = (-b - std::sqrt(h)) / a;
    const float y = baoa + t * bard;
    if (y > 0.0f && y < baba && t > 0.0f) return t;
  }
  float best = -1.0f;  // the caps
  for (const Vec3& centre : {k.a, k.b}) {
    const Vec3 o = ro - centre;
    const float bb = glm::dot(o, rd), cc = glm::dot(o, o) - k.r * k.r;
    const float hh = bb * bb - cc;
    if (hh < 0.0f) continue;
    const float t = -bb - std::sqrt(hh);
    if (t > 0.0f && (best < 0.0f || t < best)) best = t;
  }
  return best;
}

const CapsuleCollider* capsuleOf(const SceneObject& o) {
  for (const auto& c : o.components())
    if (auto* k = dynamic_cast<const CapsuleCollider*>(c.get()); k && solid(k)) return k;
  return nullptr;
}

bool inside(const SceneObject* o, const SceneObject& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

void collect(SceneObject& o, std::vector<const Collider*>& colliders) {
  if (!o.activeInHierarchy()) return;
  for (const auto& c : o.components())
    if (auto* k = dynamic_cast<const Collider*>(c.get()); solid(k)) colliders.push_back(k);
  for (SceneObject* child : o.children()) collect(*child, colliders);
}

/// The characters that fight the player: the game's and the kit's enemies by their
/// components, alive.
bool fightsThePlayer(const SceneObject& o) {
  static const char* kinds[] = {"v_AIController", "Mafia", "MafiaScript", "LookAt"};
  bool fights = false;
  for (const auto& c : o.components()) {
    const std::string& name = c->type().name;
    for (const char* k : kinds) fights = fights || name == k;
    if (const FieldInfo* health = c->type().findField("currentHealth")) {
      const FieldValue v = health->get(*c);
      if (const double* h = v.as<double>(); h && *h <= 0.0) return false;
    }
  }
  return fights;
}

/// A block of grid cells, inclusive.
struct Cells {
  int i0, j0, i1, j1;
};

struct Findings {
  int frames = 0, followFrames = 0, meleeFrames = 0;
  int insideFrames = 0, coverFrames = 0, hiddenEnemyFrames = 0;
  float worstCover = 0.0f, worstEnemyInView = 1.0f, worstDepth = 0.0f;
  std::ostringstream first;  // the first few faults, with their frames
  int noted = 0;
  void note(const std::string& what) {
    if (noted++ < 8) first << "  frame " << frames << ": " << what << "\n";
  }
};

/// Checks each frame of a run as it plays.
class CameraCheck {
 public:
  CameraCheck(Runtime& rt, Findings& f) : rt_(rt), f_(f) {}
  void frame() {
    ++f_.frames;
    if (Scene* scene = rt_.scene()) check(*scene);
  }

 private:
  void check(Scene& scene) {
    FollowCamera* follow = FollowCamera::inUse(scene);
    if (!follow) return;
    SceneObject* player = follow->mainTarget.get();
    const CapsuleCollider* body = player ? capsuleOf(*player) : nullptr;
    if (!body) return;
    ++f_.followFrames;
    const SceneObject& cam = follow->sceneObject();
    const Vec3 eye = cam.position();
    const Capsule me = worldCapsule(*body);
    // Outside every solid collider.
    colliders_.clear();
    for (SceneObject* root : scene.roots()) collect(*root, colliders_);
    for (const Collider* c : colliders_) {
      const float depth = -c->distanceTo(eye);
      if (depth <= 0.01f) continue;
      ++f_.insideFrames;
      f_.worstDepth = std::max(f_.worstDepth, depth);
      f_.note("the camera is " + std::to_string(depth) + " m inside " + c->sceneObject().path());
      break;
    }
    // The player's share of the view.
    // Aiming brings the camera closer; for a moment after, it is still on its way back out.
    const auto* shooter = player->getComponent<vShooterMeleeInput>();
    if (shooter && shooter->isAiming) lastAim_ = rt_.unscaledTime();
    const bool aiming = rt_.unscaledTime() - lastAim_ < kSettle;
    const float fov = cam.getComponent<Camera>()->fieldOfView;
    const float ty = std::tan(glm::radians(fov) * 0.5f), tx = ty * kWidth / kHeight;
    const Quat turn = cam.rotation();
    // Enemies close in front of him, when he fights hand to hand.
    enemies_.clear();
    if (!aiming) {
      Vec3 facing = player->forward();
      facing.y = 0.0f;
      for (const Collider* c : colliders_) {
        const auto* k = dynamic_cast<const CapsuleCollider*>(c);
        const SceneObject& o = c->sceneObject();
        if (!k || inside(&o, *player) || !fightsThePlayer(o)) continue;
        Vec3 to = o.position() - player->position();
        to.y = 0.0f;
        const float d = glm::length(to);
        // One that stands inside the player's own capsule (the game lets a fighter walk
        // into him) cannot be shown beside him from anywhere behind him.
        const float touching = me.r + worldCapsule(*k).r;
        if (d > kMeleeReach || d < touching || glm::dot(to / d, glm::normalize(facing)) < 0.5f)
          continue;
        enemies_.push_back({worldCapsule(*k), &o, 0, 0, d});
      }
    }
    // Rays through the cells of the grid, only where a capsule's box lands on screen.
    auto ray = [&](int i, int j) {
      const float x = ((static_cast<float>(i) + 0.5f) / kColumns * 2.0f - 1.0f) * tx;
      const float y = (1.0f - (static_cast<float>(j) + 0.5f) / kRows * 2.0f) * ty;
      return turn * glm::normalize(Vec3{x, y, 1.0f});
    };
    const Mat4 view = glm::inverse(glm::mat4_cast(turn));
    auto cells = [&](const Capsule& k) {
      Cells c{kColumns, kRows, -1, -1};
      for (int corner = 0; corner < 8; ++corner) {
        const Vec3 lo = glm::min(k.a, k.b) - Vec3{k.r}, hi = glm::max(k.a, k.b) + Vec3{k.r};
        const Vec3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        const Vec3 local = Vec3{view * Vec4{p - eye, 1.0f}};
        if (local.z <= 0.05f) return Cells{0, 0, kColumns - 1, kRows - 1};  // round the eye
        const float u = (local.x / local.z / tx * 0.5f + 0.5f) * kColumns;
        const float v = (0.5f - local.y / local.z / ty * 0.5f) * kRows;
        c.i0 = std::min(c.i0, static_cast<int>(std::floor(u)));
        c.i1 = std::max(c.i1, static_cast<int>(std::floor(u)));
        c.j0 = std::min(c.j0, static_cast<int>(std::floor(v)));
        c.j1 = std::max(c.j1, static_cast<int>(std::floor(v)));
      }
      return Cells{std::max(c.i0, 0), std::max(c.j0, 0), std::min(c.i1, kColumns - 1),
                   std::min(c.j1, kRows - 1)};
    };
    int mine = 0;
    const Cells own = cells(me);
    for (int j = own.j0; j <= own.j1; ++j)
      for (int i = own.i0; i <= own.i1; ++i) mine += hitCapsule(eye, ray(i, j), me) > 0.0f;
    for (Enemy& e : enemies_) {
      const Cells box = cells(e.capsule);
      for (int j = box.j0; j <= box.j1; ++j)
        for (int i = box.i0; i <= box.i1; ++i) {
          const Vec3 r = ray(i, j);
          const float te = hitCapsule(eye, r, e.capsule);
          if (te <= 0.0f) continue;
          ++e.cells;
          const float t = hitCapsule(eye, r, me);
          if (t > 0.0f && t < te) ++e.covered;
        }
    }
    const float cover = static_cast<float>(mine) / (kColumns * kRows);
    const float limit = aiming ? kMaxCoverAiming : kMaxCover;
    f_.worstCover = std::max(f_.worstCover, cover);
    if (cover > limit) {
      ++f_.coverFrames;
      f_.note("the player covers " + std::to_string(cover * 100.0f) + "% of the view" +
              (aiming ? " while aiming" : "") + " (state " + follow->currentStateName +
              ", camera " + std::to_string(follow->clipDistance) + " m from his head)");
    }
    if (!enemies_.empty()) ++f_.meleeFrames;
    for (const Enemy& e : enemies_) {
      if (e.cells == 0) continue;
      const float inView = 1.0f - static_cast<float>(e.covered) / static_cast<float>(e.cells);
      f_.worstEnemyInView = std::min(f_.worstEnemyInView, inView);
      if (inView < kMinEnemyInView) {
        ++f_.hiddenEnemyFrames;
        Vec3 to = e.object->position() - player->position();
        const float bearing =
            glm::degrees(std::atan2(glm::dot(to, cam.right()), glm::dot(to, cam.forward())));
        f_.note(
            "only " + std::to_string(inView * 100.0f) + "% of " + e.object->path() +
            " is in view beside the player, " + std::to_string(e.distance) + " m away at " +
            std::to_string(bearing) + " degrees, facing " +
            std::to_string(glm::degrees(std::atan2(glm::dot(player->forward(), cam.right()),
                                                   glm::dot(player->forward(), cam.forward())))) +
            ", tilt " + std::to_string(follow->currentTilt));
      }
    }
  }

  struct Enemy {
    Capsule capsule;
    const SceneObject* object;
    int cells, covered;
    float distance;
  };
  Runtime& rt_;
  Findings& f_;
  std::vector<const Collider*> colliders_;
  std::vector<Enemy> enemies_;
  double lastAim_ = -1e9;
};

struct CameraView : ::testing::TestWithParam<std::string> {};

TEST_P(CameraView, StaysOutOfWallsAndShowsWhatThePlayerFights) {
  Findings f;
  std::unique_ptr<CameraCheck> check;
  std::string log;
  const int status = sf::testing::playFrames(
      std::filesystem::path(SF_SCENARIOS) / (GetParam() + ".yaml"),
      [&](Runtime& rt) {
        if (!check) check = std::make_unique<CameraCheck>(rt, f);
        check->frame();
      },
      log);
  ASSERT_EQ(status, 0) << log;
  EXPECT_GT(f.followFrames, 0) << "the follow camera was never on";
  std::ostringstream summary;
  summary << f.followFrames << " of " << f.frames << " frames on the follow camera, "
          << f.meleeFrames << " with an enemy close in front; the player covers at most "
          << f.worstCover * 100.0f << "%, the closest enemy is at least "
          << f.worstEnemyInView * 100.0f << "% in view\n"
          << f.first.str();
  std::cout << "camera view of " << GetParam() << ": " << summary.str();
  EXPECT_EQ(f.insideFrames, 0) << summary.str();
  EXPECT_EQ(f.coverFrames, 0) << summary.str();
  EXPECT_EQ(f.hiddenEnemyFrames, 0) << summary.str();
}

INSTANTIATE_TEST_SUITE_P(PlayThroughs, CameraView,
                         ::testing::ValuesIn(sf::testing::playThroughs(SF_SCENARIOS)),
                         [](const auto& info) { return info.param.substr(12); });

}  // namespace
