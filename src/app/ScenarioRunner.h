#pragma once
// Plays a scenario on a game session: feeds its input, runs frames, checks its
// expectations and writes the trace. Steps that act happen between frames; input steps
// take effect from the next frame.

#include <functional>
#include <ostream>
#include <string>

#include "app/Scenario.h"
#include "app/Trace.h"

namespace sf {

class GameSession;
class Component;
class SceneObject;

struct RunResult {
  int passed = 0;
  int failed = 0;
  /// The run stopped early: an `until` ran out of time or the scene could not start.
  bool stopped = false;
};

class ScenarioRunner {
 public:
  ScenarioRunner(GameSession& session, const Scenario& scenario, std::ostream& out);
  ~ScenarioRunner();

  /// Starts the scenario's scene and runs every step. Writes the closing
  /// "N passed, M failed" line.
  RunResult run();

  /// Called after every frame (a window shows it there); returning false stops the run.
  void setFrameHook(std::function<bool()> hook) { frameHook_ = std::move(hook); }

  /// Whether an expectation holds now; `found` says what was found when it does not.
  bool holds(const Expectation& e, std::string& found);

 private:
  struct Observer;
  void frame();
  void perform(const Step& step, size_t index);
  void record(bool ok, const std::string& what, const std::string& found);
  void stepFailed(size_t index, const Step& step, const std::string& why);
  SceneObject* object(const std::string& path, std::string& error);
  Component* component(const std::string& path, const std::string& type, std::string& error);

  GameSession& session_;
  const Scenario& scenario_;
  Trace trace_;
  RunResult result_;
  std::unique_ptr<Observer> observer_;
  int logObserver_ = 0;
  std::function<bool()> frameHook_;
};

}  // namespace sf
