#pragma once
// Draws its object's mesh. Headless it only holds its enabled flag (shown or not).

#include "platform/core/TypeBuilder.h"

namespace sf {

class MeshRenderer : public Behaviour {
  SF_COMPONENT(MeshRenderer, Behaviour)
 public:
  static void describe(TypeBuilder<MeshRenderer>& t);
};

}  // namespace sf
