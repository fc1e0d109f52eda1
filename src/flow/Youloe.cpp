/*
 * Polls the number of remaining targets and shows the won panel when none is left and the hold is
 * released.
 */
#include "flow/Youloe.h"

#include "platform/core/Scene.h"
#include "platform/core/SingletonField.h"

namespace sf {

SF_DEFINE_COMPONENT(Youloe)

void Youloe::describe(TypeBuilder<Youloe>& t) {
  t.summary(
      "Shows the won panel when no \"Destroy1\" target is left and a dialogue has released it.");
  t.field("youwonpanel", &Youloe::youwonpanel);
  t.state("enemy", &Youloe::enemy);
  t.state("lose", &Youloe::lose);
  t.classWide("_instance", &Youloe::_instance);
}

// Other components reach `lose` through this reference, so it must be claimed before they use it.
void Youloe::onStart() { _instance.claim(this); }

void Youloe::onUpdate() {
  enemy = scene().countActiveWithTag("Destroy1");
  if (enemy == 0 && !lose) {
    youwonpanel->setActive(true);
    log("Youwon");
  }
}

}  // namespace sf
