#pragma once
// A test report in the JUnit XML form that CI systems read: one test suite of test cases,
// one case per scenario, with each failed expectation as a `failure` whose text starts with
// `FILE:LINE:`, a scenario that could not be read as an `error`, and the case's trace as its
// `system-out`.

#include <filesystem>
#include <string>
#include <vector>

#include "app/ScenarioRunner.h"

namespace sf {

struct JunitCase {
  std::string name;       ///< the scenario's file name without `.yaml`
  std::string className;  ///< the folder it sits in, e.g. `scenarios`
  std::filesystem::path file;
  double seconds = 0;  ///< wall-clock time the case took
  RunResult result;    ///< expectations and failures of the run
  std::string error;   ///< why the scenario could not be read or begin; empty if it ran
  std::string trace;   ///< what the run printed
};

/// The report of `cases` as a JUnit XML document, the suite named `suite`.
std::string junitReport(const std::string& suite, const std::vector<JunitCase>& cases);

}  // namespace sf
