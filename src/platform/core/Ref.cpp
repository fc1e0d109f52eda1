/*
 * Raises MissingReference with the stored label; a non-null id means the target was destroyed.
 */
#include "platform/core/Ref.h"

namespace sf {

void RefBase::fail() const {
  std::string owner = label_ ? label_->owner : "";
  std::string field = label_ ? label_->field : "";
  throw MissingReference(std::move(owner), std::move(field), !id_.isNull());
}

}  // namespace sf
