/*
 * Turns a parsed YAML document into clips, audio entries and animator controllers, reporting
 * problems to Diagnostics as it goes. AssetFile::read() hands its lists to a reader, which walks
 * the three sections in turn and builds one entry per named asset. Most faults do not stop the
 * walk, so one pass can report several of them. Clips and controllers are also checked as a whole
 * once their fields are read. A single diagnostic added on the way makes the whole read fail, and
 * the partly filled result is dropped.
 */
#include "platform/io/AssetFile.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "platform/core/Diagnostics.h"
#include "platform/io/YamlReader.h"

namespace sf {

namespace {

FilePosition at(const YamlNode& n) { return {n.line(), n.column()}; }

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

/// Reads a scalar name key of a mapping entry (keys are always scalars once the document
/// has been read without error).
std::string keyText(const YamlNode::Entry& e) { return e.key.text(); }

// Walks the document from the root down, with one method per kind of asset and a DiagnosticContext
// that grows more specific at each level. The methods share the Diagnostics they report to;
// finished entries travel back through return values and reference parameters.
class AssetFileReader {
 public:
  AssetFileReader(const std::string& file, Diagnostics& diags) : file_(file), diags_(diags) {}

  bool read(const YamlNode& root, std::vector<AssetFile::ClipEntry>& clips,
            std::vector<AssetFile::AudioEntry>& audio,
            std::vector<AssetFile::AnimatorEntry>& animators) {
    // Success is judged by the count growing, so diagnostics already present from earlier work do
    // not fail this file.
    const std::size_t before = diags_.count();
    if (root.isNull()) return true;  // an empty file holds no assets
    if (!root.expectMap(diags_, {}, "a mapping of clips, audio and animators")) return false;
    root.checkKeys({"clips", "audio", "animators"}, diags_, {});
    // The callback receives only entries with a non-empty name; an empty optional means the entry
    // was no mapping and adds nothing to the list.
    forEachNamed(root.get("clips"), "clips", [&](const std::string& name, const YamlNode& n) {
      if (auto c = readClip(name, n)) clips.push_back(std::move(*c));
    });
    forEachNamed(root.get("audio"), "audio", [&](const std::string& name, const YamlNode& n) {
      if (auto a = readAudio(name, n)) audio.push_back(std::move(*a));
    });
    forEachNamed(root.get("animators"), "animators",
                 [&](const std::string& name, const YamlNode& n) {
                   if (auto a = readAnimator(name, n)) animators.push_back(std::move(*a));
                 });
    return diags_.count() == before;
  }

 private:
  // Calls f with the name and value of each entry in a section, in the order entries() gives them.
  // A section that is absent or left empty is skipped without a report.
  template <class F>
  void forEachNamed(const YamlNode& section, const char* key, F&& f) {
    if (!section || section.isNull()) return;
    DiagnosticContext ctx{std::string(key), {}, {}};
    if (!section.expectMap(diags_, ctx, "a mapping of asset names")) return;
    for (const YamlNode::Entry& e : section.entries()) {
      if (keyText(e).empty()) {
        e.key.report(diags_, ctx, "an asset needs a name");
        // Only the nameless entry is dropped; the ones after it are still read.
        continue;
      }
      f(keyText(e), e.value);
    }
  }

  // Reads a duration. Zero is accepted, while a negative number is reported and comes back empty,
  // so the caller leaves its default in place.
  std::optional<double> readSeconds(const YamlNode& n, const DiagnosticContext& ctx) {
    auto v = n.readFloat(diags_, ctx);
    if (v && *v < 0.0) {
      n.report(diags_, ctx, "expected a length in seconds of at least 0, found " + n.describe());
      return std::nullopt;
    }
    return v;
  }

  // Returns a clip even when single fields were bad, each bad field keeping its default. The
  // diagnostics reported along the way are what make read() fail in the end.
  std::optional<AssetFile::ClipEntry> readClip(const std::string& name, const YamlNode& n) {
    const DiagnosticContext ctx{"clip '" + name + "'", {}, {}};
    if (!n.expectMap(diags_, ctx, "a clip mapping {length, loop, events}")) return std::nullopt;
    n.checkKeys({"length", "loop", "events"}, diags_, ctx);
    auto clip = std::make_shared<Clip>();
    clip->name = name;
    if (YamlNode len = n.require("length", diags_, ctx))
      if (auto v = readSeconds(len, ctx.withField("length"))) clip->length = *v;
    // A key written with no value, such as `loop:`, counts as absent, so the default from Clip
    // stays. The other optional fields here are treated the same way.
    if (YamlNode loop = n.get("loop"); loop && !loop.isNull())
      if (auto v = loop.readBool(diags_, ctx.withField("loop"))) clip->loop = *v;
    if (YamlNode events = n.get("events"); events && !events.isNull()) {
      const DiagnosticContext ectx = ctx.withField("events");
      if (events.expectSequence(diags_, ectx, "a list of {time, call, arg}")) {
        for (const YamlNode& e : events.elements()) {
          // An element that is no mapping is skipped, but one with a missing or unreadable field
          // is still added below, with defaults in its place.
          if (!e.expectMap(diags_, ectx, "an event {time, call, arg}")) continue;
          e.checkKeys({"time", "call", "arg"}, diags_, ectx);
          ClipEvent ev;
          if (YamlNode t = e.require("time", diags_, ectx))
            if (auto v = t.readFloat(diags_, ectx)) ev.time = *v;
          if (YamlNode c = e.require("call", diags_, ectx))
            if (auto v = c.readString(diags_, ectx)) ev.call = *v;
          if (YamlNode a = e.get("arg"); a && !a.isNull())
            if (auto v = a.readString(diags_, ectx)) ev.arg = *v;
          clip->events.push_back(std::move(ev));
        }
      }
    }
    // Runs after all fields are filled because it judges the clip as a whole; each problem is
    // placed at the clip's own node, not at a single field.
    for (const std::string& problem : validateClip(*clip)) n.report(diags_, {}, problem);
    return AssetFile::ClipEntry{std::move(clip), at(n)};
  }

  std::optional<AssetFile::AudioEntry> readAudio(const std::string& name, const YamlNode& n) {
    const DiagnosticContext ctx{"audio '" + name + "'", {}, {}};
    if (!n.expectMap(diags_, ctx, "an audio mapping {length}")) return std::nullopt;
    n.checkKeys({"length"}, diags_, ctx);
    AssetFile::AudioEntry a{name, 0.0, at(n)};
    if (YamlNode len = n.require("length", diags_, ctx))
      if (auto v = readSeconds(len, ctx.withField("length"))) a.length = *v;
    return a;
  }

  // Reads the parameters, then the layers, then validates the finished controller. The order
  // matters: readWhen() looks up parameter kinds in the controller, so they have to be there
  // before any transition is read.
  std::optional<AssetFile::AnimatorEntry> readAnimator(const std::string& name, const YamlNode& n) {
    const DiagnosticContext ctx{"animator '" + name + "'", {}, {}};
    if (!n.expectMap(diags_, ctx, "an animator mapping {parameters, layers}")) return std::nullopt;
    n.checkKeys({"parameters", "layers"}, diags_, ctx);
    auto controller = std::make_shared<AnimatorController>();
    controller->name = name;
    AssetFile::AnimatorEntry entry;
    entry.at = at(n);
    // Where each part of the controller was written, by the prefix validateController
    // gives its problems, so that each problem is reported at its line.
    std::map<std::string, FilePosition> places;

    if (YamlNode params = n.get("parameters"); params && !params.isNull()) {
      const DiagnosticContext pctx = ctx.withField("parameters");
      if (params.expectMap(diags_, pctx,
                           "a mapping of parameter names to bool, int, float or trigger")) {
        static const std::vector<std::string> kinds{"bool", "int", "float", "trigger"};
        for (const YamlNode::Entry& e : params.entries()) {
          // Recorded before the kind is read, under the key's position, so the place is known even
          // when the kind turns out to be bad.
          places["parameter " + inQuotes(keyText(e))] = at(e.key);
          auto text = e.value.readString(diags_, pctx);
          if (!text) continue;
          auto kind = parseParameterKind(*text);
          // parseParameterKind() decides what is valid; the kinds list only feeds the suggestion
          // in the message.
          if (!kind) {
            e.value.report(diags_, pctx,
                           withSuggestions("unknown parameter kind '" + *text +
                                               "' (expected bool, int, float or trigger)",
                                           *text, kinds));
            continue;
          }
          controller->parameters.push_back({keyText(e), *kind});
        }
      }
    }

    if (YamlNode layers = n.get("layers"); layers && !layers.isNull()) {
      const DiagnosticContext lctx = ctx.withField("layers");
      if (layers.expectSequence(diags_, lctx, "a list of layers")) {
        for (const YamlNode& ln : layers.elements()) {
          if (!ln.expectMap(diags_, lctx, "a layer {name, weight, default, states, transitions}"))
            continue;
          readLayer(*controller, ln, lctx, entry, places);
        }
      }
    }

    for (const std::string& problem : validateController(*controller)) {
      FilePosition where = entry.at;
      std::size_t best = 0;
      // The longest matching prefix wins, giving the most precise position. A problem starting
      // `layer "Base" state "Run":` matches both `layer "Base"` (12 characters) and the full state
      // prefix (24), so the state's position is used. The prefix must end the text or be followed
      // by a colon or space; otherwise `transition 1` would also match `transition 12`. With no
      // match, the animator's own position stands.
      for (const auto& [prefix, pos] : places)
        if (prefix.size() > best && problem.compare(0, prefix.size(), prefix) == 0 &&
            (problem.size() == prefix.size() || problem[prefix.size()] == ':' ||
             problem[prefix.size()] == ' ')) {
          best = prefix.size();
          where = pos;
        }
      diags_.add(file_, where.line, where.column, ctx, problem);
    }
    // Moved only now, since the validation above still reads the controller.
    entry.controller = std::move(controller);
    return entry;
  }

  // Builds one layer and appends it to the controller at the end. Along the way it records in
  // places where the layer, its states and its transitions stand, and in entry which clip name
  // each state asked for.
  void readLayer(AnimatorController& controller, const YamlNode& ln, const DiagnosticContext& lctx,
                 AssetFile::AnimatorEntry& entry, std::map<std::string, FilePosition>& places) {
    ln.checkKeys({"name", "weight", "default", "states", "transitions"}, diags_, lctx);
    AnimatorLayer layer;
    if (YamlNode name = ln.require("name", diags_, lctx))
      if (auto v = name.readString(diags_, lctx)) layer.name = *v;
    // This text has to match how validateController() begins its messages, quotes included, or the
    // problems fall back to the animator's position.
    const std::string layerPath = "layer " + inQuotes(layer.name);
    places[layerPath] = at(ln);
    if (YamlNode w = ln.get("weight"); w && !w.isNull()) {
      if (auto v = w.readFloat(diags_, lctx.withField("layers.weight"))) {
        // Both ends are allowed; a weight outside the range is reported and the layer keeps its
        // default.
        if (*v < 0.0 || *v > 1.0)
          w.report(diags_, lctx.withField("layers.weight"),
                   "expected a weight from 0 to 1, found " + w.describe());
        else
          layer.weight = static_cast<float>(*v);
      }
    }
    if (YamlNode d = ln.get("default"); d && !d.isNull())
      if (auto v = d.readString(diags_, lctx.withField("layers.default"))) layer.defaultState = *v;

    // The layer is appended only at the end of this method, so the current size is the index it
    // will get.
    const std::size_t layerIndex = controller.layers.size();
    if (YamlNode states = ln.get("states"); states && !states.isNull()) {
      const DiagnosticContext sctx = lctx.withField("layers.states");
      if (states.expectSequence(diags_, sctx, "a list of states")) {
        for (const YamlNode& sn : states.elements()) {
          if (!sn.expectMap(diags_, sctx, "a state {name, tag, clip, then}")) continue;
          sn.checkKeys({"name", "tag", "clip", "then"}, diags_, sctx);
          AnimatorState s;
          if (YamlNode name = sn.require("name", diags_, sctx))
            if (auto v = name.readString(diags_, sctx)) s.name = *v;
          places[layerPath + " state " + inQuotes(s.name)] = at(sn);
          if (YamlNode t = sn.get("tag"); t && !t.isNull())
            if (auto v = t.readString(diags_, sctx)) s.tag = *v;
          if (YamlNode t = sn.get("then"); t && !t.isNull())
            if (auto v = t.readString(diags_, sctx)) s.then = *v;
          // The clip stays a name here, stored with the layer and state index and the position of
          // the `clip` value. The state is appended just below, so states.size() is already its
          // index: 0 for the first one.
          if (YamlNode c = sn.get("clip"); c && !c.isNull())
            if (auto v = c.readString(diags_, sctx))
              entry.stateClips.push_back({layerIndex, layer.states.size(), *v, at(c)});
          layer.states.push_back(std::move(s));
        }
      }
    }

    if (YamlNode transitions = ln.get("transitions"); transitions && !transitions.isNull()) {
      const DiagnosticContext tctx = lctx.withField("layers.transitions");
      if (transitions.expectSequence(diags_, tctx, "a list of transitions")) {
        for (const YamlNode& tn : transitions.elements()) {
          if (!tn.expectMap(diags_, tctx, "a transition {from, to, when}")) continue;
          tn.checkKeys({"from", "to", "when"}, diags_, tctx);
          AnimatorTransition t;
          if (YamlNode f = tn.require("from", diags_, tctx))
            if (auto v = f.readString(diags_, tctx)) t.from = *v;
          if (YamlNode to = tn.require("to", diags_, tctx))
            if (auto v = to.readString(diags_, tctx)) t.to = *v;
          if (YamlNode w = tn.get("when"); w && !w.isNull())
            readWhen(controller, w, tctx.withField("when"), t);
          // Transitions are numbered from 1 and counted before the append, so the first is
          // `transition 1`. Elements skipped as non-mappings take no number, which keeps the count
          // in step with the layer's list.
          places[layerPath + " transition " + std::to_string(layer.transitions.size() + 1)] =
              at(tn);
          layer.transitions.push_back(std::move(t));
        }
      }
    }
    controller.layers.push_back(std::move(layer));
  }

  // Fills the trigger and conditions of one transition from its `when` value, which is either a
  // bare name or a mapping of parameters. Needs the controller's parameters to be complete.
  void readWhen(const AnimatorController& controller, const YamlNode& w,
                const DiagnosticContext& ctx, AnimatorTransition& t) {
    // A bare scalar, as in `when: Fire`, is taken as the trigger name without looking it up here.
    if (w.isScalar()) {
      t.trigger = w.text();
      return;
    }
    if (!w.isMap()) {
      w.report(diags_, ctx,
               "expected a trigger name or a mapping of conditions, found " + w.describe());
      return;
    }
    for (const YamlNode::Entry& e : w.entries()) {
      const std::string param = keyText(e);
      const AnimatorParameter* p = controller.findParameter(param);
      // Only a declared trigger set to true becomes the transition's trigger. Other values, and
      // names not declared as triggers, go on to be read as conditions.
      if (p && p->kind == ParameterKind::Trigger && e.value.asBool() == true) {
        if (!t.trigger.empty())
          e.key.report(
              diags_, ctx,
              "a transition waits for one trigger; '" + t.trigger + "' is already its trigger");
        else
          t.trigger = param;
        continue;
      }
      // Each comparison in the mapping adds its own condition: `Speed: {greater: 1, less: 5}`
      // gives two conditions on Speed.
      if (e.value.isMap()) {
        static const std::vector<std::string> ops{"equals", "notEquals", "greater", "less"};
        for (const YamlNode::Entry& opEntry : e.value.entries()) {
          auto op = parseConditionOp(keyText(opEntry));
          if (!op) {
            opEntry.key.report(
                diags_, ctx,
                withSuggestions("unknown comparison '" + keyText(opEntry) +
                                    "' (expected equals, notEquals, greater or less)",
                                keyText(opEntry), ops));
            continue;
          }
          if (auto v = literal(opEntry.value, ctx)) t.conditions.push_back({param, *op, *v});
        }
        continue;
      }
      // A plain value is shorthand for equality, so `Ammo: 3` becomes the condition Ammo equals 3.
      if (auto v = literal(e.value, ctx)) t.conditions.push_back({param, ConditionOp::Equals, *v});
    }
  }

  // Tries bool, then int, then float, so `3` becomes an int and `3.5` a float. Quoted text is
  // refused even when it looks like a number.
  std::optional<ConditionValue> literal(const YamlNode& v, const DiagnosticContext& ctx) {
    if (!v.quoted()) {
      if (auto b = v.asBool()) return ConditionValue{*b};
      // The range check protects the cast to int: 3000000000 is above INT32_MAX (2147483647), so
      // it is not narrowed but passed on to the float attempt.
      if (auto i = v.asInt(); i && *i >= INT32_MIN && *i <= INT32_MAX)
        return ConditionValue{static_cast<int>(*i)};
      if (auto f = v.asFloat()) return ConditionValue{static_cast<float>(*f)};
    }
    v.report(diags_, ctx,
             "expected true, false or a number to compare with, found " + v.describe());
    return std::nullopt;
  }

  // Held by reference, like the diagnostics, so both must outlive the reader; in AssetFile::read()
  // it is a local that ends before its arguments do.
  const std::string& file_;
  Diagnostics& diags_;
};

}  // namespace

// Returns null as soon as reading added any diagnostic, so a caller gets either a complete asset
// file or nothing, with the reasons in diags. An empty document gives an AssetFile without
// entries, not null.
std::shared_ptr<const AssetFile> AssetFile::read(const YamlNode& root, const std::string& file,
                                                 Diagnostics& diags) {
  auto out = std::make_shared<AssetFile>();
  out->file_ = file;
  AssetFileReader reader(file, diags);
  if (!reader.read(root, out->clips_, out->audio_, out->animators_)) return nullptr;
  return out;
}

}  // namespace sf
