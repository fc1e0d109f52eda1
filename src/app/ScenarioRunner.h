#pragma once
// Plays a scenario on a game session: feeds its input, runs frames, checks its
// expectations and writes the trace. Steps that act happen between frames; input steps
// take effect from the next frame. What each step does is its `perform` (defined in
// ScenarioRunner.cpp) and what each expectation checks is its `holds` (ScenarioChecks.cpp),
// both written against the public part of this class.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/Scenario.h"
#include "app/Trace.h"

namespace sf {

class GameSession;
class Component;
struct LogEntry;
class Runtime;
class SceneObject;

/// An expectation that did not hold, or a step that could not act.
struct RunFailure {
  int line = 0;  ///< where in the scenario file (0: not in the file)
  std::string message;
};

struct RunResult {
  int passed = 0;
  int failed = 0;
  std::vector<RunFailure> failures;  ///< one per failed expectation, in the run's order
  /// The run stopped early: an `until` ran out of time or the scene could not start.
  bool stopped = false;
};

/// A log line as a trace event: `TEXT [OBJECT]` for warnings and errors with an object.
void traceLogEntry(Trace& trace, const LogEntry& e);

class ScenarioRunner {
 public:
  ScenarioRunner(GameSession& session, const Scenario& scenario, std::ostream& out,
                 TraceFormat format = TraceFormat::Text);
  ~ScenarioRunner();

  /// Starts the scenario's scene and runs every step. Writes the closing
  /// "N passed, M failed" line.
  RunResult run();

  /// Called after every frame (a window shows it there); returning false stops the run.
  void setFrameHook(std::function<bool()> hook) { frameHook_ = std::move(hook); }

  /// Whether an expectation holds now; `found` says what was found when it does not.
  bool holds(const Expectation& e, std::string& found);

  // --- what steps and expectations use ------------------------------------------------------

  GameSession& session() { return session_; }
  Runtime& runtime();
  /// Runs one frame; false when the frame hook stopped the run there.
  bool frame();
  /// Counts an expectation written at `line` and traces `ok WHAT` or
  /// `FAIL WHAT (found FOUND)`.
  void record(bool ok, const std::string& what, const std::string& found, int line);
  /// The step being performed could not act: counts as a failed expectation.
  void fail(const std::string& why);
  /// An error line of the game's log: a failed expectation when the scenario fails on
  /// errors and does not expect this one.
  void checkError(const LogEntry& e);
  /// Ends the run after the step being performed.
  void stop() { result_.stopped = true; }

  /// The first object at the path in the running scene, or null.
  SceneObject* find(const std::string& path);
  /// The object at the path, or null with `error` saying why.
  SceneObject* object(const std::string& path, std::string& error);
  /// The object's component of that type, or null with `error` saying why.
  Component* component(const std::string& path, const std::string& type, std::string& error);
  /// The object a step acts on; without one the step fails and the answer is null.
  SceneObject* target(const std::string& path);
  /// The component a step acts on; without one the step fails and the answer is null.
  Component* target(const std::string& path, const std::string& type);

 private:
  struct Observer;
  void perform(const Step& step, size_t index);

  GameSession& session_;
  const Scenario& scenario_;
  Trace trace_;
  RunResult result_;
  std::unique_ptr<Observer> observer_;
  int logObserver_ = 0;
  const Step* step_ = nullptr;  ///< the step being performed
  size_t stepIndex_ = 0;
  std::function<bool()> frameHook_;
};

}  // namespace sf
