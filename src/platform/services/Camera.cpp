#include "platform/services/Camera.h"

#include "platform/core/Scene.h"

namespace sf {

SF_DEFINE_COMPONENT(Camera)

void Camera::describe(TypeBuilder<Camera>& t) {
  t.summary("a camera; the main one is the first enabled on an active object tagged MainCamera");
  t.field("fieldOfView", &Camera::fieldOfView);
  t.field("far", &Camera::farClip);
}

Camera* Camera::main(Scene& scene) {
  // Kept between calls so that asking every frame does not allocate (one thread runs the game).
  static std::vector<SceneObject*> tagged;
  tagged.clear();
  scene.findAllWithTag("MainCamera", tagged);
  for (SceneObject* o : tagged)
    for (const auto& c : o->components())
      if (auto* camera = dynamic_cast<Camera*>(c.get()); camera && camera->enabled()) return camera;
  return nullptr;
}

}  // namespace sf
