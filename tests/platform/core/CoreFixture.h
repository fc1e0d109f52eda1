#pragma once
// A runtime with scenes built in code, for core tests.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"

namespace sf::test {

struct CoreFixture {
  Runtime rt;

  /// Adds a scene whose objects `build` makes.
  void addScene(const std::string& name, std::function<void(Scene&)> build) {
    rt.catalogue().add(name, [name, build](Runtime& r, Diagnostics&) {
      auto s = std::make_unique<Scene>(r, name);
      build(*s);
      return s;
    });
  }
  Scene& start(const std::string& name) {
    rt.startScene(name);
    return *rt.scene();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.runFrame();
  }
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& e : const_cast<Runtime&>(rt).log().entries())
      if (e.level == LogLevel::Error) out.push_back(e.text);
    return out;
  }
};

}  // namespace sf::test
