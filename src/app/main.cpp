// streetfall: plays the game in a window or headless from a scenario or a scene, checks
// scene files, lists component types and plays the bundled demo.

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>

#include "app/Commands.h"

namespace {

/// A number from `min` to `max`; unlike CLI::Range it refuses NaN, which no comparison
/// puts outside a range.
CLI::Validator numberIn(double min, double max) {
  return CLI::Validator(
      [min, max](std::string& text) -> std::string {
        double value = 0;
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value < min ||
            value > max)
          return "Value " + text + " not in range [" + CLI::detail::to_string(min) + " - " +
                 CLI::detail::to_string(max) + "]";
        return {};
      },
      "NUMBER in [" + CLI::detail::to_string(min) + " - " + CLI::detail::to_string(max) + "]");
}

/// The most frames a window session runs, as a scenario's `frames` step.
constexpr long kMaxFrames = 10'000'000;

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Streetfall: the game in a window, or played headless with scripted input and a "
      "deterministic trace."};
  app.require_subcommand(1);

  auto* runCmd = app.add_subcommand("run", "Play a scenario (or a scene) and print its trace.");
  auto* playCmd = app.add_subcommand("play", "Play the game in a window.");
  auto* checkCmd = app.add_subcommand(
      "check", "Validate the build and every scene it names (default: the bundled game).");
  auto* typesCmd = app.add_subcommand(
      "types", "List the component types with their fields, operations and sequences.");
  auto* schemaCmd = app.add_subcommand(
      "schema", "Write the JSON Schemas of scene, asset, build and scenario files.");
  auto* bakeCmd = app.add_subcommand(
      "bake", "Write the baked navigation mesh of every scene that asks for one, beside it.");
  auto* demoCmd = app.add_subcommand("demo", "Play the bundled demo and tell it as it happens.");

  // When the command line starts with a subcommand, only that one gets its options: the
  // parser can reach no other (exactly one is taken, and the first word takes it), and
  // setting up every command's options cost a headless run a tenth of its start-up.
  // Otherwise (--help, a mistake) every one does, for the help and the messages.
  CLI::App* named = nullptr;
  if (argc > 1) {
    auto matching = app.get_subcommands([&](CLI::App* cmd) { return cmd->check_name(argv[1]); });
    if (!matching.empty()) named = matching.front();
  }
  auto setUp = [named](CLI::App* cmd) { return named == nullptr || named == cmd; };

  sf::RunOptions run;
  std::string buildFile, prefsFile, traceFormat = "text", junitFile;
  std::vector<std::string> scenarios;
  double frameRate = 0;
  std::string runView;

  // What a window shows, for `run --watch` and `play`.
  auto windowOptions = [](CLI::App* cmd, sf::WindowOptions& w, std::string& view) {
    cmd->add_option("--frames", w.frames, "Stop after this many frames.")
        ->check(CLI::Range(1L, kMaxFrames));
    cmd->add_option("--screenshot", w.screenshot, "Write the last frame as a PNG file.");
    cmd->add_option("--view", view,
                    "camera (default); top: a map of the level from above; follow: from behind "
                    "the player.")
        ->check(CLI::IsMember({"camera", "top", "follow"}));
    cmd->add_option("--speed", w.speed, "How fast the clock runs (1: real time).")
        ->check(numberIn(0.01, 1000.0));
    cmd->add_flag("--mute", w.mute, "No sound.");
    cmd->add_flag("--debug", w.debug, "Start with the debug overlay (F1 toggles it).");
  };
  if (setUp(runCmd)) {
    runCmd->add_option("SCENARIO", scenarios,
                       "The scenario files to play, one after another in one process.");
    runCmd
        ->add_option("--trace-format", traceFormat,
                     "text (default): one line per event; jsonl: one JSON object per event.")
        ->check(CLI::IsMember({"text", "jsonl"}));
    runCmd->add_option("--junit", junitFile,
                       "Write a JUnit XML report here: one test case per scenario.");
    runCmd->add_option("--build", buildFile,
                       "The build file (default: the scenario's, or the bundled game's).");
    runCmd->add_option("--frame-rate", frameRate, "Fix the frame rate for the whole run.")
        ->check(numberIn(1.0, 10000.0));
    runCmd->add_option("--prefs", prefsFile, "Run on this preferences store file (kept).");
    runCmd->add_option("--scene", run.scene,
                       "Play this scene of the build without input instead of a scenario.");
    runCmd->add_option("--seconds", run.seconds, "With --scene: how long to play (default 10).")
        ->check(numberIn(0.0, 86400.0));
    runCmd->add_flag("--watch", run.watch, "Show the run in a window; the trace is the same.");
    windowOptions(runCmd, run.window, runView);
  }

  sf::PlayOptions playOptions;
  std::string playView, playDevice = "keyboard";
  double playFrameRate = 0;
  if (setUp(playCmd)) {
    playCmd->add_option("--scene", playOptions.scene, "Start in this scene (default: the first).");
    playCmd->add_option("--build", playOptions.build,
                        "The build file (default: the bundled game's).");
    playCmd->add_option("--prefs", playOptions.prefs,
                        "The preferences store file (default: the per-user data directory).");
    playCmd->add_option("--frame-rate", playFrameRate, "Fix the frame rate of the game.")
        ->check(numberIn(1.0, 10000.0));
    playCmd->add_option("--device", playDevice, "The input device: keyboard, gamepad or touch.")
        ->check(CLI::IsMember({"keyboard", "gamepad", "touch"}));
    playCmd->add_option("--record", playOptions.record, "Write the session as a scenario file.");
    playCmd->add_flag("--reload", playOptions.reload,
                      "Check and reload the scene in the window whenever its file or its asset "
                      "files are saved.");
    windowOptions(playCmd, playOptions.window, playView);
  }

  std::vector<std::string> checkFiles;
  if (setUp(checkCmd))
    checkCmd->add_option("FILE", checkFiles, "Build, scene or asset files to check.");

  std::string typeName;
  if (setUp(typesCmd)) typesCmd->add_option("TYPE", typeName, "Show only this type.");

  std::string schemaDir;
  if (setUp(schemaCmd)) {
    schemaCmd->add_option("--out", schemaDir,
                          "The folder to write them in (default: the source tree's schemas/).");
  }

  std::string bakeBuild;
  if (setUp(bakeCmd))
    bakeCmd->add_option("--build", bakeBuild, "The build file (default: the bundled game's).");

  std::string demoPrefs;
  if (setUp(demoCmd)) {
    demoCmd->add_option("--prefs", demoPrefs,
                        "The preferences store file (default: the per-user data directory).");
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help prints and succeeds; a malformed command line is a usage error (2).
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  if (*runCmd) {
    if (scenarios.empty() == run.scene.empty()) {
      std::cerr << "streetfall run: give either SCENARIO files or --scene NAME\n";
      return 2;
    }
    run.scenarios.assign(scenarios.begin(), scenarios.end());
    run.traceFormat = *sf::traceFormatFromName(traceFormat);
    run.junit = junitFile;
    run.build = buildFile;
    if (frameRate > 0) run.frameRate = frameRate;
    run.prefs = prefsFile;
    run.window.topView = runView == "top";
    run.window.follow = runView == "follow";
    bool windowAsked = run.window.frames > 0 || !run.window.screenshot.empty() ||
                       !runView.empty() || run.window.speed != 1.0 || run.window.mute ||
                       run.window.debug;
    if (windowAsked && !run.watch) {
      std::cerr << "streetfall run: --frames, --screenshot, --view, --speed, --mute and --debug "
                   "need --watch\n";
      return 2;
    }
    if (!run.watch) return sf::runCommand(run, std::cout, std::cerr);
  }
  // The commands that open a window. Without the window linked in, this program hands them,
  // with the command line as given, to the window program: a headless run never loads the
  // window's libraries.
  if (*playCmd || *runCmd) {
#if SF_WINDOW_LINKED
    if (*runCmd) return sf::watchCommand(run, std::cout, std::cerr);
    playOptions.window.topView = playView == "top";
    playOptions.window.follow = playView == "follow";
    if (playFrameRate > 0) playOptions.frameRate = playFrameRate;
    playOptions.device = *sf::deviceFromName(playDevice);
    return sf::playCommand(playOptions, std::cout, std::cerr);
#else
    return sf::windowProgramCommand(argv, std::cerr);
#endif
  }
  if (*checkCmd) {
    std::vector<std::filesystem::path> files(checkFiles.begin(), checkFiles.end());
    return sf::checkCommand(files, std::cout, std::cerr);
  }
  if (*schemaCmd) return sf::schemaCommand(schemaDir, std::cout, std::cerr);
  if (*bakeCmd) return sf::bakeCommand(bakeBuild, std::cout, std::cerr);
  if (*typesCmd) return sf::typesCommand(typeName, std::cout, std::cerr);
  if (*demoCmd) return sf::demoCommand(demoPrefs, std::cout, std::cerr);
  return 2;
}
