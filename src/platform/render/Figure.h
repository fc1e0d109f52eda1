#pragma once
// A character drawn as a posed figure: head, torso, pelvis, upper and lower arms and legs,
// hands and feet, built from capsules, spheres and boxes. `poseFigure` turns what the
// character does (its speed and walk phase, its action, how long ago it was hurt or died)
// into joint positions in the character's own frame; `addFigure` puts those limbs into a draw
// list in the character's colours.
//
// The pose follows the genre's conventions: a walk cycle whose phase advances with the
// distance covered (so feet do not slide), legs swinging about 30 degrees at a walk and 45 at
// a run with the arms opposite at half that and the pelvis bobbing twice a cycle; actions
// blended in over a few hundredths of a second; a hit leans the body away for a quarter of a
// second; a death falls over in 0.6 s and stays down.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/render/DrawList.h"

namespace sf {

enum class FigureAction : std::uint8_t { None, Punch, Kick, Hit, Aim, Crouch, Talk, Death };

/// The action an animator state shows, from its name ("Quad Punch", "Kicking", "Rib Hit",
/// "Rifle_Shoot", "Death" ...); None for locomotion and idling.
FigureAction actionOfState(std::string_view state);

/// What a figure does this frame.
struct FigureMotion {
  float speed = 0.0f;  ///< over the ground, m/s
  float phase = 0.0f;  ///< walk cycle, radians
  FigureAction action = FigureAction::None;
  float actionTime = 0.0f;   ///< seconds since the action began
  float sinceHurt = 1e3f;    ///< seconds since the health last dropped
  float sinceDeath = -1.0f;  ///< seconds since the death; below 0 alive
  float time = 0.0f;         ///< the game clock, for idle sway
};

/// Joints in the figure's own frame (x right, y up, z forward), in metres for its height.
struct FigurePose {
  enum Side { kLeft = 0, kRight = 1 };
  Vec3 pelvis{0.0f}, chest{0.0f}, head{0.0f};
  Vec3 shoulder[2]{}, elbow[2]{}, hand[2]{};
  Vec3 hip[2]{}, knee[2]{}, ankle[2]{}, toe[2]{};
  /// The upper body's lean (forward positive) as a rotation about the pelvis.
  Quat torso = math::kIdentity;
  /// The whole body's turn about the feet (a fall), applied after the joints.
  Quat body = math::kIdentity;
  float height = 1.8f;
};

/// Walk-cycle stride, metres per cycle, at a speed: 1.4 at a walk to 2 at a run.
float strideAt(float speed);

void poseFigure(const FigureMotion& motion, float height, FigurePose& pose);

enum class Headwear : std::uint8_t { None, Cap, Hat };

struct FigureLook {
  Vec4 coat{0.5f, 0.5f, 0.5f, 1.0f};
  Headwear headwear = Headwear::None;
  Vec4 accent{0.1f, 0.1f, 0.1f, 1.0f};
  /// Thickness of torso and limbs relative to a figure of ordinary build.
  float build = 1.0f;
  /// 0 to 1: how far every part is turned white (the hurt flash).
  float flash = 0.0f;
};

/// Adds the figure's parts, placed by `position` and `rotation` (the character's object),
/// each item naming `object`.
void addFigure(const FigurePose& pose, const FigureLook& look, const Vec3& position,
               const Quat& rotation, const SceneObject* object, std::vector<DrawItem>& items);

/// Number of items `addFigure` adds for a look.
int figureItemCount(const FigureLook& look);

}  // namespace sf
