#include "platform/kit/FollowCamera.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/NumberText.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/services/Camera.h"

namespace sf {

namespace {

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
                              FieldValue{text(s.fieldOfView)}}};
}

bool FieldCodec<FollowCameraState>::decode(const FieldValue& x, FollowCameraState& out) {
  const FieldList* list = x.as<FieldList>();
  if (!list || list->size() < 1 || list->size() > 5) return false;
  const auto* name = (*list)[0].as<std::string>();
  if (!name || name->empty()) return false;
  FollowCameraState s;
  s.name = *name;
  float* values[] = {&s.height, &s.distance, &s.right, &s.fieldOfView};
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
    if (Camera* cam = getComponent<Camera>())
      cam->fieldOfView = math::lerp(cam->fieldOfView, target_->fieldOfView, t);
  }
  const Vec3 pivot = target->position() + Vec3{0.0f, currentHeight, 0.0f};
  if (SceneObject* lock = lockTarget.get()) {
    const Vec3 toLock = lock->position() - pivot;
    mouseX = math::toEuler(math::lookRotation(math::normalized(toLock))).y;
  }
  const Quat rotation = math::euler({mouseY - recoilY, mouseX + recoilX, 0.0f});
  const Vec3 offset = rotation * Vec3{currentRight * switchRight, 0.0f, -currentDistance};
  const float wanted = glm::length(offset);
  float allowed = wanted;
  if (wanted > 1e-4f) {
    const LayerMask mask{~LayerMask::of(target->layer()).bits};
    if (auto hit = Physics::sphereCast(scene(), pivot, clipRadius, offset, wanted, mask))
      allowed = std::max(hit->distance, 0.0f);
  }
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
