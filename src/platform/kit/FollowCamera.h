#pragma once
// The character kit's follow camera, on the main camera's object: it orbits its main target
// at the offsets of its current named state, on the right shoulder or mirrored to the left
// one, turned by the camera inputs and kicked by recoil.
//
// States are authored as `states: [[NAME, height, distance, right, fieldOfView, pitch], ...]`:
// the pivot `height` above the target's feet, the camera `distance` behind the pivot and
// `right` to the side (times the side factor), and `pitch` degrees by which the state tilts
// the view down on top of the orbit's own tilt, so that a camera over the shoulder sees the
// ground in front of the target (trailing numbers may be left out; the pitch defaults to 0). A
// change to a state moves the offsets there at once or, smoothly, by `smoothBetweenState` of the
// gap per second; a change to the state it is in does nothing. A custom state names its look-at
// point (a child of the target, by name); headless it only records it. A camera with a lock target
// keeps facing it.
//
// The camera never ends inside solid geometry: each frame a sphere of `clipRadius` is cast
// from the pivot (the target's head) to where the state wants the camera, against every
// solid collider except those on the target's own layer (triggers never count), and the
// camera stands where the sphere first touches. It is pulled in at once and eases back out
// by `clipRecovery` of the gap per second once the way is clear again.

#include <string>
#include <vector>

#include "platform/core/TypeBuilder.h"

namespace sf {

class Collider;

struct FollowCameraState {
  std::string name;
  float height = 1.6f;
  float distance = 2.5f;
  float right = 0.4f;
  float fieldOfView = 60.0f;
  float pitch = 0.0f;
  friend bool operator==(const FollowCameraState&, const FollowCameraState&) = default;
};

template <>
struct FieldCodec<FollowCameraState> {
  static void describe(FieldInfo& f);
  static FieldValue encode(const FollowCameraState& s);
  static bool decode(const FieldValue& x, FollowCameraState& out);
};

class FollowCamera : public Behaviour {
  SF_COMPONENT(FollowCamera, Behaviour)
 public:
  static void describe(TypeBuilder<FollowCamera>& t);

  // Authored.
  Ref<SceneObject> mainTarget;
  std::vector<FollowCameraState> states{{"Default", 1.6f, 2.5f, 0.4f, 60.0f}};
  /// Fraction of the gap to a new state's offsets closed per second in a smooth change.
  float smoothBetweenState = 6.0f;
  /// Degrees of turn per unit of camera input.
  float xSensitivity = 3.0f, ySensitivity = 3.0f;
  float yMinLimit = -40.0f, yMaxLimit = 80.0f;
  /// How fast a recoil kick wears off: the fraction of it left after one second is
  /// exp(-recoilRecovery).
  float recoilRecovery = 10.0f;
  /// Degrees the view tilts further down, in a state with a pitch, while the target's own
  /// body hides a character standing just beyond him: seen from higher up, the other shows
  /// over his head. 0 leaves the pitch alone.
  float frontTilt = 0.0f;
  /// Radius of the sphere the camera keeps clear of walls, m.
  float clipRadius = 0.2f;
  /// Fraction of the gap closed per second as the camera eases back out from a wall.
  float clipRecovery = 4.0f;

  // State.
  std::string currentStateName = "Default";
  /// The look-at point name of the custom state in use ("" otherwise).
  std::string customLookAtPoint;
  /// 1 on the normal shoulder, -1 mirrored.
  float switchRight = 1.0f;
  Ref<SceneObject> lockTarget;
  /// Orbit angles, degrees: turn about the vertical (yaw) and tilt (pitch).
  float mouseX = 0.0f, mouseY = 0.0f;
  float currentHeight = 1.6f, currentDistance = 2.5f, currentRight = 0.4f, currentPitch = 0.0f;
  /// The recoil kick still on the view, degrees (sideways, upward).
  float recoilX = 0.0f, recoilY = 0.0f;
  /// How far from the pivot the camera stands, m: the state's offset, or less where a wall
  /// is in the way.
  float clipDistance = 0.0f;
  /// How far the camera stands over its place to clear something close behind the target, m.
  float currentLift = 0.0f;
  /// The part of `frontTilt` in use, degrees.
  float currentTilt = 0.0f;

  void onStart() override;
  void onAfterUpdate() override;

  /// Makes `target` the main target.
  void SetMainTarget(SceneObject* target);
  /// Faces the camera the way its target faces and puts it at its state at once.
  void Init();
  /// Changes to the named state (a name not in `states` keeps the current offsets).
  void ChangeState(std::string_view name, bool smooth);
  /// Changes to a custom state looking at the target's point `lookAtPoint`.
  void ChangeState(std::string_view name, std::string_view lookAtPoint, bool smooth);
  /// Camera input: turns the orbit by `x` and `y` units.
  void RotateCamera(float x, float y);
  /// A shot's kick: `horizontal` degrees to the side and `vertical` up, wearing off again.
  void ApplyRecoil(float horizontal, float vertical);
  /// The side: 1 the normal shoulder, -1 mirrored.
  void SetSide(float factor) { switchRight = factor < 0.0f ? -1.0f : 1.0f; }
  const FollowCameraState* findState(std::string_view name) const;

  /// The follow camera whose view is on screen: on the scene's main camera, enabled, with a
  /// target. Null in a cut-scene that shows another camera.
  static FollowCamera* inUse(Scene& scene);

 private:
  /// Moves the offsets by `t` of the gap to the state's; `snap` puts the camera where it
  /// wants to be at once, with no easing out from a wall.
  void place(float t, bool snap);
  /// How much (0..1) the target's body hides the character it hides most within a few
  /// metres beyond him, seen from where the camera stands at `pitch`.
  float hiddenBehind(SceneObject& target, const Vec3& pivot, float pitch);
  std::vector<Collider*> near_;
  const FollowCameraState* target_ = nullptr;
  bool smooth_ = false;
  bool pulledIn_ = false;  // the camera stands closer than its state wants
};

}  // namespace sf
