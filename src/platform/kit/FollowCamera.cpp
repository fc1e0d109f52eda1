#include "platform/kit/FollowCamera.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/NumberText.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/services/Camera.h"

namespace sf {

namespace {

/// A way to the camera clear for less than this share of its length counts as blocked.
constexpr float kBlocked = 0.6f;
/// Heights over its place the camera tries, in turn, when its way there is blocked, m.
constexpr float kLifts[] = {0.7f, 1.4f, 2.1f};
/// Fraction of the gap to the wanted tilt closed per second (about 0.3 s to settle).
constexpr float kTiltRate = 8.0f;
/// How far beyond the target a character may stand and still be looked for over his head, m.
constexpr float kFrontReach = 3.0f;

bool readFloat(const FieldValue& x, float& out) {
  if (const auto* d = x.as<double>()) return out = static_cast<float>(*d), true;
  if (const auto* i = x.as<std::int64_t>()) return out = static_cast<float>(*i), true;
  const auto* s = x.as<std::string>();
  if (!s || s->empty()) return false;
  const char* end = s->data() + s->size();
  auto [ptr, ec] = numberFromChars(s->data(), end, out);
  return ec == std::errc{} && ptr == end;
}

std::string text(float v) {
  char buf[32];
  auto [ptr, ec] = numberToChars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, ptr);
}

}  // namespace

void FieldCodec<FollowCameraState>::describe(FieldInfo& f) {
  f.kind = FieldKind::List;
  auto element = std::make_shared<FieldInfo>();
  FieldCodec<std::string>::describe(*element);
  f.element = element;
}

FieldValue FieldCodec<FollowCameraState>::encode(const FollowCameraState& s) {
  return FieldValue{FieldList{FieldValue{s.name}, FieldValue{text(s.height)},
                              FieldValue{text(s.distance)}, FieldValue{text(s.right)},
                              FieldValue{text(s.fieldOfView)}, FieldValue{text(s.pitch)}}};
}

bool FieldCodec<FollowCameraState>::decode(const FieldValue& x, FollowCameraState& out) {
  const FieldList* list = x.as<FieldList>();
  if (!list || list->size() < 1 || list->size() > 6) return false;
  const auto* name = (*list)[0].as<std::string>();
  if (!name || name->empty()) return false;
  FollowCameraState s;
  s.name = *name;
  float* values[] = {&s.height, &s.distance, &s.right, &s.fieldOfView, &s.pitch};
  for (size_t i = 1; i < list->size(); ++i)
    if (!readFloat((*list)[i], *values[i - 1])) return false;
  out = std::move(s);
  return true;
}

SF_DEFINE_COMPONENT(FollowCamera)

void FollowCamera::describe(TypeBuilder<FollowCamera>& t) {
  t.summary(
      "The kit's follow camera: orbits its target at the offsets of its named state, on either "
      "shoulder.");
  t.field("mainTarget", &FollowCamera::mainTarget);
  t.field("states", &FollowCamera::states);
  t.field("smoothBetweenState", &FollowCamera::smoothBetweenState);
  t.field("xSensitivity", &FollowCamera::xSensitivity);
  t.field("ySensitivity", &FollowCamera::ySensitivity);
  t.field("yMinLimit", &FollowCamera::yMinLimit);
  t.field("yMaxLimit", &FollowCamera::yMaxLimit);
  t.field("recoilRecovery", &FollowCamera::recoilRecovery);
  t.field("frontTilt", &FollowCamera::frontTilt);
  t.field("clipRadius", &FollowCamera::clipRadius);
  t.field("clipRecovery", &FollowCamera::clipRecovery);
  t.op("Init", &FollowCamera::Init);
  t.state("currentStateName", &FollowCamera::currentStateName);
  t.state("customLookAtPoint", &FollowCamera::customLookAtPoint);
  t.state("switchRight", &FollowCamera::switchRight);
  t.state("lockTarget", &FollowCamera::lockTarget);
  t.state("mouseX", &FollowCamera::mouseX);
  t.state("mouseY", &FollowCamera::mouseY);
  t.state("recoilX", &FollowCamera::recoilX);
  t.state("recoilY", &FollowCamera::recoilY);
  t.state("clipDistance", &FollowCamera::clipDistance);
  t.state("currentTilt", &FollowCamera::currentTilt);
  t.state("currentLift", &FollowCamera::currentLift);
}

const FollowCameraState* FollowCamera::findState(std::string_view name) const {
  for (const FollowCameraState& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

void FollowCamera::onStart() {
  if (mainTarget.get()) Init();
}

void FollowCamera::SetMainTarget(SceneObject* target) { mainTarget = target; }

void FollowCamera::Init() {
  mouseX = mainTarget->eulerAngles().y;
  mouseY = 0.0f;
  target_ = findState(currentStateName);
  place(1.0f, true);
}

void FollowCamera::ChangeState(std::string_view name, bool smooth) {
  if (currentStateName == name && customLookAtPoint.empty()) return;
  currentStateName = name;
  customLookAtPoint.clear();
  target_ = findState(name);
  smooth_ = smooth;
  if (!smooth) place(1.0f, true);
}

void FollowCamera::ChangeState(std::string_view name, std::string_view lookAtPoint, bool smooth) {
  if (currentStateName == name && customLookAtPoint == lookAtPoint) return;
  currentStateName = name;
  customLookAtPoint = lookAtPoint;
  target_ = findState(name);
  smooth_ = smooth;
  if (!smooth) place(1.0f, true);
}

void FollowCamera::RotateCamera(float x, float y) {
  mouseX += x * xSensitivity;
  // The tilt is clamped but the turn is not: from 79, an input of -1 at sensitivity 3 gives 82,
  // held to 80. Recoil is stored apart, so it escapes the limit and the view returns to the aimed
  // angle as it fades.
  mouseY = std::clamp(mouseY - y * ySensitivity, yMinLimit, yMaxLimit);
}

void FollowCamera::ApplyRecoil(float horizontal, float vertical) {
  recoilX += horizontal;
  recoilY += vertical;
}

void FollowCamera::onAfterUpdate() {
  SceneObject* target = mainTarget.get();
  if (!target) return;
  const float keep = std::exp(-recoilRecovery * static_cast<float>(runtime().deltaTime()));
  recoilX *= keep;
  recoilY *= keep;
  place(smooth_ ? static_cast<float>(runtime().deltaTime()) * smoothBetweenState : 1.0f, false);
}

float FollowCamera::hiddenBehind(SceneObject& target, const Vec3& pivot, float pitch) {
  // Where the camera stands without the extra tilt, seen on the ground plane.
  const Quat rotation = math::euler({pitch - recoilY, mouseX + recoilX, 0.0f});
  const Vec3 eye = pivot + rotation * Vec3{currentRight * switchRight, 0.0f, -currentDistance};
  const Vec3 toTarget{target.position().x - eye.x, 0.0f, target.position().z - eye.z};
  const float targetDistance = glm::length(toTarget);
  if (targetDistance < 1e-3f) return 0.0f;
  float targetRadius = 0.3f;
  if (auto* own = target.getComponent<CapsuleCollider>()) targetRadius = own->radius();
  Physics::overlapSphere(scene(), target.position(), kFrontReach, near_);
  float hidden = 0.0f;
  for (Collider* c : near_) {
    auto* capsule = dynamic_cast<CapsuleCollider*>(c);
    if (!capsule) continue;
    const SceneObject* o = &c->sceneObject();
    bool own = false;
    for (const SceneObject* p = o; p && !own; p = p->parent()) own = p == &target;
    if (own) continue;
    const Vec3 to{o->position().x - eye.x, 0.0f, o->position().z - eye.z};
    const float distance = glm::length(to);
    if (distance <= targetDistance || distance - targetDistance > kFrontReach) continue;
    // The share of its width that the target's body hides, side by side as seen from here.
    const float apart =
        std::acos(std::clamp(glm::dot(to / distance, toTarget / targetDistance), -1.0f, 1.0f));
    const float its = capsule->radius() / distance, mine = targetRadius / targetDistance;
    const float covered = std::clamp((its + mine - apart) / (2.0f * its), 0.0f, 1.0f);
    hidden = std::max(hidden, covered);
  }
  return hidden * hidden * (3.0f - 2.0f * hidden);
}

FollowCamera* FollowCamera::inUse(Scene& scene) {
  Camera* main = Camera::main(scene);
  if (!main) return nullptr;
  FollowCamera* follow = main->getComponent<FollowCamera>();
  if (!follow || !follow->enabled() || !follow->mainTarget.get()) return nullptr;
  return follow;
}

void FollowCamera::place(float t, bool snap) {
  SceneObject* target = mainTarget.get();
  if (!target) return;
  if (target_) {
    currentHeight = math::lerp(currentHeight, target_->height, t);
    currentDistance = math::lerp(currentDistance, target_->distance, t);
    currentRight = math::lerp(currentRight, target_->right, t);
    // A level state (the aim's) is level at once: the view's line is where shots go.
    currentPitch = target_->pitch == 0.0f ? 0.0f : math::lerp(currentPitch, target_->pitch, t);
    if (Camera* cam = getComponent<Camera>())
      cam->fieldOfView = math::lerp(cam->fieldOfView, target_->fieldOfView, t);
  }
  const Vec3 pivot = target->position() + Vec3{0.0f, currentHeight, 0.0f};
  if (SceneObject* lock = lockTarget.get()) {
    const Vec3 toLock = lock->position() - pivot;
    mouseX = math::toEuler(math::lookRotation(math::normalized(toLock))).y;
  }
  // In a state that looks down on the target, a character just beyond him that his own
  // body hides from this shoulder tilts the view further down, so the other shows over his
  // head; the tilt comes and goes smoothly.
  const float tilt = frontTilt > 0.0f && target_ && target_->pitch > 0.0f
                         ? frontTilt * hiddenBehind(*target, pivot, mouseY + currentPitch)
                         : 0.0f;
  if (snap || (tilt == 0.0f && currentPitch == 0.0f)) {
    currentTilt = tilt;
  } else {
    const float ease = 1.0f - std::exp(-kTiltRate * static_cast<float>(runtime().deltaTime()));
    currentTilt += (tilt - currentTilt) * ease;
  }
  const Quat rotation =
      math::euler({mouseY + currentPitch + currentTilt - recoilY, mouseX + recoilX, 0.0f});
  const Vec3 level = rotation * Vec3{currentRight * switchRight, 0.0f, -currentDistance};
  const LayerMask mask{~LayerMask::of(target->layer()).bits};
  // How far the way from the pivot is clear, for a camera wanted at `pivot + to`.
  auto clearTo = [&](const Vec3& to) {
    const float length = glm::length(to);
    if (length <= 1e-4f) return length;
    if (auto hit = Physics::sphereCast(scene(), pivot, clipRadius, to, length, mask))
      return std::max(hit->distance, 0.0f);
    return length;
  };
  // Something close behind the target (a man who follows him) would pull the camera into
  // his head: it rises over it instead, if the way up there is clear.
  float lift = 0.0f;
  if (clearTo(level) < glm::length(level) * kBlocked)
    for (float up : kLifts)
      if (const Vec3 to = level + Vec3{0.0f, up, 0.0f}; clearTo(to) >= glm::length(to) * kBlocked) {
        lift = up;
        break;
      }
  if (snap || lift > currentLift) {
    currentLift = lift;
  } else {
    const float ease = 1.0f - std::exp(-clipRecovery * static_cast<float>(runtime().deltaTime()));
    currentLift += (lift - currentLift) * ease;
    if (currentLift < 0.01f) currentLift = 0.0f;
  }
  const Vec3 offset = currentLift > 0.0f ? level + Vec3{0.0f, currentLift, 0.0f} : level;
  const float wanted = glm::length(offset);
  const float allowed = clearTo(offset);
  if (snap || !pulledIn_ || allowed <= clipDistance) {
    clipDistance = allowed;  // a wall in the way: in at once
  } else {
    const float dt = static_cast<float>(runtime().deltaTime());
    const float ease = 1.0f - std::exp(-clipRecovery * dt);
    clipDistance += (allowed - clipDistance) * ease;
    if (allowed - clipDistance < 0.01f) clipDistance = allowed;
  }
  pulledIn_ = clipDistance < wanted;
  if (pulledIn_)
    sceneObject().setPosition(pivot + offset * (clipDistance / wanted));
  else
    sceneObject().setPosition(pivot + offset);
  sceneObject().setRotation(rotation);
}

}  // namespace sf
