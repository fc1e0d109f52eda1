/*
 * Shows a character's health on a slider, taking the range once at start and copying the current
 * health in every update.
 */
#include "platform/kit/HealthBar.h"

#include "platform/core/SceneObject.h"
#include "platform/kit/CharacterBase.h"
#include "platform/ui/Slider.h"

namespace sf {

SF_DEFINE_COMPONENT(HealthBar)

void HealthBar::describe(TypeBuilder<HealthBar>& t) {
  t.summary("A character's floating health bar: a slider that follows its health.");
  t.state("slider", &HealthBar::slider);
  t.state("character", &HealthBar::character);
}

void HealthBar::onStart() {
  slider = getComponent<Slider>();
  SceneObject* parent = sceneObject().parent();
  character = parent ? parent->getComponentInParent<CharacterBase>() : nullptr;
  slider->setRange(0.0f, character->maxHealth);
  slider->setValue(character->currentHealth);
}

void HealthBar::onUpdate() { slider->setValue(character->currentHealth); }

// Lowers only the slider, not the character's health. The next `onUpdate` overwrites the result
// with `currentHealth`, so a hit already taken off the health is not counted twice for long.
void HealthBar::Damage(float value) { slider->setValue(slider->value() - value); }

}  // namespace sf
