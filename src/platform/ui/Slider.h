#pragma once
// A slider of the user interface: a value kept within [min, max]. setValue() clamps at once;
// an authored value outside the range is clamped when the slider wakes (after every field is
// read, so the order of `value`, `min` and `max` in scene data does not matter). A range whose
// min is above its max holds the value at min.

#include "platform/core/TypeBuilder.h"

namespace sf {

class Slider : public Behaviour {
  SF_COMPONENT(Slider, Behaviour)
 public:
  static void describe(TypeBuilder<Slider>& t);

  float value() const { return value_; }
  void setValue(float value);
  float min() const { return min_; }
  float max() const { return max_; }
  /// Sets the range and clamps the value into it.
  void setRange(float min, float max);
  /// The value's place in the range, 0..1 (0 for an empty range).
  float normalizedValue() const;

  void onWake() override { setValue(value_); }

 private:
  float value_ = 0.0f;
  float min_ = 0.0f;
  float max_ = 1.0f;
};

}  // namespace sf
