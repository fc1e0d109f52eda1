/*
 * Turns a parsed YAML tree into a SceneDescription, reporting faults as it goes and carrying on so
 * that later ones are found too. Objects and components are first appended depth first, with their
 * diagnostic contexts and YAML nodes kept in parallel vectors. Component order and field values
 * are checked afterwards, because a field may refer to an object that appears later in the file.
 * SceneReader::read hands out the description if nothing was reported on the way.
 */
#include "platform/io/SceneReader.h"

#include <system_error>

#include "platform/core/Diagnostics.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/AssetSet.h"
#include "platform/io/FieldReader.h"
#include "platform/io/SceneFileResolver.h"
#include "platform/io/SceneIndex.h"
#include "platform/io/YamlReader.h"

namespace sf {

namespace {

FilePosition at(const YamlNode& n) { return {n.line(), n.column()}; }
std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

/// Whether a node holds something: absent and null both mean "not given".
bool given(const YamlNode& n) { return n && !n.isNull(); }

// Serves one file: the vectors below grow with the description and are never cleared, so `read` is
// to be called once per instance. The options, diagnostics and description are held by reference
// and must outlive it.
class SceneFileReader {
 public:
  SceneFileReader(const SceneReadOptions& options, Diagnostics& diags, SceneDescription& desc)
      : options_(options), diags_(diags), desc_(desc) {}

  void read(const YamlNode& root) {
    if (root.isNull()) {
      root.report(diags_, {},
                  "the scene file is empty: expected a scene mapping {scene, assets, navigation, "
                  "objects, templates}");
      return;
    }
    if (!root.expectMap(diags_, {},
                        "a scene mapping {scene, assets, navigation, objects, templates}"))
      return;
    root.checkKeys({"scene", "assets", "navigation", "objects", "templates"}, diags_, {});
    // The order of these calls matters. Assets must be settled and both object lists complete
    // before readFields, which resolves references against them; scene objects come before
    // templates in the description.
    readName(root);
    readAssets(root.get("assets"));
    readNavigation(root.get("navigation"));
    readObjectList(root.get("objects"), "objects", false);
    readObjectList(root.get("templates"), "templates", true);
    checkOrder();
    readFields();
  }

 private:
  void readName(const YamlNode& root) {
    // The expected name wins even when the file disagrees or gives none; the file's own name is
    // used when the build expects no particular one.
    desc_.name = options_.expectedName;
    const YamlNode n = root.require("scene", diags_, {});
    if (!n) return;
    auto name = n.readString(diags_, {{}, {}, "scene"});
    if (!name) return;
    if (!options_.expectedName.empty() && *name != options_.expectedName)
      n.report(diags_, {{}, {}, "scene"},
               "the file names the scene " + inQuotes(*name) + ", but the build knows it as " +
                   inQuotes(options_.expectedName));
    if (desc_.name.empty()) desc_.name = *name;
  }

  void readAssets(const YamlNode& list) {
    std::vector<std::shared_ptr<const AssetFile>> files;
    const DiagnosticContext ctx{{}, {}, "assets"};
    if (given(list) && list.expectSequence(diags_, ctx, "a list of asset file paths")) {
      for (const YamlNode& e : list.elements()) {
        auto rel = e.readString(diags_, ctx);
        if (!rel) continue;
        const std::filesystem::path path = (options_.directory / *rel).lexically_normal();
        std::error_code ec;
        // The error_code overload keeps a failing file system query from throwing; such a path is
        // reported as unreadable like a missing one. A faulty entry is skipped so that the rest of
        // the list is still checked.
        if (!options_.readAssetFile || !std::filesystem::is_regular_file(path, ec)) {
          e.report(diags_, ctx, "cannot read the asset file " + inQuotes(path.string()));
          continue;
        }
        if (auto f = options_.readAssetFile(path, path.string(), diags_))
          files.push_back(std::move(f));
      }
    }
    // With no file of its own to link, the scene shares the build's asset set as it is, which may
    // be null.
    if (files.empty()) {
      desc_.assets = options_.buildAssets;
      return;
    }
    desc_.assets = AssetSet::link(std::move(files), options_.buildAssets, diags_);
    // With the scene's own assets broken, fields are still checked against the build's.
    if (!desc_.assets) desc_.assets = options_.buildAssets;
  }

  void readNavigation(const YamlNode& n) {
    // An absent key and a null value differ here, unlike for most keys: without the key no
    // navigation is requested, while a bare `navigation:` asks for the defaults.
    if (!n) return;
    const DiagnosticContext ctx{{}, {}, "navigation"};
    if (n.isNull() || n.asBool() == true) {
      desc_.navigation = NavigationRequest{};
      return;
    }
    if (n.asBool() == false) return;
    if (!n.expectMap(
            diags_, ctx,
            "a navigation mapping {agentRadius, agentHeight, maxClimb, maxSlope, cellSize, "
            "bakeShown, bakeHidden}"))
      return;
    n.checkKeys({"agentRadius", "agentHeight", "maxClimb", "maxSlope", "cellSize", "bakeShown",
                 "bakeHidden"},
                diags_, ctx);
    // Settings are gathered in a local that starts with the defaults, so one that is missing or
    // rejected keeps its default.
    NavigationRequest nav;
    // Pairs each key with the list it fills, so both go through the same checks.
    for (auto [key, paths] :
         {std::pair{"bakeShown", &nav.bakeShown}, std::pair{"bakeHidden", &nav.bakeHidden}}) {
      const YamlNode list = n.get(key);
      if (!given(list)) continue;
      const DiagnosticContext lctx = ctx.withField(std::string("navigation.") + key);
      if (!list.expectSequence(diags_, lctx, "a list of object paths")) continue;
      for (const YamlNode& path : list.elements())
        if (auto text = path.readString(diags_, lctx)) paths->push_back(std::move(*text));
    }
    struct Setting {
      const char* key;
      float* value;
      double min;       // the least value allowed
      bool minAllowed;  // whether `min` itself is allowed
      double max;       // exclusive upper bound
      const char* expected;
    };
    // Being finite and well under the largest float (about 3.4e38), this bound rejects infinity
    // and keeps accepted values within range of the cast to float below.
    constexpr double kNoMax = 1e30;
    const Setting settings[] = {
        {"agentRadius", &nav.agentRadius, 0, false, kNoMax, "a positive distance"},
        {"agentHeight", &nav.agentHeight, 0, false, kNoMax, "a positive distance"},
        {"maxClimb", &nav.maxClimb, 0, true, kNoMax, "a distance of at least 0"},
        {"maxSlope", &nav.maxSlope, 0, true, 90, "an angle from 0 to less than 90 degrees"},
        {"cellSize", &nav.cellSize, 0, false, kNoMax, "a positive distance"}};
    for (const Setting& s : settings) {
      const YamlNode v = n.get(s.key);
      if (!given(v)) continue;
      const DiagnosticContext sctx = ctx.withField(std::string("navigation.") + s.key);
      auto x = v.readFloat(diags_, sctx);
      if (!x) continue;
      // The lower bound is inclusive or not per setting, the upper one is always exclusive: a
      // maxSlope of 0 passes and 90 fails, while an agentRadius of 0 fails because its minAllowed
      // is false.
      if (*x < s.min || (*x == s.min && !s.minAllowed) || *x >= s.max) {
        v.report(diags_, sctx, std::string("expected ") + s.expected + ", found " + v.describe());
        continue;
      }
      *s.value = static_cast<float>(*x);
    }
    desc_.navigation = nav;
  }

  void readObjectList(const YamlNode& list, const char* key, bool templates) {
    if (!given(list)) return;
    if (!list.expectSequence(diags_, {{}, {}, key}, "a list of objects")) return;
    // A parent of -1 marks a root, and the empty parent path makes the object's path just its
    // name.
    for (const YamlNode& o : list.elements()) readObject(o, -1, templates, {});
  }

  // Appends the object, then its components, then its children recursively. Until the name is
  // known, faults are placed under the parent's path. Nesting is bounded by the depth limit that
  // the YAML tree builder enforces, aliases included.
  void readObject(const YamlNode& n, int parent, bool isTemplate, const std::string& parentPath) {
    DiagnosticContext ctx{isTemplate ? "template" : "", parentPath, {}};
    if (!n.expectMap(diags_, ctx,
                     "an object {name, tag, layer, active, position, rotation, scale, components, "
                     "children}"))
      return;
    SceneDescription::Object o;
    o.parent = parent;
    o.isTemplate = isTemplate;
    o.at = at(n);
    const YamlNode nameNode = n.require("name", diags_, ctx);
    if (nameNode) {
      // A bad name is reported but does not end the reading: the object is still added, so its
      // other keys, components and children are checked in the same run.
      auto name = nameNode.readString(diags_, ctx.withField("name"));
      if (name && name->empty())
        nameNode.report(diags_, ctx.withField("name"), "an object's name cannot be empty");
      else if (name && name->find('/') != std::string::npos)
        nameNode.report(diags_, ctx.withField("name"),
                        "an object's name cannot hold '/', which separates the names of a path: "
                        "found " +
                            nameNode.describe());
      if (name) o.name = *name;
    }
    // Parent path "A/B" and name "C" give "A/B/C"; from here on faults are reported under the
    // object's own path.
    const std::string path = parentPath.empty() ? o.name : parentPath + "/" + o.name;
    ctx.objectPath = path;
    n.checkKeys({"name", "tag", "layer", "active", "position", "rotation", "scale", "components",
                 "children"},
                diags_, ctx);
    // Optional keys share one pattern: absent, null or unreadable values leave the default of
    // Object in place.
    if (YamlNode v = n.get("tag"); given(v))
      if (auto x = v.readString(diags_, ctx.withField("tag"))) o.tag = *x;
    if (YamlNode v = n.get("layer"); given(v))
      if (auto x = v.readInt(diags_, ctx.withField("layer"), 0, 31)) o.layer = *x;
    if (YamlNode v = n.get("active"); given(v))
      if (auto x = v.readBool(diags_, ctx.withField("active"))) o.shown = *x;
    if (YamlNode v = n.get("position"); given(v))
      if (auto x = v.readVec3(diags_, ctx.withField("position"))) o.position = *x;
    if (YamlNode v = n.get("rotation"); given(v))
      if (auto x = v.readVec3(diags_, ctx.withField("rotation"))) o.rotation = math::euler(*x);
    if (YamlNode v = n.get("scale"); given(v))
      if (auto x = v.readVec3(diags_, ctx.withField("scale"))) o.scale = *x;

    // The index is taken before the push and the object is stored before its children are read.
    // Parents thus precede their children, which SceneIndex needs when it copies template roots.
    // `o` is moved from here, so later steps use `path` and `index`.
    const int index = static_cast<int>(desc_.objects.size());
    desc_.objects.push_back(std::move(o));
    paths_.push_back(path);
    contexts_.push_back(ctx);

    if (YamlNode list = n.get("components"); given(list)) {
      if (list.expectSequence(diags_, ctx.withField("components"), "a list of components"))
        for (const YamlNode& c : list.elements()) readComponent(c, index, ctx);
    }
    if (YamlNode list = n.get("children"); given(list)) {
      if (list.expectSequence(diags_, ctx.withField("children"), "a list of objects"))
        for (const YamlNode& c : list.elements()) readObject(c, index, isTemplate, path);
    }
  }

  // A component that fails any check returns before the two pushes at the end, so neither vector
  // gets an entry for it.
  void readComponent(const YamlNode& n, int object, const DiagnosticContext& ctx) {
    if (!n.expectMap(diags_, ctx.withField("components"), "a component {type, fields...}")) return;
    const YamlNode typeNode = n.require("type", diags_, ctx.withField("components"));
    if (!typeNode) return;
    auto name = typeNode.readString(diags_, ctx.withField("type"));
    if (!name) return;
    const TypeInfo* type = options_.types->find(*name);
    if (!type) {
      std::vector<std::string> names;
      // Types without a factory cannot be placed, so they are not offered as suggestions.
      for (const TypeInfo* t : options_.types->all())
        if (t->factory) names.push_back(t->name);
      typeNode.report(diags_, ctx.withField("type"),
                      withSuggestions("unknown component type " + inQuotes(*name), *name, names));
      return;
    }
    if (!type->factory) {
      typeNode.report(
          diags_, ctx.withField("type"),
          inQuotes(*name) + " is a base type of other components and cannot be placed itself");
      return;
    }
    // These two pushes belong together: componentNodes_ is indexed by component, and a push to one
    // alone would pair later components with the wrong YAML.
    desc_.components.push_back({type, object});
    componentNodes_.push_back(n);
  }

  /// Components that must come before others on the same object (see OrderRule).
  void checkOrder() {
    for (std::size_t ci = 0; ci < desc_.components.size(); ++ci) {
      const TypeInfo& type = *desc_.components[ci].type;
      // Walking up the base types makes a rule declared on a base apply to the types derived from
      // it.
      for (const TypeInfo* t = &type; t; t = t->base) {
        for (const OrderRule& rule : t->placedBefore) {
          const TypeInfo& later = rule.before();
          // Looks back at the components already placed. If a rule puts T before U and an object
          // lists U as component 0 and T as component 1, the check at T finds U and reports at U's
          // `type`. isA also catches types derived from U.
          for (std::size_t cj = 0; cj < ci; ++cj) {
            if (desc_.components[cj].object != desc_.components[ci].object ||
                !desc_.components[cj].type->isA(later))
              continue;
            const TypeInfo& early = *desc_.components[cj].type;
            const YamlNode typeNode = componentNodes_[cj].get("type");
            typeNode.report(
                diags_,
                contexts_[static_cast<std::size_t>(desc_.components[cj].object)].withField("type"),
                early.name + " is placed before " + type.name +
                    " on this object; move it after: " + rule.why);
          }
        }
      }
    }
  }

  void readFields() {
    // The index sizes its tables from the description as it stands, so no object or component may
    // be added after this.
    const SceneIndex index(desc_);
    SceneFileResolver resolver(desc_, index, desc_.assets.get());
    FieldReader values(resolver, *options_.types, diags_);
    for (std::size_t ci = 0; ci < desc_.components.size(); ++ci) {
      const TypeInfo& type = *desc_.components[ci].type;
      const int object = desc_.components[ci].object;
      const DiagnosticContext& base = contexts_[static_cast<std::size_t>(object)];
      // Must be set before the component's fields are read, because object paths are resolved from
      // the owner, first within its template if it has one.
      resolver.setOwner(object);
      for (const YamlNode::Entry& e : componentNodes_[ci].entries()) {
        const std::string& key = e.key.text();
        if (key == "type") continue;
        const DiagnosticContext ctx = base.withField(type.name + "." + key);
        const FieldInfo* field = type.findField(key);
        if (!field) {
          // Reached when the type has no such field, so `enabled` gets a plain explanation rather
          // than spelling suggestions.
          if (key == "enabled") {
            e.key.report(diags_, ctx, type.name + " is not a behaviour: it has no enabled flag");
          } else {
            const std::vector<std::string> names = type.allFieldNames();
            e.key.report(
                diags_, ctx,
                withSuggestions("unknown field " + inQuotes(key) + " of " + type.name, key, names));
          }
          continue;
        }
        if (field->classWide) {
          e.key.report(diags_, ctx,
                       inQuotes(key) + " is a class-wide value shared by every " + type.name +
                           "; scene files cannot set it");
          continue;
        }
        // A null value leaves the field unset. The test comes after the key checks, so an unknown
        // key is reported even with no value.
        if (e.value.isNull()) continue;
        // Fields are stored in component order and, within a component, in file order. The entry
        // keeps the component's index and whether the field's type can hold references, along with
        // the value's position.
        if (auto v = values.read(*field, e.value, ctx))
          desc_.fields.push_back({static_cast<int>(ci), field, std::move(*v),
                                  FieldReader::holdsReferences(*field), at(e.value)});
      }
    }
  }

  const SceneReadOptions& options_;
  Diagnostics& diags_;
  SceneDescription& desc_;
  std::vector<std::string> paths_;           // per object
  // Indexed like desc_.objects; lets the later passes report under the object's path without
  // walking the tree again.
  std::vector<DiagnosticContext> contexts_;  // per object
  std::vector<YamlNode> componentNodes_;     // per component
};

}  // namespace

std::shared_ptr<const SceneDescription> SceneReader::read(const YamlDocument& doc,
                                                          const SceneReadOptions& options,
                                                          Diagnostics& diags) {
  // The diagnostics may already hold entries from elsewhere, so success is judged by growth: 3 on
  // entry and 3 at the end counts as clean, 4 gives null.
  const std::size_t before = diags.count();
  auto desc = std::make_shared<SceneDescription>();
  desc->file = doc.file();
  const YamlNode root = doc.root();
  // The reader uses options.types without testing it, so it runs only when a registry is given.
  if (root && options.types) {
    SceneFileReader reader(options, diags, *desc);
    reader.read(root);
  }
  // A document with faults was reported when it was read.
  if (!doc.ok() || !root || diags.count() != before) return nullptr;
  return desc;
}

}  // namespace sf
