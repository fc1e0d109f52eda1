/*
 * Moves a bullet by changing its object's position directly, one translation per frame, with its
 * removal scheduled once at start.
 */
#include "weapons/bulletMoveJs.h"

#include "platform/core/Scene.h"

namespace sf {

SF_DEFINE_COMPONENT(bulletMoveJs)

void bulletMoveJs::describe(TypeBuilder<bulletMoveJs>& t) {
  t.summary("A scripted bullet: flies forward, accelerating per frame, gone after its lifetime.");
  t.field("lifetime", &bulletMoveJs::lifetime);
  t.field("speedMax", &bulletMoveJs::speedMax);
  t.field("speed", &bulletMoveJs::speed);
  t.field("speedMulti", &bulletMoveJs::speedMulti);
}

void bulletMoveJs::onStart() { scene().destroy(sceneObject(), lifetime); }

void bulletMoveJs::onUpdate() {
  // Growth comes before the move, so with the defaults the first step is already 2000, and 10000
  // is reached on the ninth update.
  if (speed < speedMax) speed += speedMulti;
  sceneObject().translate(sceneObject().forward() * speed);
}

}  // namespace sf
