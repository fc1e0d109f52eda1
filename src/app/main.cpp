// streetfall: plays the game headless from a scenario or a scene, checks scene files,
// lists component types and plays the bundled demo.

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/Commands.h"

int main(int argc, char** argv) {
  CLI::App app{
      "Streetfall: the game played headless, with scripted input and a deterministic trace."};
  app.require_subcommand(1);

  sf::RunOptions run;
  std::string buildFile, prefsFile, scenario;
  double frameRate = 0;
  auto* runCmd = app.add_subcommand("run", "Play a scenario (or a scene) and print its trace.");
  runCmd->add_option("SCENARIO", scenario, "The scenario file to play.");
  runCmd->add_option("--build", buildFile,
                     "The build file (default: the scenario's, or the bundled game's).");
  runCmd->add_option("--frame-rate", frameRate, "Fix the frame rate for the whole run.")
      ->check(CLI::Range(1.0, 10000.0));
  runCmd->add_option("--prefs", prefsFile, "Run on this preferences store file (kept).");
  runCmd->add_option("--scene", run.scene,
                     "Play this scene of the build without input instead of a scenario.");
  runCmd->add_option("--seconds", run.seconds, "With --scene: how long to play (default 10).")
      ->check(CLI::Range(0.0, 86400.0));

  std::vector<std::string> checkFiles;
  auto* checkCmd = app.add_subcommand(
      "check", "Validate the build and every scene it names (default: the bundled game).");
  checkCmd->add_option("FILE", checkFiles, "Build, scene or asset files to check.");

  std::string typeName;
  auto* typesCmd = app.add_subcommand(
      "types", "List the component types with their fields, operations and sequences.");
  typesCmd->add_option("TYPE", typeName, "Show only this type.");

  std::string bakeBuild;
  auto* bakeCmd = app.add_subcommand(
      "bake", "Write the baked navigation mesh of every scene that asks for one, beside it.");
  bakeCmd->add_option("--build", bakeBuild, "The build file (default: the bundled game's).");

  std::string demoPrefs;
  auto* demoCmd = app.add_subcommand("demo", "Play the bundled demo and tell it as it happens.");
  demoCmd->add_option("--prefs", demoPrefs,
                      "The preferences store file (default: the per-user data directory).");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help prints and succeeds; a malformed command line is a usage error (2).
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  if (*runCmd) {
    if (scenario.empty() == run.scene.empty()) {
      std::cerr << "streetfall run: give either a SCENARIO file or --scene NAME\n";
      return 2;
    }
    run.scenario = scenario;
    run.build = buildFile;
    if (frameRate > 0) run.frameRate = frameRate;
    run.prefs = prefsFile;
    return sf::runCommand(run, std::cout, std::cerr);
  }
  if (*checkCmd) {
    std::vector<std::filesystem::path> files(checkFiles.begin(), checkFiles.end());
    return sf::checkCommand(files, std::cout, std::cerr);
  }
  if (*bakeCmd) return sf::bakeCommand(bakeBuild, std::cout, std::cerr);
  if (*typesCmd) return sf::typesCommand(typeName, std::cout, std::cerr);
  if (*demoCmd) return sf::demoCommand(demoPrefs, std::cout, std::cerr);
  return 2;
}
