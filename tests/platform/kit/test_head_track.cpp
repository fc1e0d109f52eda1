// The head track's spine turn: by the offset about the character's own axes, once per pose
// whatever the frame rate, and not at all for a dead character.

#include <gtest/gtest.h>

#include "KitFixture.h"
#include "platform/kit/CharacterBase.h"
#include "platform/kit/HeadTrack.h"

namespace sf::test {
namespace {

TEST(HeadTrack, TurnsTheSpineByItsOffsetOncePerPose) {
  struct Case {
    const char* what;
    double fps;  // 120: most frames run no physics step; 30: two steps in some frames
    float health;
    bool turned;
  };
  const Case cases[] = {
      {"one pose per frame", 50, 100, true},
      {"frames without a pose", 120, 100, true},
      {"frames with two poses", 30, 100, true},
      {"a dead character", 50, 0, false},
  };
  const Vec2 offset{10, 30};
  const Quat bind = math::euler({0, 0, 5});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    KitFixture f(k.fps);
    f.addScene("s", [&](Scene& s) {
      SceneObject& body = placed(s, "Body", {0, 0, 0});
      body.setLocalRotation(math::euler({0, 90, 0}));
      SceneObject& spine = placed(s, "Spine", {0, 1.1f, 0}, &body);
      spine.setLocalRotation(bind);
      body.addComponent<CharacterBase>();
      auto& animator = body.addComponent<Animator>();
      animator.updateMode = AnimatorUpdateMode::Physics;
      animator.bones = {{"Spine", &spine}};
      body.addComponent<HeadTrack>().offsetSpine = offset;
    });
    f.start("s");
    f.frames(6);  // the first poses have been made at every frame rate
    f.at("Body").getComponent<CharacterBase>()->currentHealth = k.health;
    const Quat expected = k.turned ? math::euler({offset.x, offset.y, 0}) * bind : bind;
    for (int frame = 0; frame < 12; ++frame) {  // a dead character's next pose ends the turn
      f.frames(1);
      // Relative to the character: bent down by x about its right axis, turned right by y.
      const Quat relative = f.at("Body/Spine").localRotation();
      EXPECT_LT(math::angle(relative, expected), 0.01f) << "frame " << frame;
    }
  }
}

}  // namespace
}  // namespace sf::test
