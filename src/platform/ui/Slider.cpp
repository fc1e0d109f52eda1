/*
 * Keeps a number inside a range; setRange() and onWake() both clamp through setValue().
 */
#include "platform/ui/Slider.h"

#include <algorithm>

namespace sf {

SF_DEFINE_COMPONENT(Slider)

void Slider::describe(TypeBuilder<Slider>& t) {
  t.summary("a slider: a value within [min, max]");
  t.field("value", &Slider::value_);
  t.field("min", &Slider::min_);
  t.field("max", &Slider::max_);
}

// The outer max lets min win when the range is inverted: min 5, max 2 gives 5.
void Slider::setValue(float value) { value_ = std::max(min_, std::min(value, max_)); }

void Slider::setRange(float min, float max) {
  min_ = min;
  max_ = max;
  setValue(value_);
}

float Slider::normalizedValue() const {
  return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

}  // namespace sf
