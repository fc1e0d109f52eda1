// The draw list's characters and feedback: posed figures, blob shadows, tracers and sparks,
// hurt flashes and health bars, and the player's HUD (health, the red edge flash, the
// minimap), the aim reticle and the goal line. See DrawListBuilder.h for what is shown when.

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorPlayback.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/DrawListBuilder.h"
#include "platform/services/MeshRenderer.h"
#include "platform/services/ViewSources.h"
#include "platform/ui/GoalLine.h"

namespace sf {

namespace {

constexpr float kDefaultHeight = 1.8f;
constexpr float kOrdinaryWidth = 0.6f / 1.8f;  // a capsule's diameter per height
constexpr float kSpeedSmoothing = 0.12f;       // s
constexpr float kTeleport = 1.0f;              // m in a frame: moved, not walked
constexpr float kFlashSeconds = 0.1f;
constexpr float kBarSeconds = 3.5f;  // a health bar shows this long after a hurt
constexpr float kBarFade = 0.5f;
constexpr float kEdgeFlashSeconds = 0.45f;
constexpr float kFastSpeed = 25.0f;  // m/s: a bullet, drawn as a tracer
constexpr float kTracerLength = 1.2f;
constexpr float kSparkSeconds = 0.15f;
constexpr float kMinimapSize = 170.0f;  // reference units
constexpr float kMinimapMetres = 36.0f;
constexpr float kFootprintHeight = 0.3f;  // lower static items are ground, not walls

const Vec4 kBarBack{0.05f, 0.05f, 0.06f, 0.75f};
const Vec4 kBarFull{0.25f, 0.85f, 0.30f, 1.0f};
const Vec4 kBarLow{0.95f, 0.22f, 0.18f, 1.0f};
const Vec4 kHurtEdge{0.85f, 0.05f, 0.04f, 1.0f};
const Vec4 kTracer{1.0f, 0.92f, 0.55f, 1.0f};
const Vec4 kSpark{1.0f, 0.85f, 0.35f, 1.0f};
const Vec4 kMapBack{0.06f, 0.07f, 0.09f, 0.72f};
const Vec4 kMapEdge{0.85f, 0.88f, 0.95f, 0.8f};
const Vec4 kMapWall{0.62f, 0.64f, 0.70f, 0.95f};
const Vec4 kMapPlayer{1.0f, 0.85f, 0.25f, 1.0f};
const Vec4 kMapIcon{0.95f, 0.30f, 0.25f, 1.0f};
const Vec4 kStrip{0.04f, 0.05f, 0.07f, 0.78f};
const Vec4 kGoalText{1.0f, 0.93f, 0.62f, 1.0f};
const Vec4 kAimValid{0.35f, 1.0f, 0.45f, 1.0f};
const Vec4 kAimInvalid{1.0f, 0.30f, 0.25f, 1.0f};
const Vec4 kOutline{0.0f, 0.0f, 0.0f, 0.85f};
const Vec4 kGunMetal{0.12f, 0.12f, 0.13f, 1.0f};
constexpr std::string_view kHealthLabel = "HP";

UiItem rectItem(const ScreenRect& r, const Vec4& color) {
  UiItem item;
  item.rect = r;
  item.color = color;
  return item;
}

UiItem textItem(const ScreenRect& r, std::string_view text, float size, const Vec4& color,
                TextAlignment align = TextAlignment::Center) {
  UiItem item;
  item.kind = UiKind::Text;
  item.rect = r;
  item.text = text;
  item.textSize = size;
  item.color = color;
  item.align = align;
  return item;
}

Vec4 withAlpha(Vec4 c, float a) {
  c.a *= a;
  return c;
}

/// The part of the convex polygon `in` (n points) inside `r`, into `out`; its point count.
int clipToRect(const Vec2* in, int n, const ScreenRect& r, Vec2* out) {
  Vec2 a[16], b[16];
  std::copy_n(in, n, a);
  int count = n;
  for (int edge = 0; edge < 4 && count > 0; ++edge) {
    auto inside = [&](Vec2 p) {
      switch (edge) {
        case 0:
          return p.x >= r.x;
        case 1:
          return p.x <= r.x + r.w;
        case 2:
          return p.y >= r.y;
        default:
          return p.y <= r.y + r.h;
      }
    };
    auto cross = [&](Vec2 p, Vec2 q) {
      float t;
      switch (edge) {
        case 0:
          t = (r.x - p.x) / (q.x - p.x);
          break;
        case 1:
          t = (r.x + r.w - p.x) / (q.x - p.x);
          break;
        case 2:
          t = (r.y - p.y) / (q.y - p.y);
          break;
        default:
          t = (r.y + r.h - p.y) / (q.y - p.y);
          break;
      }
      return p + (q - p) * t;
    };
    int m = 0;
    for (int i = 0; i < count && m < 14; ++i) {
      Vec2 p = a[i], q = a[(i + 1) % count];
      bool pin = inside(p), qin = inside(q);
      if (pin) b[m++] = p;
      if (pin != qin) b[m++] = cross(p, q);
    }
    std::copy_n(b, m, a);
    count = m;
  }
  std::copy_n(a, count, out);
  return count;
}

/// A bool parameter of the animator, false where it has none (asked quietly: a view must not
/// add to the log).
bool boolParameter(const Animator& animator, std::string_view name) {
  const AnimatorPlayback* playback = animator.playback();
  return playback && playback->parameterKind(name) == ParameterKind::Bool &&
         animator.getBool(name).value_or(false);
}

}  // namespace

// --- tracking --------------------------------------------------------------------------------

void DrawListBuilder::beginLooks(Scene& scene) {
  now_ = scene.runtime().time();
  if (looksScene_ != &scene || now_ < lastTime_) {
    looksScene_ = &scene;
    figures_.clear();
    movers_.clear();
    sparks_.clear();
    lastTime_ = now_;
  }
  dt_ = static_cast<float>(std::min(now_ - lastTime_, 0.25));
  lastTime_ = now_;
  for (FigureTrack& t : figures_) t.seen = false;
  for (Mover& m : movers_) m.seen = false;
  icons_.clear();
  mapShapes_.clear();
  covered_ = false;
  player_ = scene.findWithTag("Player");
  playerTrack_ = nullptr;
  minimapRect_ = healthRect_ = goalRect_ = ScreenRect{};
}

void DrawListBuilder::endLooks(Scene& scene, DrawList& out) {
  // Forget what went; a fast body that went (a bullet) leaves a spark where its flight meets
  // something within a few physics steps (a bullet that runs out in the air leaves none).
  for (size_t i = 0; i < figures_.size();)
    if (!figures_[i].seen) {
      figures_[i] = figures_.back();
      figures_.pop_back();
    } else {
      ++i;
    }
  for (size_t i = 0; i < movers_.size();)
    if (!movers_[i].seen) {
      const Mover& gone = movers_[i];
      float speed = glm::length(gone.velocity);
      if (gone.fast && speed > 0.0f && sparks_.size() < sparks_.capacity())
        // From where it was a frame before, so the ray does not start inside what it hit.
        if (auto hit = Physics::raycast(scene, gone.last, gone.velocity / speed,
                                        glm::length(gone.now - gone.last) + speed * 0.1f))
          sparks_.push_back({hit->point, now_});
      movers_[i] = movers_.back();
      movers_.pop_back();
    } else {
      ++i;
    }
  for (const FigureTrack& t : figures_)
    if (t.player) playerTrack_ = &t;
  for (size_t i = 0; i < sparks_.size();) {
    float age = static_cast<float>(now_ - sparks_[i].time);
    if (age > kSparkSeconds) {
      sparks_[i] = sparks_.back();
      sparks_.pop_back();
      continue;
    }
    float k = 1.0f - age / kSparkSeconds;
    DrawItem spark;
    spark.shape = DrawShape::Sphere;
    spark.position = sparks_[i].at;
    spark.size = Vec3{0.22f * k + 0.04f};
    spark.color = kSpark;
    out.items.push_back(spark);
    ++i;
  }
}

DrawListBuilder::FigureTrack& DrawListBuilder::trackOf(const SceneObject& object) {
  for (FigureTrack& t : figures_)
    if (t.object == &object) return t;
  FigureTrack& t = figures_.emplace_back();
  t.object = &object;
  t.lastPosition = object.position();
  t.actionAt = now_;
  return t;
}

// --- figures, shadows, tracers ----------------------------------------------------------------

void DrawListBuilder::addFigureOf(SceneObject& object, const MeshRenderer* mesh,
                                  const Collider* capsule, const Animator* animator,
                                  const Vitals* vitals, DrawList& out) {
  // Size and feet: the look's size, else the capsule's; a figure stands on its capsule's
  // bottom, or on its object's origin.
  const Vec3 scale = glm::abs(object.lossyScale());
  float height = kDefaultHeight * scale.y, width = kDefaultHeight * kOrdinaryWidth * scale.x;
  Vec3 centre{0.0f};
  bool fromCapsule = false;
  if (mesh && mesh->size != Vec3{0.0f}) {
    height = std::abs(mesh->size.y) * scale.y;
    width = std::abs(mesh->size.x) * scale.x;
    centre = mesh->center;
    fromCapsule = mesh->shape == MeshShape::Capsule;
  } else if (capsule) {
    ColliderDef d = capsule->worldShape();
    height = std::max(d.height, d.radius * 2.0f);
    width = d.radius * 2.0f;
    centre = capsule->center();
    fromCapsule = true;
  }
  // A look too small (or scaled to nothing) to pose is drawn at the ordinary size.
  if (!(height > 0.05f) || !(width > 0.01f)) {
    height = kDefaultHeight;
    width = kDefaultHeight * kOrdinaryWidth;
  }
  const Quat rotation = object.rotation();
  Vec3 feet = object.transformPoint(centre);
  if (fromCapsule) feet -= rotation * Vec3{0.0f, height * 0.5f, 0.0f};

  FigureTrack& t = trackOf(object);
  t.seen = true;
  t.player = &object == player_;
  // Speed over the ground, smoothed; the walk's phase advances with the distance covered.
  Vec3 step = feet - t.lastPosition;
  float moved = glm::length(Vec2{step.x, step.z});
  if (moved > kTeleport) moved = 0.0f;
  if (dt_ > 0.0f) {
    float k = 1.0f - std::exp(-dt_ / kSpeedSmoothing);
    t.speed += (moved / dt_ - t.speed) * k;
    t.phase =
        std::fmod(t.phase + moved / strideAt(t.speed) * glm::two_pi<float>(), glm::two_pi<float>());
  }
  t.lastPosition = feet;

  if (vitals) {
    float health = vitals->vitalsHealth();
    if (t.hasVitals && health < t.health - 1e-3f) t.hurtAt = now_;
    t.hasVitals = true;
    t.health = health;
    t.maxHealth = vitals->vitalsMaxHealth();
  }
  FigureAction action = FigureAction::None;
  if (animator && animator->layerCount() > 0) {
    action = actionOfState(animator->currentStateName(0));
    if (action == FigureAction::None) {
      if (boolParameter(*animator, "IsAiming"))
        action = FigureAction::Aim;
      else if (boolParameter(*animator, "IsCrouching"))
        action = FigureAction::Crouch;
    }
  }
  if (action != t.action) {
    t.action = action;
    t.actionAt = now_;
  }
  bool dead = (vitals && vitals->vitalsDead()) || action == FigureAction::Death ||
              (animator && boolParameter(*animator, "isDead"));
  if (dead && !t.dead) t.deathAt = now_;
  t.dead = dead;

  FigureMotion motion;
  motion.speed = t.speed;
  motion.phase = t.phase;
  motion.action = action;
  motion.actionTime = static_cast<float>(now_ - t.actionAt);
  motion.sinceHurt = static_cast<float>(now_ - t.hurtAt);
  motion.sinceDeath = dead ? static_cast<float>(now_ - t.deathAt) : -1.0f;
  motion.time = static_cast<float>(now_);
  FigurePose pose;
  poseFigure(motion, height, pose);

  // Aiming with a rig: the arm corrections have turned the spine and the arms' bones, so the
  // arms go where those bones are.
  if (action == FigureAction::Aim && animator && !dead) {
    const Quat back = glm::inverse(rotation);
    auto local = [&](const SceneObject* bone) { return back * (bone->position() - feet); };
    const SceneObject* rightUpper = animator->bone("RightUpperArm");
    const SceneObject* rightHand = animator->bone("RightHand");
    if (rightUpper && rightHand) {
      const int r = FigurePose::kRight;
      pose.shoulder[r] = local(rightUpper);
      pose.hand[r] = local(rightHand);
      pose.elbow[r] = (pose.shoulder[r] + pose.hand[r]) * 0.5f - Vec3{0.0f, 0.04f * height, 0.0f};
    }
    const SceneObject* leftUpper = animator->bone("LeftUpperArm");
    const SceneObject* leftLower = animator->bone("LeftLowerArm");
    const SceneObject* leftHand = animator->bone("LeftHand");
    if (leftUpper && leftLower && leftHand) {
      const int l = FigurePose::kLeft;
      pose.shoulder[l] = local(leftUpper);
      pose.elbow[l] = local(leftLower);
      pose.hand[l] = local(leftHand);
    }
    if (const SceneObject* spine = animator->bone("Spine")) pose.torso = back * spine->rotation();
  }

  FigureLook look;
  if (mesh) {
    look.coat = Vec4{mesh->color, 1.0f};
    look.headwear = static_cast<Headwear>(mesh->headwear);
    look.accent = Vec4{mesh->accent, 1.0f};
  }
  look.build = std::clamp(width / height / kOrdinaryWidth, 0.85f, 1.5f);
  look.flash = motion.sinceHurt < kFlashSeconds ? 1.0f : 0.0f;  // the killing blow too
  addFigure(pose, look, feet, rotation, &object, out.items);
  // What the right hand holds (a gun below its bone): a dark grip and barrel in the fist,
  // along the gun's own line while aiming, else along the forearm.
  if (animator && !dead)
    if (const SceneObject* hand = animator->bone("RightHand"); hand && !hand->children().empty()) {
      const SceneObject* held = hand->children().front();
      const int r = FigurePose::kRight;
      Vec3 fist = feet + rotation * pose.hand[r];
      Vec3 along = rotation * math::normalized(pose.hand[r] - pose.elbow[r]);
      Quat turn = action == FigureAction::Aim ? held->rotation()
                                              : math::lookRotation(along, rotation * math::kUp);
      DrawItem gun;
      gun.shape = DrawShape::Box;
      gun.object = &object;
      gun.color = kGunMetal;
      gun.rotation = turn;
      gun.size = Vec3{0.045f, 0.075f, 0.2f} * (height / kDefaultHeight);
      gun.position = fist + turn * Vec3{0.0f, 0.02f, 0.07f} * (height / kDefaultHeight);
      out.items.push_back(gun);
    }

  // The shadow: round under a standing figure, long under a fallen one.
  float fallen = 1.0f - std::abs(math::up(pose.body).y);
  Vec3 under = feet + rotation * Vec3{0.0f, 0.0f, -0.45f * height * fallen};
  addShadow(under, width * 1.1f * look.build, width * 1.1f + 0.8f * height * fallen, rotation, 0.0f,
            out);
  t.head = feet + rotation * (pose.body * pose.head) + Vec3{0.0f, 0.22f * height, 0.0f};
}

void DrawListBuilder::addShadow(const Vec3& at, float width, float length, const Quat& yaw,
                                float lift, DrawList& out) {
  float rise = math::clamp01(lift / 3.0f);
  DrawItem shadow;
  shadow.shape = DrawShape::Cylinder;
  shadow.position = Vec3{at.x, at.y - lift + 0.02f, at.z};
  Vec3 f = yaw * math::kForward;
  shadow.rotation = math::angleAxis(glm::degrees(std::atan2(f.x, f.z)), math::kUp);
  float shrink = 1.0f - 0.4f * rise;
  shadow.size = Vec3{width * shrink, 0.004f, length * shrink};
  shadow.color = Vec4{0.0f, 0.0f, 0.0f, 0.42f * (1.0f - 0.6f * rise)};
  out.items.push_back(shadow);
}

void DrawListBuilder::addMover(SceneObject& object, const PhysicsBody& body, size_t firstItem,
                               DrawList& out) {
  Mover* m = nullptr;
  for (Mover& candidate : movers_)
    if (candidate.object == &object) m = &candidate;
  const Vec3 p = object.position();
  if (!m) {
    m = &movers_.emplace_back();
    m->object = &object;
    m->last = m->now = p;
  } else {
    m->last = m->now;
    m->now = p;
  }
  m->seen = true;
  // Fast by its velocity (a bullet drawn in the frame it was fired has not moved yet) or by
  // how far it went since the last frame.
  Vec3 travelled = m->now - m->last;
  m->velocity =
      body.isKinematic() || dt_ <= 0.0f ? travelled / std::max(dt_, 1e-3f) : body.velocity();
  if (glm::length(m->velocity) < 1e-4f && dt_ > 0.0f) m->velocity = travelled / dt_;
  float speed = glm::length(m->velocity);
  m->fast = speed > kFastSpeed;
  if (m->fast) {
    // A bullet: a short bright streak behind it, in place of its own look.
    // Behind it along the way it came; ahead of it while it has not left the muzzle yet.
    Vec3 dir = m->velocity / speed;
    float length = std::min(speed / 60.0f, kTracerLength);
    float side = glm::length(travelled) > 1e-3f ? -0.5f : 0.5f;
    DrawItem tracer;
    tracer.shape = DrawShape::Capsule;
    tracer.position = m->now + dir * (length * side);
    tracer.rotation = math::fromToRotation(math::kUp, dir);
    tracer.size = Vec3{0.03f, length + 0.03f, 0.03f};
    tracer.color = kTracer;
    tracer.object = &object;
    out.items.resize(firstItem);
    out.items.push_back(tracer);
    return;
  }
  if (out.items.size() == firstItem) return;
  // A shadow on the ground under what the body looks like.
  float reach = 0.0f, bottom = 1e9f;
  for (size_t i = firstItem; i < out.items.size(); ++i) {
    const DrawItem& item = out.items[i];
    reach = std::max(reach, std::max(item.size.x, item.size.z));
    bottom = std::min(bottom, item.position.y - item.size.y * 0.5f);
  }
  float lift = std::max(bottom, 0.0f);
  addShadow(Vec3{p.x, bottom, p.z}, reach * 1.1f, reach * 1.1f, object.rotation(), lift, out);
}

void DrawListBuilder::addFootprints(size_t firstItem, const DrawList& out) {
  for (size_t i = firstItem; i < out.items.size(); ++i) {
    const DrawItem& item = out.items[i];
    if (item.shape != DrawShape::Box && item.shape != DrawShape::Cylinder) continue;
    if (item.size.y < kFootprintHeight || item.position.y + item.size.y * 0.5f < kFootprintHeight)
      continue;
    Vec3 hx = item.rotation * Vec3{item.size.x * 0.5f, 0.0f, 0.0f};
    Vec3 hz = item.rotation * Vec3{0.0f, 0.0f, item.size.z * 0.5f};
    const Vec3& c = item.position;
    mapShapes_.push_back(c - hx - hz);
    mapShapes_.push_back(c + hx - hz);
    mapShapes_.push_back(c + hx + hz);
    mapShapes_.push_back(c - hx + hz);
  }
}

// --- feedback over the world -----------------------------------------------------------------

void DrawListBuilder::addBar(const ScreenRect& r, float fraction, float alpha, DrawList& out) {
  fraction = math::clamp01(fraction);
  out.ui.push_back(rectItem(r, withAlpha(kBarBack, alpha)));
  float pad = std::max(1.0f, r.h * 0.18f);
  ScreenRect fill{r.x + pad, r.y + pad, (r.w - 2.0f * pad) * fraction, r.h - 2.0f * pad};
  Vec4 color = glm::mix(kBarLow, kBarFull, fraction);
  out.ui.push_back(rectItem(fill, withAlpha(color, alpha)));
}

void DrawListBuilder::addFeedback(DrawList& out) {
  const float s = canvasScale(Vec2{1280.0f, 720.0f}, window_);
  for (const FigureTrack& t : figures_) {
    if (!t.hasVitals || t.player || t.maxHealth <= 0.0f) continue;
    float since = static_cast<float>(now_ - t.hurtAt);
    if (since > kBarSeconds) continue;
    if (t.dead && now_ - t.deathAt > 1.0) continue;
    Vec2 at;
    if (!project(t.head, out, at)) continue;
    float alpha = math::clamp01((kBarSeconds - since) / kBarFade);
    ScreenRect r{at.x - 36.0f * s, at.y - 5.0f * s, 72.0f * s, 10.0f * s};
    addBar(r, t.health / t.maxHealth, alpha, out);
  }
}

// --- the player's HUD ------------------------------------------------------------------------

void DrawListBuilder::addPlayerHud(DrawList& out) {
  if (!playerTrack_ || !player_) return;
  const FigureTrack& t = *playerTrack_;
  const float s = canvasScale(Vec2{1280.0f, 720.0f}, window_);
  // Hurt: red at the screen's edges, fading.
  float since = static_cast<float>(now_ - t.hurtAt);
  if (since < kEdgeFlashSeconds) {
    // Overlapping bands, so the red thickens toward the edge.
    float a = 0.13f * (1.0f - since / kEdgeFlashSeconds);
    for (int band = 0; band < 4; ++band) {
      float d = (12.0f + 16.0f * static_cast<float>(band)) * s;
      Vec4 c = withAlpha(kHurtEdge, a);
      out.ui.push_back(rectItem({0.0f, 0.0f, window_.x, d}, c));
      out.ui.push_back(rectItem({0.0f, window_.y - d, window_.x, d}, c));
      out.ui.push_back(rectItem({0.0f, d, d, window_.y - 2.0f * d}, c));
      out.ui.push_back(rectItem({window_.x - d, d, d, window_.y - 2.0f * d}, c));
    }
  }
  // Health, top left beside the ammunition.
  if (t.hasVitals && t.maxHealth > 0.0f) {
    ScreenRect back{272.0f * s, 30.0f * s, 290.0f * s, 44.0f * s};
    healthRect_ = back;
    out.ui.push_back(rectItem(back, kStrip));
    out.ui.push_back(textItem({back.x, back.y, 46.0f * s, back.h}, kHealthLabel, 20.0f * s,
                              Vec4{1.0f}, TextAlignment::Left));
    addBar({back.x + 44.0f * s, back.y + 11.0f * s, 180.0f * s, 22.0f * s}, t.health / t.maxHealth,
           1.0f, out);
    int shown = static_cast<int>(std::ceil(std::max(t.health, 0.0f)));
    auto end = std::to_chars(healthText_, healthText_ + sizeof healthText_ - 1, shown).ptr;
    out.ui.push_back(textItem({back.x + 226.0f * s, back.y, 62.0f * s, back.h},
                              std::string_view(healthText_, static_cast<size_t>(end - healthText_)),
                              20.0f * s, Vec4{1.0f}, TextAlignment::Left));
  }
  addMinimap(out);
}

Vec2 DrawListBuilder::minimapPoint(const Vec3& world) const {
  Vec3 local = glm::inverse(minimapTurn_) * (world - minimapOrigin_);
  return minimapCentre_ + Vec2{local.x, -local.z} * minimapScale_;
}

void DrawListBuilder::addMinimap(DrawList& out) {
  const float s = canvasScale(Vec2{1280.0f, 720.0f}, window_);
  const float size = kMinimapSize * s;
  // Top right, under the pause button.
  minimapRect_ = ScreenRect{window_.x - 24.0f * s - size, 100.0f * s, size, size};
  minimapCentre_ = minimapRect_.center();
  minimapScale_ = size / kMinimapMetres;
  minimapOrigin_ = player_->position();
  Vec3 f = player_->forward();
  float yaw = std::atan2(f.x, f.z);
  minimapTurn_ = math::angleAxis(glm::degrees(yaw), math::kUp);
  const ScreenRect& r = minimapRect_;
  out.ui.push_back(rectItem(r, kMapBack));
  // Walls and blocks, clipped to the square.
  for (size_t i = 0; i + 3 < mapShapes_.size(); i += 4) {
    Vec2 quad[4];
    Vec2 lo{1e9f}, hi{-1e9f};
    for (int k = 0; k < 4; ++k) {
      quad[k] = minimapPoint(mapShapes_[i + static_cast<size_t>(k)]);
      lo = glm::min(lo, quad[k]);
      hi = glm::max(hi, quad[k]);
    }
    if (hi.x < r.x || lo.x > r.x + r.w || hi.y < r.y || lo.y > r.y + r.h) continue;
    Vec2 poly[16];
    int n = clipToRect(quad, 4, r, poly);
    for (int k = 1; k + 1 < n; ++k) {
      UiItem tri = rectItem(r, kMapWall);
      tri.kind = UiKind::Triangle;
      tri.corners[0] = poly[0];
      tri.corners[1] = poly[k];
      tri.corners[2] = poly[k + 1];
      out.ui.push_back(tri);
    }
  }
  // Icons where their objects are.
  const float icon = 9.0f * s;
  for (const SceneObject* o : icons_) {
    Vec2 p = minimapPoint(o->position());
    if (!r.contains(p)) continue;
    Vec4 color = kMapIcon;
    for (const SceneObject* look = o; look; look = look->parent())
      if (const MeshRenderer* m = look->getComponent<MeshRenderer>()) {
        color = Vec4{m->color, 1.0f};
        break;
      }
    out.ui.push_back(
        rectItem({p.x - icon * 0.5f - s, p.y - icon * 0.5f - s, icon + 2.0f * s, icon + 2.0f * s},
                 kOutline));
    out.ui.push_back(rectItem({p.x - icon * 0.5f, p.y - icon * 0.5f, icon, icon}, color));
  }
  // The player: an arrow up the map at its centre.
  UiItem arrow = rectItem(r, kMapPlayer);
  arrow.kind = UiKind::Triangle;
  Vec2 c = minimapCentre_;
  arrow.corners[0] = c + Vec2{0.0f, -9.0f * s};
  arrow.corners[1] = c + Vec2{6.5f * s, 7.0f * s};
  arrow.corners[2] = c + Vec2{-6.5f * s, 7.0f * s};
  out.ui.push_back(arrow);
  const float e = std::max(1.0f, 2.0f * s);
  out.ui.push_back(rectItem({r.x, r.y, r.w, e}, kMapEdge));
  out.ui.push_back(rectItem({r.x, r.y + r.h - e, r.w, e}, kMapEdge));
  out.ui.push_back(rectItem({r.x, r.y, e, r.h}, kMapEdge));
  out.ui.push_back(rectItem({r.x + r.w - e, r.y, e, r.h}, kMapEdge));
}

// --- the aim reticle and the goal line -------------------------------------------------------

void DrawListBuilder::addReticle(const AimReticle& aim, const ScreenRect& rect, DrawList& out) {
  Vec2 c = rect.center();
  if (aim.reticleOnWorldPoint()) {
    Vec2 at;
    if (project(aim.reticleWorldPoint(), out, at)) c = at;
  }
  const Vec4 color = aim.reticleValid() ? kAimValid : kAimInvalid;
  const float s = std::max(scale_, 0.5f);
  const float gap = 6.0f * s, arm = 12.0f * s, thick = 3.0f * s, edge = std::max(1.0f, s);
  auto bar = [&](ScreenRect r) {
    out.ui.push_back(
        rectItem({r.x - edge, r.y - edge, r.w + 2.0f * edge, r.h + 2.0f * edge}, kOutline));
    out.ui.push_back(rectItem(r, color));
  };
  bar({c.x - thick * 0.5f, c.y - gap - arm, thick, arm});
  bar({c.x - thick * 0.5f, c.y + gap, thick, arm});
  bar({c.x - gap - arm, c.y - thick * 0.5f, arm, thick});
  bar({c.x + gap, c.y - thick * 0.5f, arm, thick});
  bar({c.x - thick * 0.5f, c.y - thick * 0.5f, thick, thick});
}

void DrawListBuilder::addGoalLine(const GoalLine& goal, const ScreenRect& rect, DrawList& out) {
  if (goal.line().empty()) return;
  const float size = goal.size * scale_;
  double shown = goal.shownFor();
  if (shown >= 0.0 && shown < goal.announceSeconds) {
    // Play begins: the goal, large in the middle of the screen.
    float fade = math::clamp01(static_cast<float>(goal.announceSeconds - shown) / 0.5f);
    float big = size * 1.45f;
    // Between the top corners' HUD and the action buttons, clear of both.
    ScreenRect banner{window_.x * 0.5f - 430.0f * scale_, window_.y * 0.25f - big, 860.0f * scale_,
                      big * 2.0f};
    out.ui.push_back(rectItem(banner, withAlpha(kStrip, fade)));
    out.ui.push_back(textItem(banner, goal.line(), big, withAlpha(kGoalText, fade)));
    return;
  }
  goalRect_ = rect;
  out.ui.push_back(rectItem(rect, kStrip));
  out.ui.push_back(textItem(rect, goal.line(), size, kGoalText));
}

}  // namespace sf
