#include "platform/render/Figure.h"

#include <algorithm>
#include <cmath>

namespace sf {

namespace {

// Proportions as fractions of the figure's height (about seven and a half heads).
constexpr float kAnkleY = 0.045f;
constexpr float kThigh = 0.245f, kShin = 0.245f;
constexpr float kHipHalfWidth = 0.06f;
constexpr float kTorsoLength = 0.27f;  // pelvis top to the shoulder line
constexpr float kShoulderHalfWidth = 0.115f;
constexpr float kUpperArm = 0.17f, kForearm = 0.15f;
constexpr float kHeadDiameter = 0.135f;
constexpr float kNeck = 0.05f;

constexpr float kBlendIn = 0.08f;  // s over which an action's pose comes in
constexpr float kFallSeconds = 0.6f;
constexpr float kHitLeanSeconds = 0.25f;

const Vec4 kSkin{0.86f, 0.68f, 0.54f, 1.0f};
const Vec4 kShoes{0.10f, 0.09f, 0.08f, 1.0f};

float rad(float degrees) { return glm::radians(degrees); }

float smooth(float t) {
  t = math::clamp01(t);
  return t * t * (3.0f - 2.0f * t);
}

/// A limb hanging from a joint, swung forward by `pitch` and out to its side by `spread`
/// (radians); `side` is -1 on the left, +1 on the right.
Vec3 limbDirection(float pitch, float spread, float side) {
  return Vec3{side * std::sin(spread), -std::cos(pitch) * std::cos(spread),
              std::sin(pitch) * std::cos(spread)};
}

bool contains(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    bool match = true;
    for (size_t k = 0; k < word.size() && match; ++k) {
      char c = text[i + k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      match = c == word[k];
    }
    if (match) return true;
  }
  return false;
}

// An arm's angles: shoulder pitch (forward), spread (out to the side), elbow bend.
struct Arm {
  float pitch = 0.0f, spread = 0.1f, elbow = 0.2f;
};
// A leg's angles: hip pitch (forward) and knee bend (the shin folds back).
struct Leg {
  float pitch = 0.0f, knee = 0.05f;
};

Arm mix(const Arm& a, const Arm& b, float t) {
  return {math::lerp(a.pitch, b.pitch, t), math::lerp(a.spread, b.spread, t),
          math::lerp(a.elbow, b.elbow, t)};
}
Leg mix(const Leg& a, const Leg& b, float t) {
  return {math::lerp(a.pitch, b.pitch, t), math::lerp(a.knee, b.knee, t)};
}

}  // namespace

FigureAction actionOfState(std::string_view state) {
  struct Word {
    std::string_view word;
    FigureAction action;
  };
  // Death first: "Running@Zombie Death" is a death, not a run.
  static constexpr Word kWords[] = {
      {"death", FigureAction::Death},   {"dead", FigureAction::Death},
      {"kick", FigureAction::Kick},     {"punch", FigureAction::Punch},
      {"fight", FigureAction::Punch},   {"hit", FigureAction::Hit},
      {"reaction", FigureAction::Hit},  {"recoil", FigureAction::Hit},
      {"shoot", FigureAction::Aim},     {"gunplay", FigureAction::Aim},
      {"pick", FigureAction::Crouch},   {"roll", FigureAction::Crouch},
      {"crouch", FigureAction::Crouch}, {"talk", FigureAction::Talk},
  };
  for (const Word& w : kWords)
    if (contains(state, w.word)) return w.action;
  return FigureAction::None;
}

float strideAt(float speed) { return math::lerp(1.4f, 2.0f, (speed - 2.0f) / 3.0f); }

void poseFigure(const FigureMotion& m, float height, FigurePose& pose) {
  const float run = math::clamp01((m.speed - 2.0f) / 3.0f);
  const float swing = math::clamp01(m.speed / 1.6f) * rad(30.0f) + run * rad(15.0f);
  const float s = std::sin(m.phase), c = std::cos(m.phase);

  // Locomotion: legs opposite each other, each knee folding while its leg swings forward;
  // arms opposite the legs at half the swing; idling sways a little.
  Leg leg[2];
  leg[FigurePose::kLeft] = {swing * s, rad(5.0f) + swing * 1.2f * std::max(0.0f, c)};
  leg[FigurePose::kRight] = {-swing * s, rad(5.0f) + swing * 1.2f * std::max(0.0f, -c)};
  const float sway = rad(3.0f) * std::sin(m.time * 1.7f) * (1.0f - math::clamp01(m.speed));
  Arm arm[2];
  arm[FigurePose::kLeft] = {-swing * 0.5f * s + sway, rad(8.0f), rad(15.0f) + run * rad(55.0f)};
  arm[FigurePose::kRight] = {swing * 0.5f * s - sway, rad(8.0f), rad(15.0f) + run * rad(55.0f)};
  float lean = run * rad(8.0f);

  const float w = m.action == FigureAction::None ? 0.0f : smooth(m.actionTime / kBlendIn);
  const float t = m.actionTime;
  switch (m.action) {
    case FigureAction::None:
    case FigureAction::Death:
      break;
    case FigureAction::Punch: {
      // Jabs every 0.35 s, right and left in turn, each reaching out in about 0.15 s; the
      // other fist stays up as a guard.
      constexpr float kJab = 0.35f;
      int n = static_cast<int>(t / kJab);
      float k =
          std::sin(glm::pi<float>() * math::clamp01((t - static_cast<float>(n) * kJab) / kJab));
      int punching = n % 2 == 0 ? FigurePose::kRight : FigurePose::kLeft;
      Arm guard{rad(55.0f), rad(5.0f), rad(110.0f)};
      Arm reach{rad(88.0f), rad(-4.0f), rad(5.0f)};
      for (int i = 0; i < 2; ++i)
        arm[i] = mix(arm[i], i == punching ? mix(guard, reach, k) : guard, w);
      leg[FigurePose::kLeft] = mix(leg[FigurePose::kLeft], Leg{rad(12.0f), rad(12.0f)}, w);
      leg[FigurePose::kRight] = mix(leg[FigurePose::kRight], Leg{rad(-10.0f), rad(8.0f)}, w);
      lean = math::lerp(lean, rad(8.0f), w);
      break;
    }
    case FigureAction::Kick: {
      // The right leg lifts forward and out over about 0.6 s, the body leaning back.
      float k = std::sin(glm::pi<float>() * math::clamp01(t / 0.6f));
      leg[FigurePose::kRight] =
          mix(leg[FigurePose::kRight], Leg{rad(85.0f) * k, rad(60.0f) * (1.0f - k) + rad(8.0f)}, w);
      leg[FigurePose::kLeft] = mix(leg[FigurePose::kLeft], Leg{rad(-5.0f), rad(10.0f)}, w);
      for (int i = 0; i < 2; ++i) arm[i] = mix(arm[i], Arm{rad(30.0f), rad(35.0f), rad(60.0f)}, w);
      lean = math::lerp(lean, rad(-15.0f) * k, w);
      break;
    }
    case FigureAction::Hit:
      break;  // the lean below, as for any drop in health
    case FigureAction::Aim:
      // Both arms forward at shoulder height, the left reaching in to the grip.
      arm[FigurePose::kRight] =
          mix(arm[FigurePose::kRight], Arm{rad(88.0f), rad(-3.0f), rad(4.0f)}, w);
      arm[FigurePose::kLeft] =
          mix(arm[FigurePose::kLeft], Arm{rad(80.0f), rad(-28.0f), rad(22.0f)}, w);
      break;
    case FigureAction::Crouch:
      for (int i = 0; i < 2; ++i) {
        leg[i] = mix(leg[i], Leg{rad(75.0f), rad(120.0f)}, w);
        arm[i] = mix(arm[i], Arm{rad(35.0f), rad(12.0f), rad(40.0f)}, w);
      }
      lean = math::lerp(lean, rad(28.0f), w);
      break;
    case FigureAction::Talk:
      arm[FigurePose::kRight] =
          mix(arm[FigurePose::kRight],
              Arm{rad(25.0f), rad(15.0f), rad(70.0f) + rad(20.0f) * std::sin(t * 5.0f)}, w);
      break;
  }
  // A hit leans the body away for a quarter of a second, the arms lifting.
  if (m.sinceHurt < kHitLeanSeconds || m.action == FigureAction::Hit) {
    float k = m.action == FigureAction::Hit ? std::sin(glm::pi<float>() * math::clamp01(t / 0.3f))
                                            : 1.0f - m.sinceHurt / kHitLeanSeconds;
    lean = math::lerp(lean, rad(-20.0f), k);
    for (int i = 0; i < 2; ++i) arm[i] = mix(arm[i], Arm{rad(25.0f), rad(30.0f), rad(50.0f)}, k);
  }
  // Dead: limbs slack and straight, the body falling back and staying down.
  float fall = 0.0f;
  if (m.sinceDeath >= 0.0f || m.action == FigureAction::Death) {
    float since = m.sinceDeath >= 0.0f ? m.sinceDeath : m.actionTime;
    fall = smooth(since / kFallSeconds);
    for (int i = 0; i < 2; ++i) {
      leg[i] = mix(leg[i], Leg{rad(4.0f), rad(3.0f)}, fall);
      arm[i] = mix(arm[i], Arm{rad(10.0f), rad(60.0f), rad(10.0f)}, fall);
    }
    lean = math::lerp(lean, 0.0f, fall);
  }

  // Joints at unit height: the pelvis rests on the lower foot, so bent knees lower it and the
  // walk bobs twice a cycle.
  float reach = 0.0f;
  for (const Leg& l : leg)
    reach = std::max(reach, kThigh * std::cos(l.pitch) + kShin * std::cos(l.pitch - l.knee));
  const float hipY = reach + kAnkleY;
  pose.height = height;
  pose.pelvis = Vec3{0.0f, hipY + 0.02f, 0.0f} * height;
  for (int i = 0; i < 2; ++i) {
    float side = i == FigurePose::kRight ? 1.0f : -1.0f;
    Vec3 hip{side * kHipHalfWidth, hipY, 0.0f};
    Vec3 knee = hip + kThigh * limbDirection(leg[i].pitch, 0.02f, side);
    Vec3 ankle = knee + kShin * limbDirection(leg[i].pitch - leg[i].knee, 0.02f, side);
    pose.hip[i] = hip * height;
    pose.knee[i] = knee * height;
    pose.ankle[i] = ankle * height;
    // The foot points along the shin's swing, flat when standing.
    Vec3 footDir =
        math::normalized(Vec3{0.0f, -0.35f * std::sin(leg[i].pitch - leg[i].knee), 1.0f});
    pose.toe[i] = (ankle + footDir * 0.11f - Vec3{0.0f, 0.02f, 0.0f}) * height;
  }
  // The upper body turns about the pelvis by the lean.
  pose.torso = math::angleAxis(glm::degrees(lean), math::kRight);
  const Vec3 base = pose.pelvis;
  auto upper = [&](Vec3 unit) { return base + pose.torso * (unit * height - base); };
  const float top = hipY + 0.02f + kTorsoLength;
  pose.chest = upper(Vec3{0.0f, top - kTorsoLength * 0.45f, 0.0f});
  pose.head = upper(Vec3{0.0f, top + kNeck + kHeadDiameter * 0.5f, 0.01f});
  for (int i = 0; i < 2; ++i) {
    float side = i == FigurePose::kRight ? 1.0f : -1.0f;
    Vec3 shoulder{side * kShoulderHalfWidth, top - 0.015f, 0.0f};
    Vec3 elbow = shoulder + kUpperArm * limbDirection(arm[i].pitch, arm[i].spread, side);
    Vec3 hand =
        elbow + kForearm * limbDirection(arm[i].pitch + arm[i].elbow, arm[i].spread * 0.6f, side);
    pose.shoulder[i] = upper(shoulder);
    pose.elbow[i] = upper(elbow);
    pose.hand[i] = upper(hand);
  }
  // The fall: backwards about the feet, lifted by the body's depth so it lies on the ground.
  pose.body = math::angleAxis(-90.0f * fall, math::kRight);
}

namespace {

Vec4 flashed(const Vec4& c, float flash) { return Vec4{glm::mix(Vec3{c}, Vec3{1.0f}, flash), c.a}; }

struct Placer {
  Vec3 position;
  Quat rotation;
  Quat body;
  float lift;
  const SceneObject* object;
  std::vector<DrawItem>& items;

  Vec3 world(const Vec3& local) const {
    return position + rotation * (body * local + Vec3{0.0f, lift, 0.0f});
  }
  void limb(const Vec3& a, const Vec3& b, float diameter, const Vec4& color) {
    Vec3 wa = world(a), wb = world(b);
    Vec3 d = wb - wa;
    float length = glm::length(d);
    DrawItem item;
    item.shape = DrawShape::Capsule;
    item.object = object;
    item.color = color;
    item.position = (wa + wb) * 0.5f;
    item.rotation = length > 1e-5f ? math::fromToRotation(math::kUp, d / length) : rotation * body;
    item.size = Vec3{diameter, length + diameter, diameter};
    items.push_back(item);
  }
  void part(DrawShape shape, const Vec3& at, const Quat& turn, const Vec3& size,
            const Vec4& color) {
    DrawItem item;
    item.shape = shape;
    item.object = object;
    item.color = color;
    item.position = world(at);
    item.rotation = rotation * body * turn;
    item.size = size;
    items.push_back(item);
  }
};

}  // namespace

int figureItemCount(const FigureLook& look) {
  return 15 + (look.headwear == Headwear::None ? 0 : 2);
}

void addFigure(const FigurePose& p, const FigureLook& look, const Vec3& position,
               const Quat& rotation, const SceneObject* object, std::vector<DrawItem>& items) {
  const float h = p.height;
  const float b = look.build;
  const float fallen = 1.0f - std::abs(math::up(p.body).y);
  Placer put{position, rotation, p.body, fallen * 0.07f * h * b, object, items};
  const Vec4 coat = flashed(look.coat, look.flash);
  const Vec4 legs = flashed(Vec4{Vec3{look.coat} * 0.45f + Vec3{0.04f}, 1.0f}, look.flash);
  const Vec4 skin = flashed(kSkin, look.flash);
  const Vec4 shoes = flashed(kShoes, look.flash);
  const Vec4 accent = flashed(look.accent, look.flash);

  // Legs and feet.
  for (int i = 0; i < 2; ++i) {
    put.limb(p.hip[i], p.knee[i], 0.085f * h * b, legs);
    put.limb(p.knee[i], p.ankle[i], 0.07f * h * b, legs);
    Vec3 foot = (p.ankle[i] + p.toe[i]) * 0.5f;
    Vec3 along = p.toe[i] - p.ankle[i];
    Quat turn = math::fromToRotation(math::kForward, math::normalized(along));
    put.part(DrawShape::Box, foot, turn,
             Vec3{0.065f * h, 0.05f * h, glm::length(along) + 0.03f * h}, shoes);
  }
  // Pelvis and torso: the coat from the hips to the shoulders.
  put.part(DrawShape::Box, p.pelvis, math::kIdentity, Vec3{0.21f * h * b, 0.10f * h, 0.12f * h * b},
           legs);
  Vec3 shoulderMid = (p.shoulder[0] + p.shoulder[1]) * 0.5f;
  Vec3 torsoMid = (p.pelvis + shoulderMid) * 0.5f + p.torso * Vec3{0.0f, 0.02f * h, 0.0f};
  float torsoLength = glm::length(shoulderMid - p.pelvis) + 0.03f * h;
  put.part(DrawShape::Box, torsoMid, p.torso, Vec3{0.25f * h * b, torsoLength, 0.14f * h * b},
           coat);
  // Arms in the coat's sleeves, bare hands.
  for (int i = 0; i < 2; ++i) {
    put.limb(p.shoulder[i], p.elbow[i], 0.07f * h * b, coat);
    put.limb(p.elbow[i], p.hand[i], 0.058f * h * b, coat);
    put.part(DrawShape::Sphere, p.hand[i], math::kIdentity, Vec3{0.07f * h}, skin);
  }
  // Head, and what it wears.
  put.part(DrawShape::Sphere, p.head, p.torso,
           Vec3{kHeadDiameter * h * 0.92f, kHeadDiameter * h, kHeadDiameter * h}, skin);
  if (look.headwear == Headwear::Cap) {
    Vec3 crown = p.head + p.torso * Vec3{0.0f, kHeadDiameter * h * 0.38f, 0.0f};
    put.part(DrawShape::Cylinder, crown, p.torso,
             Vec3{kHeadDiameter * h * 1.02f, 0.045f * h, kHeadDiameter * h * 1.02f}, accent);
    put.part(DrawShape::Box, crown + p.torso * Vec3{0.0f, -0.015f * h, kHeadDiameter * h * 0.55f},
             p.torso, Vec3{kHeadDiameter * h * 0.8f, 0.012f * h, kHeadDiameter * h * 0.5f}, accent);
  } else if (look.headwear == Headwear::Hat) {
    Vec3 crown = p.head + p.torso * Vec3{0.0f, kHeadDiameter * h * 0.5f, 0.0f};
    put.part(DrawShape::Cylinder, crown + p.torso * Vec3{0.0f, 0.035f * h, 0.0f}, p.torso,
             Vec3{kHeadDiameter * h * 0.95f, 0.08f * h, kHeadDiameter * h * 0.95f}, accent);
    put.part(DrawShape::Cylinder, crown, p.torso,
             Vec3{kHeadDiameter * h * 1.7f, 0.012f * h, kHeadDiameter * h * 1.7f}, accent);
  }
}

}  // namespace sf
