/*
 * Carries out the commands that need no window of their own: running scenarios, checking and
 * baking game data, writing schemas, listing types and retelling the demo. A run goes from
 * runCommand through playOne to play, which opens a session, checks the scene, sets the
 * preferences, lets a ScenarioRunner play and then closes the store; demoCommand calls play
 * directly. The check and bake commands open sessions too, but only to make their scenes. Commands
 * that read the global type registry fill it first. Statuses are ordered by gravity, 0, 1, 2, and
 * runCommand relies on that to keep the worst.
 */
#include "app/Commands.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>

#include "app/AllTypes.h"
#include "app/FieldText.h"
#include "app/GameSession.h"
#include "app/JunitReport.h"
#include "app/PlacementCheck.h"
#include "app/Scenario.h"
#include "app/ScenarioRunner.h"
#include "app/Schemas.h"
#include "platform/core/Component.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/OutputFile.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/GameBuild.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/prefs/PreferencesStore.h"
#include "platform/services/AdReadiness.h"

namespace sf {

namespace {

// The count is read only in Stock mode. None leaves the switch and shares the last return, which
// also catches a value outside the enumerators.
AdReadiness readiness(const AdStock& s) {
  switch (s.mode) {
    case AdStock::Mode::Always:
      return AdReadiness::always();
    case AdStock::Mode::Stock:
      return AdReadiness::stock(s.count);
    case AdStock::Mode::None:
      break;
  }
  return AdReadiness::none();
}

/// What playing one scenario came to.
struct Played {
  int status = 0;  ///< 0 every expectation held, 1 one failed, 2 it could not begin
  RunResult result;
};

/// Plays `scenario`; `prefsFile` empty means a fresh store in memory. With `view` the run is
/// shown as it plays.
Played play(const Scenario& scenario, const std::filesystem::path& buildOverride,
            std::optional<double> frameRate, const std::filesystem::path& prefsFile,
            std::ostream& out, std::ostream& err, TraceFormat format = TraceFormat::Text,
            const OpenRunView& view = {}, bool tellStore = false) {
  SessionOptions options;
  // The caller's build wins over the scenario's, and the bundled one is used only when both are
  // empty.
  options.buildFile = !buildOverride.empty()
                          ? buildOverride
                          : (!scenario.build.empty() ? scenario.build : bundledBuildFile());
  options.prefsFile = prefsFile;
  // The caller's rate wins over the scenario's; with neither, the default of SessionOptions stays.
  if (frameRate)
    options.frameRate = *frameRate;
  else if (scenario.frameRate)
    options.frameRate = *scenario.frameRate;
  options.device = scenario.device;
  options.interstitial = readiness(scenario.interstitial);
  options.rewarded = readiness(scenario.rewarded);
  options.secondInterstitial = readiness(scenario.secondInterstitial);
  // The cast wraps a negative seed instead of refusing it: -1 becomes 18446744073709551615, the
  // same on every run.
  options.seed = static_cast<std::uint64_t>(scenario.seed);

  Diagnostics diags;
  std::unique_ptr<GameSession> session = GameSession::open(options, diags);
  if (!session) {
    err << diags.format();
    return {2, {}};
  }
  if (tellStore) tellWhereProgressIsKept(session->prefs(), err);
  // Notes about the runtime (a mesh built at load) go beside the trace, never into it.
  session->runtime().log().setNoteSink(
      [&err](const std::string& text) { err << "note: " << text << "\n"; });
  const auto& names = session->build().sceneNames();
  // Without a scene in the scenario the build's first one is played. A build with no scenes leaves
  // the name empty, and sceneReady then refuses it because it is not in the list.
  std::string start =
      scenario.scene.empty() ? (names.empty() ? std::string() : names.front()) : scenario.scene;
  // Points an error at the scenario's own scene entry, so the reader is sent to the line to
  // change.
  Diagnostic where;
  where.file = scenario.path.string();
  where.line = scenario.sceneLine;
  where.column = scenario.sceneColumn;
  where.field = "scene";
  // Comes before the preferences are set, so a refused scene does not change the player's stored
  // values.
  if (!sceneReady(*session, start, where, err)) return {2, {}};
  // These overwrite what the store already holds under the same keys; other keys keep their
  // values. The value is either an integer or a string: a third alternative would make std::get
  // throw here.
  for (const auto& [key, value] : scenario.prefs) {
    if (auto i = std::get_if<std::int64_t>(&value))
      session->prefs().setInt(key, *i);
    else
      session->prefs().setString(key, std::get<std::string>(value));
  }
  ScenarioRunner runner(*session, scenario, out, format);
  std::unique_ptr<RunView> shown;
  // The view opens only after the scene and preferences are ready, so a run that is refused
  // earlier shows no window.
  if (view) {
    std::string error;
    shown = view(session->runtime(), error);
    if (!shown) {
      err << "streetfall: " << error << "\n";
      return {2, {}};
    }
    // The hook holds a reference to `shown`, which must therefore stay alive and in place until
    // run() returns. A false from frame() ends the run.
    runner.setFrameHook([&shown] { return shown->frame(); });
  }
  RunResult result = runner.run();
  int status = result.failed == 0 ? 0 : 1;
  // finish() is called even when expectations failed, and its own failure replaces a 1 with a 2.
  if (shown) {
    std::string error;
    if (!shown->finish(error)) {
      err << "streetfall: " << error << "\n";
      status = 2;
    }
  }
  // The store is closed in the left operand so that it happens whatever the status is; with the
  // operands swapped, a failed run would skip it. An unsaved store raises 0 to 1 but leaves a 2 as
  // it is.
  if (!storeClosed(*session, err) && status == 0) status = 1;
  return {status, std::move(result)};
}

/// Plays one scenario file (or, without one, `options.scene` without input).
Played playOne(const RunOptions& options, const std::filesystem::path& file, std::ostream& out,
               std::ostream& err, const OpenRunView& view) {
  // An empty path stands for a run without a scenario file. It becomes a scenario with a single
  // wait, so play needs no second way of running; with the default of RunOptions the wait is 10
  // seconds.
  if (file.empty()) {
    Scenario scenario;
    scenario.path = "(command line)";
    scenario.scene = options.scene;
    scenario.steps.push_back(WaitStep{options.seconds, 0});
    // A bare scene falls back to the per-user store, whereas a scenario file without a preferences
    // file gets a fresh store in memory, so its result does not depend on earlier play.
    std::filesystem::path prefs =
        options.prefs.empty() ? PreferencesStore::defaultPath() : options.prefs;
    return play(scenario, options.build, options.frameRate, prefs, out, err, options.traceFormat,
                view);
  }
  Diagnostics diags;
  std::optional<Scenario> scenario = parseScenario(file, diags);
  if (!scenario) {
    err << diags.format();
    return {2, {}};
  }
  // May stay empty, and play then keeps the store in memory.
  std::filesystem::path prefs = !options.prefs.empty() ? options.prefs : scenario->prefsFile;
  return play(*scenario, options.build, options.frameRate, prefs, out, err, options.traceFormat,
              view);
}

}  // namespace

// Looks the name up first and reads the scene's files only when it is listed, so a misspelt name
// gives one error with suggestions instead of errors about files.
bool sceneReady(GameSession& session, const std::string& scene, const Diagnostic& where,
                std::ostream& err) {
  const auto& names = session.build().sceneNames();
  if (std::find(names.begin(), names.end(), scene) == names.end()) {
    std::vector<std::string> valid(names.begin(), names.end());
    // Only the message is filled in; file, line, column and field come from the caller.
    Diagnostic d = where;
    d.message = withSuggestions("the scene '" + scene + "' is not in the build", scene, valid);
    err << Diagnostics::format(d) << "\n";
    return false;
  }
  Diagnostics diags;
  if (!session.build().checkScene(scene, diags)) {
    err << diags.format();
    return false;
  }
  return true;
}

std::filesystem::path userStore(std::ostream& err) {
  return PreferencesStore::defaultPath(
      [&err](std::string_view line) { err << "streetfall: " << line << "\n"; });
}

// The first state that matches decides the message, so a store that is both waiting and persistent
// is reported as waiting. The last branch names no file, since nothing is kept in one.
void tellWhereProgressIsKept(const PreferencesStore& store, std::ostream& err) {
  const std::string file = "'" + store.path().string() + "'";
  if (store.waitingToWrite())
    err << "streetfall: progress is kept in " << file << " once it can be written\n";
  else if (store.persistent())
    err << "streetfall: progress is kept in " << file << "\n";
  else if (store.readOnly())
    err << "streetfall: progress is read from " << file
        << " but not kept: the file cannot be written\n";
  else
    err << "streetfall: progress is not kept: it lasts until the program ends\n";
}

bool storeClosed(GameSession& session, std::ostream& err) {
  // Copied before the store is closed, so the message does not depend on what the store still
  // knows afterwards.
  const std::filesystem::path file = session.prefs().path();
  const std::vector<std::string> unwritten = session.closeStore();
  if (unwritten.empty()) return true;
  err << "streetfall: progress not saved: " << GameSession::keyList(unwritten)
      << " could not be written to '" << file.string() << "'\n";
  return false;
}

int runCommand(const RunOptions& options, std::ostream& out, std::ostream& err,
               const OpenRunView& view) {
  std::vector<std::filesystem::path> files = options.scenarios;
  if (files.empty()) files.emplace_back();  // the scene of `options.scene`
  // One run goes straight to the streams as it plays; of several (or with a report) each
  // trace is written once its run is over, so the traces never mix.
  if (files.size() == 1 && options.junit.empty())
    return playOne(options, files[0], out, err, view).status;

  std::string refused;
  // Asked before anything is played, so a report path that is refused does not cost a whole set of
  // runs.
  if (!options.junit.empty() && !outputFileAllowed(options.junit, refused)) {
    err << "streetfall: the report: " << refused << "\n";
    return 2;
  }
  std::vector<JunitCase> cases;
  int status = 0;
  for (const std::filesystem::path& file : files) {
    // Each run gets its own streams, which also lets the report hold the trace and errors of that
    // run alone.
    std::ostringstream trace, errors;
    // A steady clock keeps the duration right even if the system time is changed during the run.
    const auto began = std::chrono::steady_clock::now();
    Played played = playOne(options, file, trace, errors, view);
    JunitCase c;
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // For scenarios/door/open.yaml the case is named "open" and its class "door", the folder
    // directly above the file. A run without a file takes the scene's name and the class "scenes".
    c.file = file.empty() ? std::filesystem::path(options.scene) : file;
    c.name = file.empty() ? options.scene : file.stem().string();
    c.className = file.empty() ? std::string("scenes") : file.parent_path().filename().string();
    c.trace = trace.str();
    // Status 2 also covers a view that failed to finish, so the text comes from the run's errors;
    // the fixed sentence is used only when there are none. With status 1 the failures are in the
    // result.
    if (played.status == 2) {
      c.error = errors.str();
      if (c.error.empty()) c.error = "the scenario could not begin";
    }
    c.result = std::move(played.result);
    out << c.trace;
    err << errors.str();
    // Later successes do not hide an earlier failure: runs with 1, 0 and 2 end as 2, and 1 and 0
    // end as 1.
    status = std::max(status, played.status);
    cases.push_back(std::move(c));
  }
  if (!options.junit.empty()) {
    std::string error;
    // Written after all the runs, so a failure here loses only the report; the traces are already
    // on `out`. It still returns 2, even if every expectation held.
    if (!writeOutputFile(options.junit, junitReport("streetfall run", cases), error)) {
      err << "streetfall: the report: " << error << "\n";
      return 2;
    }
  }
  return status;
}

namespace {

/// The placement rule over every scene of the build file `file`.
void checkBuildPlacement(const std::filesystem::path& file, Diagnostics& diags) {
  SessionOptions options;
  options.buildFile = file;
  std::unique_ptr<GameSession> session = GameSession::open(options, diags);
  if (!session) return;
  // A scene that cannot be made leaves its errors in `diags`, and the loop goes on to the next
  // one, so one pass covers the whole build.
  for (const std::string& name : session->build().sceneNames()) {
    std::unique_ptr<Scene> scene = session->build().makeScene(session->runtime(), name, diags);
    if (scene) checkPlacement(*scene, session->build().scenePath(name).string(), diags);
  }
}

}  // namespace

// Reads every file into one list of diagnostics before judging, so an error in one does not hide
// those in the next. Placement is looked at only if that list is still empty, and only for files
// whose own name contains "build"; a folder of that name does not count.
int checkCommand(const std::vector<std::filesystem::path>& files, std::ostream& out,
                 std::ostream& err) {
  registerAllTypes(TypeRegistry::global());
  std::vector<std::filesystem::path> todo = files;
  if (todo.empty()) todo.push_back(bundledBuildFile());
  Diagnostics diags;
  CheckTally tally;
  for (const auto& f : todo) checkFile(f, TypeRegistry::global(), diags, &tally);
  // Where the data reads well, the builds' scenes are set up to see where things stand.
  if (diags.empty())
    for (const auto& f : todo)
      if (f.filename().string().find("build") != std::string::npos) checkBuildPlacement(f, diags);
  // Tested again because the placement pass may have added errors. They go to `out`, being the
  // result this command is asked for.
  if (!diags.empty()) {
    out << diags.format();
    out << tally.summary() << " checked, " << diags.count()
        << (diags.count() == 1 ? " error\n" : " errors\n");
    return 2;
  }
  out << tally.summary() << " checked, no errors\n";
  (void)err;
  return 0;
}

int bakeCommand(const std::filesystem::path& buildFile, std::ostream& out, std::ostream& err) {
  SessionOptions options;
  options.buildFile = buildFile.empty() ? bundledBuildFile() : buildFile;
  Diagnostics diags;
  std::unique_ptr<GameSession> session = GameSession::open(options, diags);
  if (!session) {
    err << diags.format();
    return 2;
  }
  int status = 0;
  for (const std::string& name : session->build().sceneNames()) {
    // Fresh for each scene, so errors already printed for one are not printed again with the next.
    Diagnostics sceneDiags;
    std::unique_ptr<Scene> scene = session->build().makeScene(session->runtime(), name, sceneDiags);
    if (!scene) {
      err << sceneDiags.format();
      status = 2;
      continue;
    }
    const std::filesystem::path file = session->build().bakedMeshPath(name);
    std::string summary;
    Diagnostics bakeDiags;
    // A scene that asks for no navigation prints nothing and does not affect the status.
    switch (NavigationSystem::bake(*scene, file, summary, bakeDiags)) {
      case NavigationSystem::BakeResult::NoNavigation:
        break;
      case NavigationSystem::BakeResult::UpToDate:
        out << name << ": " << file.string() << " is up to date\n";
        break;
      case NavigationSystem::BakeResult::Written:
        out << name << ": wrote " << file.string() << " (" << summary << ")\n";
        break;
      case NavigationSystem::BakeResult::Failed:
        err << name << ": navigation mesh not baked: " << bakeDiags.formatOneLine() << "\n";
        status = 1;
        break;
    }
  }
  return status;
}

// Stops at the first file that cannot be written, so the schemas before it may already be new.
// Running it again is harmless, as files that match are left alone.
int schemaCommand(const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  registerAllTypes(TypeRegistry::global());
  // Goes up from the build file's folder to its parent: a build at /src/game/build.yaml gives
  // /src/schemas.
  const std::filesystem::path folder =
      dir.empty() ? bundledBuildFile().parent_path().parent_path() / "schemas" : dir;
  std::error_code ec;
  // A folder that already exists is no error, and the error_code form reports a failure without
  // throwing.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    err << "streetfall: cannot make the folder " << folder.string() << ": " << ec.message() << "\n";
    return 2;
  }
  for (const SchemaFile& schema : makeSchemas(TypeRegistry::global())) {
    const std::filesystem::path file = folder / schema.name;
    std::string error;
    if (!outputFileAllowed(file, error)) {  // before reading it: a pipe would block the read
      err << "streetfall: " << error << "\n";
      return 2;
    }
    // Binary mode compares the exact bytes, with no translation of line ends.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream old;
    old << in.rdbuf();
    // The test of `in` makes a file that could not be opened count as different, so it is written
    // for the first time here.
    if (in && old.str() == schema.text) {
      out << file.string() << " is up to date\n";
      continue;
    }
    if (!writeOutputFile(file, schema.text, error)) {
      err << "streetfall: " << error << "\n";
      return 2;
    }
    out << "wrote " << file.string() << "\n";
  }
  return 0;
}

// Registers the types before the look-up; otherwise a valid name could be answered as unknown.
int typesCommand(const std::string& type, std::ostream& out, std::ostream& err) {
  TypeRegistry& registry = TypeRegistry::global();
  registerAllTypes(registry);
  std::vector<const TypeInfo*> types;
  if (type.empty()) {
    types = registry.all();
  } else if (const TypeInfo* t = registry.find(type)) {
    types.push_back(t);
  } else {
    auto names = registry.names();
    err << withSuggestions("no component type '" + type + "'", type, names) << "\n";
    return 2;
  }
  for (const TypeInfo* t : types) {
    out << t->name;
    if (t->base) out << " : " << t->base->name;
    if (!t->factory) out << " (abstract)";
    out << "\n";
    if (!t->summary.empty()) out << "  " << t->summary << "\n";
    // A sample instance supplies the default values shown below. It may be null, and then the
    // fields are listed without values.
    std::unique_ptr<Component> sample = t->create();
    for (const FieldInfo* f : t->allFields()) {
      out << "  field " << f->name << ": " << f->typeName();
      if (sample) out << " = " << formatFieldValue(f->get(*sample), f);
      // Class-wide is tested first, so such a field is not also marked as state. A plain authored
      // field gets no mark.
      if (f->classWide)
        out << " (class-wide)";
      else if (!f->authored)
        out << " (state)";
      out << "\n";
    }
    for (const RuntimeFieldInfo* f : t->allRuntimeFields()) {
      out << "  field " << f->name << ": " << f->typeName;
      if (sample) out << " = " << f->show(*sample);
      out << " (run time)\n";
    }
    for (const std::string& name : t->allOperationNames()) {
      const OperationInfo* op = t->findOperation(name);
      // An operation that takes text is shown as such before objects are considered; one that is
      // not found falls through to the empty form.
      const char* form = op && op->takesText ? "(text)" : op && op->takesObject ? "(object)" : "()";
      out << "  operation " << name << form << "\n";
    }
    for (const std::string& name : t->allSequenceNames()) {
      const SequenceInfo* seq = t->findSequence(name);
      out << "  sequence " << name;
      if (seq && seq->takesText)
        out << "(number)";
      else if (seq && !seq->startable())
        out << " (started by the code with its arguments)";
      out << "\n";
    }
  }
  return 0;
}

namespace {

// Ignores case and accepts a word anywhere in the name, so "LoseScreen" matches through "lose".
// The lambda takes an unsigned char because tolower is undefined for negative values.
bool looksLikePanel(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  for (const char* word : {"panel", "won", "lose", "dilogue", "dilouge", "dialog"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

}  // namespace

int demoCommand(const std::filesystem::path& prefs, std::ostream& out, std::ostream& err) {
  std::filesystem::path file = bundledBuildFile().parent_path() / "demo.yaml";
  Diagnostics diags;
  std::optional<Scenario> scenario = parseScenario(file, diags);
  if (!scenario) {
    err << diags.format();
    return 2;
  }
  // Replaces whatever the file asks to trace, because the retelling below depends on these kinds
  // of line.
  scenario->trace = {TraceKind::Log, TraceKind::Scenes, TraceKind::Active, TraceKind::Ads};
  // Holds the whole trace until the run is over, so nothing of the retelling appears while the
  // demo plays.
  std::ostringstream trace;
  // Uses the per-user store when no path is given; the scenario's own preferences file is not
  // consulted.
  std::filesystem::path store = !prefs.empty() ? prefs : userStore(err);
  int status =
      play(*scenario, {}, std::nullopt, store, trace, err, TraceFormat::Text, {}, true).status;

  // Retell the trace for a person: scenes, panels, the game's log, checks, the outcome.
  std::istringstream lines(trace.str());
  std::string line, last;
  while (std::getline(lines, line)) {
    // Taken before the line is parsed, so the closing line of the trace reaches the outcome even
    // if it lacks the three fields.
    last = line;
    std::istringstream fields(line);
    std::string frame, seconds, kind;
    // The first three words are frame, seconds and kind, and the rest is text: "12 0.20 scene
    // Street" gives "0.20", "scene" and "Street". A line with fewer words is skipped.
    if (!(fields >> frame >> seconds >> kind)) continue;
    std::string text;
    std::getline(fields, text);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    std::string at = "[" + seconds + " s] ";
    if (kind == "scene")
      out << "\n" << at << "Scene " << text << "\n";
    else if (kind == "active") {
      // The space is part of the seven characters compared, so "Canvas/WonPanel active" is shown
      // but "Canvas/WonPanel inactive" is not.
      bool shown = text.size() > 7 && text.compare(text.size() - 7, 7, " active") == 0;
      // Cuts at the last space only, so a path that contains spaces stays whole. Below, a path
      // without a slash is taken entirely as the name, since npos + 1 is 0.
      std::string path = text.substr(0, text.rfind(' '));
      // Only the panel itself, not every element inside it.
      if (looksLikePanel(path.substr(path.rfind('/') + 1)))
        out << at << (shown ? "Shown: " : "Hidden: ") << path << "\n";
    } else if (kind == "log")
      out << at << "Log: " << text << "\n";
    else if (kind == "warning" || kind == "error")
      out << at << kind << ": " << text << "\n";
    else if (kind == "ad")
      out << at << "Advertisement: " << text << "\n";
    else if (kind == "url")
      out << at << "Opened link: " << text << "\n";
    else if (kind == "quit")
      out << at << "The game asked to quit\n";
    else if (kind == "expect")
      out << at
          << (text.rfind("ok", 0) == 0 ? "Checked: " + text.substr(3)
                                       : "Check failed: " + text.substr(5))
          << "\n";
  }
  // If the demo could not begin, the trace is empty and so is `last`; the reason is then on `err`.
  out << "\nOutcome: " << (status == 0 ? "the demo played through, " : "the demo went wrong, ")
      << last << "\n";
  return status;
}

}  // namespace sf
