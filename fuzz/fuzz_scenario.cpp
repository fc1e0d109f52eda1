// Fuzzing entry point: parses the input as a scenario file. Besides crashes and sanitizer
// reports it checks that a scenario is returned exactly when no error was reported, and it
// describes every expectation, as the trace would.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sf::Diagnostics diags;
  const std::optional<sf::Scenario> scenario =
      sf::parseScenario(text, "scenarios/fuzz.yaml", diags);
  if (scenario.has_value() != diags.empty()) __builtin_trap();
  const std::string report = diags.format();
  if (!diags.empty() && report.empty()) __builtin_trap();
  if (scenario) {
    for (const sf::Step& step : scenario->steps) {
      (void)sf::stepKind(step);
      if (const auto* until = std::get_if<sf::UntilStep>(&step))
        (void)sf::describe(until->expectation);
      else if (const auto* expect = std::get_if<sf::ExpectStep>(&step))
        (void)sf::describe(expect->expectation);
      else if (const auto* set = std::get_if<sf::SetStep>(&step))
        (void)sf::describe(set->value);
    }
  }
  return 0;
}
