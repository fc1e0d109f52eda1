/*
 * Builds four JSON Schema documents as Json values and writes them out as text, and makes the line
 * by which a data file points to its schema. Small helpers make the recurring shapes, and the
 * larger functions nest them into whole documents. The scene schema is driven by the type
 * registry: each type with a factory becomes a definition, its fields going through fieldSchema,
 * which joins fieldForm (what may be written) and defaultOf (what a fresh component holds). The
 * scenario schema is driven by the tables of step and expectation forms, while the asset and build
 * schemas are fixed here.
 */
#include "app/Schemas.h"

#include <memory>

#include "app/GameSession.h"
#include "app/Json.h"
#include "app/ScenarioReader.h"
#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/TypeRegistry.h"

namespace sf {

namespace {

constexpr const char* kDraft = "http://json-schema.org/draft-07/schema#";

Json type(const char* name) { return Json::object({{"type", name}}); }
// The reference resolves against the root's `definitions`, so the document that uses it must
// define that name. The asset and build schemas have no definitions and nest their parts directly
// instead.
Json defRef(const std::string& definition) {
  return Json::object({{"$ref", "#/definitions/" + definition}});
}
Json arrayOf(Json items) { return Json::object({{"type", "array"}, {"items", std::move(items)}}); }
Json mapOf(Json values) {
  return Json::object({{"type", "object"}, {"additionalProperties", std::move(values)}});
}
/// Any scalar: what a text field takes (`name: 5` is the text "5").
Json scalar() { return Json::object({{"type", Json::strings({"string", "number", "boolean"})}}); }
// A scalar that is not the empty text. `minLength` applies to strings alone, so 5 and false pass
// while "" fails.
Json name() {
  return Json::object({{"type", Json::strings({"string", "number", "boolean"})}, {"minLength", 1}});
}
// Equal lower and upper bounds fix the length: numbers(2) takes [1, 2.5] and refuses both [1] and
// [1, 2, 3].
Json numbers(int n) {
  return Json::object(
      {{"type", "array"}, {"items", type("number")}, {"minItems", n}, {"maxItems", n}});
}
// `additionalProperties: false` sees only the `properties` of this same schema object. Every key a
// mapping may hold must therefore be in `properties` here; keys allowed by a neighbouring schema
// would still be refused.
Json closedObject(Json properties, std::vector<std::string> required = {}) {
  Json o = Json::object({{"type", "object"}, {"properties", std::move(properties)}});
  if (!required.empty()) o.set("required", Json::strings(required));
  o.set("additionalProperties", false);
  return o;
}
Json anyOf(std::initializer_list<Json> choices) {
  return Json::object({{"anyOf", Json::array(choices)}});
}

// --- scene files -------------------------------------------------------------------------

/// The schema of a value of `f`'s form (without the null that every field also takes).
Json fieldForm(const FieldInfo& f) {
  switch (f.kind) {
    case FieldKind::Bool:
      return type("boolean");
    case FieldKind::Int:
      return type("integer");
    case FieldKind::Float:
      return type("number");
    case FieldKind::Text:
      return scalar();
    case FieldKind::Vec2:
      return defRef("vec2");
    // A rotation is written as three angles, not as a quaternion, so it shares the form of a Vec3;
    // defaultOf converts its value to match.
    case FieldKind::Vec3:
    case FieldKind::Rotation:
      return defRef("vec3");
    case FieldKind::Choice:
      return Json::object({{"enum", Json::strings(f.choices)}});
    case FieldKind::LayerMask:
      return defRef("layerMask");
    case FieldKind::Object:
    case FieldKind::Template:
    case FieldKind::Asset:
      return defRef("reference");
    case FieldKind::Component:
      return defRef("componentReference");
    case FieldKind::Event:
      return defRef("event");
    case FieldKind::ObjectMap:
      return defRef("objectMap");
    case FieldKind::List: {
      // Without a description of the elements, a list of anything is accepted.
      if (!f.element) return type("array");
      Json element = fieldForm(*f.element);
      const FieldKind k = f.element->kind;
      // References in a list may be left unset (null).
      if (k == FieldKind::Object || k == FieldKind::Template || k == FieldKind::Asset ||
          k == FieldKind::Component)
        element = anyOf({std::move(element), type("null")});
      // `element` is copied here, not moved, because the choice case below uses it a second time.
      Json list = arrayOf(element);
      // A list of choices may name one choice on its own (`freeze: all`).
      if (k == FieldKind::Choice) return anyOf({std::move(list), std::move(element)});
      return list;
    }
  }
  // An empty schema accepts any value. It is reached only by a kind for which the switch has no
  // case.
  return Json::object();
}

/// A field's value as its default, when it has a plain one.
std::optional<Json> defaultOf(const FieldInfo& f, const FieldValue& v) {
  // The type held by the value picks the branch; the field info is needed only to name a choice
  // and to describe list elements. A value of a type not tried here has no default, and the caller
  // then leaves the key out.
  if (auto b = v.as<bool>()) return Json(*b);
  if (auto i = v.as<std::int64_t>()) {
    // A choice is stored as an index but written by name, so the default must be the name to
    // satisfy the `enum` of fieldForm. With choices {"a", "b"}, 1 gives "b", while 2 or -1 gives
    // no default.
    if (f.kind == FieldKind::Choice) {
      if (*i >= 0 && static_cast<std::size_t>(*i) < f.choices.size())
        return Json(f.choices[static_cast<std::size_t>(*i)]);
      return std::nullopt;
    }
    return Json(*i);
  }
  // Negative zero compares equal to 0, so this turns it into plain 0.0 and the text never shows
  // "-0" for it.
  auto number = [](float x) { return Json(x == 0 ? 0.0 : static_cast<double>(x)); };
  if (auto d = v.as<double>()) return Json(*d == 0 ? 0.0 : *d);
  if (auto s = v.as<std::string>()) return Json(*s);
  if (auto x = v.as<Vec2>()) return Json::array({number(x->x), number(x->y)});
  if (auto x = v.as<Vec3>()) return Json::array({number(x->x), number(x->y), number(x->z)});
  if (auto q = v.as<Quat>()) {
    const Vec3 e = math::toEuler(*q);
    return Json::array({number(e.x), number(e.y), number(e.z)});
  }
  // Listed by number, which is the array form of the `layerMask` definition: a mask with layers 0
  // and 5 gives [0, 5], and an empty mask gives []. A full mask gives all 32 numbers, not "all".
  if (auto m = v.as<LayerMask>()) {
    Json layers = Json::array();
    for (int i = 0; i < 32; ++i)
      if (m->contains(i)) layers.push(i);
    return layers;
  }
  if (auto list = v.as<FieldList>()) {
    Json out = Json::array();
    for (const FieldValue& e : *list) {
      // The test stands inside the loop, so an empty list still gives [] when the element is not
      // described. One element without a plain default drops the default of the whole list, since
      // a shortened list would be a wrong one.
      if (!f.element) return std::nullopt;
      auto d = defaultOf(*f.element, e);
      if (!d) return std::nullopt;
      out.push(std::move(*d));
    }
    return out;
  }
  return std::nullopt;
}

// Null is added here once for the whole field, which is why fieldForm leaves it out except inside
// lists of references. The form goes into `anyOf` even when it is a lone `$ref`: draft-07 ignores
// keys beside a `$ref`, so the description and default would be lost there.
Json fieldSchema(const FieldInfo& f, const Component* sample) {
  Json form = fieldForm(f);
  Json s = Json::object({{"description", f.typeName() + (f.authored ? "" : " (state)")}});
  s.set("anyOf", Json::array({std::move(form), type("null")}));
  // Without a sample there is nothing to read, and the field is described without a default.
  if (sample)
    if (auto d = defaultOf(f, f.get(*sample))) s.set("default", std::move(*d));
  return s;
}

// The object is closed, so `type` has to be among its properties although the `component`
// definition already checks it. Fields marked classWide are skipped, and so a scene file that sets
// one is refused.
Json componentSchema(const TypeInfo& t) {
  Json properties = Json::object({{"type", Json::object({{"const", t.name}})}});
  if (t.behaviour)
    properties.set("enabled",
                   Json::object({{"description", "bool"}, {"type", "boolean"}, {"default", true}}));
  // A freshly created component serves only to read field values as defaults; it is destroyed on
  // return. Callers pass types that have a factory.
  std::unique_ptr<Component> sample = t.create();
  for (const FieldInfo* f : t.allFields())
    if (!f->classWide) properties.set(f->name, fieldSchema(*f, sample.get()));
  Json s = closedObject(std::move(properties), {"type"});
  if (!t.summary.empty()) s.set("description", t.summary);
  return s;
}

Json sceneSchema(const TypeRegistry& types) {
  Json defs = Json::object();
  defs.set("vec2", numbers(2));
  defs.set("vec3", numbers(3));
  // Shared by object, template and asset fields: the schema checks for a non-empty text, not that
  // the named thing exists.
  defs.set("reference", Json::object({{"description", "a path, template or asset name"},
                                      {"type", "string"},
                                      {"minLength", 1}}));
  // Either a non-empty text, or a mapping in which `object` is required and `component` may be
  // left out.
  defs.set("componentReference",
           anyOf({Json::object({{"type", "string"}, {"minLength", 1}}),
                  closedObject(Json::object({{"object", type("string")},
                                             {"component", Json::object({{"type", "string"}})}}),
                               {"object"})}));
  defs.set("layerMask",
           anyOf({Json::object({{"enum", Json::array({"all", "none"})}}),
                  arrayOf(Json::object({{"type", "integer"}, {"minimum", 0}, {"maximum", 31}}))}));
  defs.set(
      "event",
      arrayOf(closedObject(
          Json::object(
              {{"target", name()}, {"component", name()}, {"call", name()}, {"arg", scalar()}}),
          {"target", "call"})));
  defs.set("objectMap", mapOf(type("string")));

  // The same range of 0 to 31 as in the `layerMask` definition and the loop in defaultOf; change
  // them together.
  Json layer = Json::object({{"type", "integer"}, {"minimum", 0}, {"maximum", 31}});
  // Objects nest through `children`, which refers back to this definition by name; a recursive
  // form could not be written inline. Null is allowed for both lists because a YAML key with
  // nothing after it reads as null. The name's pattern refuses a slash, so "a/b" fails.
  defs.set("object",
           closedObject(
               Json::object(
                   {{"name", Json::object({{"type", Json::strings({"string", "number", "boolean"})},
                                           {"minLength", 1},
                                           {"pattern", "^[^/]*$"}})},
                    {"tag", scalar()},
                    {"layer", layer},
                    {"active", type("boolean")},
                    {"position", defRef("vec3")},
                    {"rotation", defRef("vec3")},
                    {"scale", defRef("vec3")},
                    {"components", Json::object({{"type", Json::strings({"array", "null"})},
                                                 {"items", defRef("component")}})},
                    {"children", Json::object({{"type", Json::strings({"array", "null"})},
                                               {"items", defRef("object")}})}}),
               {"name"}));

  std::vector<std::string> placeable;
  Json cases = Json::array();
  for (const TypeInfo* t : types.all()) {
    // The loop that adds the `type.` definitions uses this same test. If the two differed, a
    // `then` could refer to a definition that does not exist.
    if (!t->factory) continue;
    placeable.push_back(t->name);
    // Each case applies its component schema only when `type` matches, so errors come from the
    // named component rather than from every alternative. `required` in the `if` matters:
    // `properties` alone holds for a mapping with no `type`, which would then be checked against
    // every component at once.
    cases.push(Json::object(
        {{"if", Json::object(
                    {{"properties", Json::object({{"type", Json::object({{"const", t->name}})}})},
                     {"required", Json::strings({"type"})}})},
         {"then", defRef("type." + t->name)}}));
  }
  defs.set(
      "component",
      Json::object({{"type", "object"},
                    {"properties",
                     Json::object({{"type", Json::object({{"enum", Json::strings(placeable)}})}})},
                    {"required", Json::strings({"type"})},
                    {"allOf", std::move(cases)}}));
  // The `type.` prefix keeps component names apart from the shared definitions, so a component
  // called "object" or "vec2" would not replace one.
  for (const TypeInfo* t : types.all())
    if (t->factory) defs.set("type." + t->name, componentSchema(*t));

  // `zero` tells whether 0 itself is allowed: maxClimb may be 0, while a cellSize of 0 is refused.
  auto distance = [](const char* what, bool zero) {
    Json d = Json::object({{"type", "number"}, {"description", what}});
    d.set(zero ? "minimum" : "exclusiveMinimum", 0);
    return d;
  };
  Json navigation = closedObject(
      Json::object({{"agentRadius", distance("metres, default 0.3", false)},
                    {"agentHeight", distance("metres, default 1.8", false)},
                    {"maxClimb", distance("metres, default 0.4", true)},
                    {"maxSlope", Json::object({{"type", "number"},
                                               {"minimum", 0},
                                               {"exclusiveMaximum", 90},
                                               {"description", "degrees, default 45"}})},
                    {"cellSize", distance("metres, default 0.1", false)},
                    {"bakeShown", arrayOf(type("string"))},
                    {"bakeHidden", arrayOf(type("string"))}}));
  // closedObject allows a mapping only; this widens the type so that a bare `navigation:` passes
  // too.
  navigation.set("type", Json::strings({"object", "null"}));
  Json objects =
      Json::object({{"type", Json::strings({"array", "null"})}, {"items", defRef("object")}});
  // The root may be null because an empty YAML file reads as null. `templates` takes the same list
  // of objects as `objects`.
  return Json::object(
      {{"$schema", kDraft},
       {"title", "Streetfall scene file"},
       {"description", "A scene's objects, templates, asset files and navigation settings."},
       {"type", Json::strings({"object", "null"})},
       {"properties", Json::object({{"scene", scalar()},
                                    {"assets", arrayOf(type("string"))},
                                    {"navigation", navigation},
                                    {"objects", objects},
                                    {"templates", objects}})},
       {"additionalProperties", false},
       {"definitions", std::move(defs)}});
}

// --- asset files and the build ---------------------------------------------------------------

Json assetsSchema() {
  // An event needs its time and call; `arg` is optional. The time is not compared with the clip's
  // length, so an event beyond the end passes.
  Json events = arrayOf(
      closedObject(Json::object({{"time", Json::object({{"type", "number"}, {"minimum", 0}})},
                                 {"call", name()},
                                 {"arg", scalar()}}),
                   {"time", "call"}));
  Json length = Json::object({{"type", "number"}, {"minimum", 0}, {"description", "seconds"}});
  Json clip = closedObject(
      Json::object({{"length", length}, {"loop", type("boolean")}, {"events", events}}),
      {"length"});
  Json audio = closedObject(Json::object({{"length", length}}), {"length"});
  // A condition is a plain value or a mapping with exactly one comparison, set by the two property
  // counts: {greater: 2} passes, while {} and {greater: 2, less: 5} fail.
  Json condition =
      anyOf({scalar(), Json::object({{"type", "object"},
                                     {"properties", Json::object({{"equals", scalar()},
                                                                  {"notEquals", scalar()},
                                                                  {"greater", type("number")},
                                                                  {"less", type("number")}})},
                                     {"minProperties", 1},
                                     {"maxProperties", 1},
                                     {"additionalProperties", false}})});
  Json state = closedObject(
      Json::object({{"name", name()}, {"tag", scalar()}, {"clip", scalar()}, {"then", scalar()}}),
      {"name"});
  // `when` may be missing, a single scalar, or a mapping from names to conditions. The schema does
  // not check that `from` and `to` name states of the layer.
  Json transition = closedObject(
      Json::object(
          {{"from", name()}, {"to", name()}, {"when", anyOf({scalar(), mapOf(condition)})}}),
      {"from", "to"});
  Json layer = closedObject(Json::object({{"name", name()},
                                          {"weight", type("number")},
                                          {"default", scalar()},
                                          {"states", arrayOf(state)},
                                          {"transitions", arrayOf(transition)}}),
                            {"name"});
  // Nothing is required here, so an empty mapping is a valid animator; each parameter's value must
  // be one of the four type names.
  Json animator = closedObject(Json::object(
      {{"parameters",
        mapOf(Json::object({{"enum", Json::array({"bool", "int", "float", "trigger"})}}))},
       {"layers", arrayOf(layer)}}));
  return Json::object({{"$schema", kDraft},
                       {"title", "Streetfall asset file"},
                       {"description", "Clips, audio clips and animator controllers, by name."},
                       {"type", Json::strings({"object", "null"})},
                       {"properties", Json::object({{"clips", mapOf(clip)},
                                                    {"audio", mapOf(audio)},
                                                    {"animators", mapOf(animator)}})},
                       {"additionalProperties", false}});
}

Json buildSchema() {
  // The settings stay open: `additionalProperties` takes other keys with any scalar value. It does
  // not cover a key listed in `properties`, so the publisher id must be a string of exactly 32
  // hexadecimal digits, and one made of digits alone needs quotes in YAML to remain a string.
  Json settings = Json::object(
      {{"type", Json::strings({"object", "null"})},
       {"properties",
        Json::object({{"advertisingPublisherId",
                       Json::object({{"type", "string"},
                                     {"pattern", "^[0-9a-fA-F]{32}$"},
                                     {"description", "32 hexadecimal characters"}})}})},
       {"additionalProperties", scalar()}});
  // Unlike the scene and asset files, the root may not be null, since `scenes` is required with at
  // least one entry. After C++ escaping the pattern is ^[^/\\]*$, which keeps both kinds of slash
  // out of a scene name.
  return Json::object(
      {{"$schema", kDraft},
       {"title", "Streetfall build file"},
       {"description",
        "Every scene the game can load (the first opens it), the build settings "
        "and the asset files every scene sees."},
       {"type", "object"},
       {"properties",
        Json::object(
            {{"scenes", Json::object({{"type", "array"},
                                      {"items", Json::object({{"type", "string"},
                                                              {"minLength", 1},
                                                              {"pattern", "^[^/\\\\]*$"}})},
                                      {"minItems", 1},
                                      {"uniqueItems", true}})},
             {"settings", settings},
             {"assets", Json::object({{"type", Json::strings({"array", "null"})},
                                      {"items", type("string")}})}})},
       {"required", Json::strings({"scenes"})},
       {"additionalProperties", false}});
}

// --- scenarios ---------------------------------------------------------------------------------

/// One form as a mapping: its name and the keys beside it, plus `extra` keys.
Json formSchema(const FormSchema& f, const std::vector<std::pair<std::string, Json>>& extra) {
  // The form's `value` and `keySchemas` are already JSON text and go in as raw. `keys` and
  // `keySchemas` run in parallel, so entry i of one describes entry i of the other and neither may
  // be shorter. The form's own name is always required; the `extra` keys never are.
  Json properties = Json::object({{std::string(f.name), Json::raw(std::string(f.value))}});
  for (std::size_t i = 0; i < f.keys.size(); ++i)
    properties.set(std::string(f.keys[i]), Json::raw(std::string(f.keySchemas[i])));
  for (const auto& [key, schema] : extra) properties.set(key, schema);
  std::vector<std::string> required{std::string(f.name)};
  for (std::string_view r : f.required) required.emplace_back(r);
  return closedObject(std::move(properties), required);
}

Json scenarioSchema() {
  const Json seconds = Json::object({{"type", "number"}, {"minimum", 0}, {"maximum", 86400}});
  Json expectations = Json::array(), untils = Json::array(), steps = Json::array();
  for (const FormSchema& f : expectationSchemas()) {
    // Each expectation form is built twice: plain for `expect`, and with time limits added for an
    // until.
    expectations.push(formSchema(f, {}));
    // In an until the time limit stands beside the form; `within` is the form's own
    // tolerance where it has one, so there only `timeout` gives the limit.
    bool ownWithin = false;
    // A form with its own `within` gets only `timeout` added; adding both would replace the schema
    // of its tolerance with that of a time limit. Other forms accept either key.
    for (std::string_view k : f.keys) ownWithin = ownWithin || k == "within";
    std::vector<std::pair<std::string, Json>> limit{{"timeout", seconds}};
    if (!ownWithin) limit.emplace_back("within", seconds);
    untils.push(formSchema(f, limit));
  }
  for (const FormSchema& f : stepSchemas()) steps.push(formSchema(f, {}));

  // Integers and strings are the two kinds SessionRecorder writes under `prefs`: integers bare,
  // texts quoted.
  Json prefValue = Json::object({{"type", Json::strings({"integer", "string"})}});
  // Either a yes or no, or a count from 0 up. The same form serves each kind of ad, and a key that
  // adKinds() does not list is refused.
  Json adStock = anyOf({type("boolean"), Json::object({{"type", "integer"}, {"minimum", 0}})});
  Json ads = Json::object({{"type", Json::strings({"object", "null"})}});
  Json adProperties = Json::object();
  for (const std::string& k : ScenarioReader::adKinds()) adProperties.set(k, adStock);
  ads.set("properties", std::move(adProperties));
  ads.set("additionalProperties", false);
  // `steps` refers to the `step` definition by name. The raw texts from the form tables can refer
  // to these definitions as well, so renaming one means checking the tables too. No key is
  // required at the root.
  return Json::object(
      {{"$schema", kDraft},
       {"title", "Streetfall scenario"},
       {"description",
        "A headless run: the build and scene, settings, and the steps with their "
        "expectations."},
       {"type", "object"},
       {"properties",
        Json::object(
            {{"build", name()},
             {"scene", name()},
             {"frameRate", Json::object({{"type", "integer"}, {"minimum", 1}, {"maximum", 10000}})},
             {"seed", type("integer")},
             {"device", Json::object({{"enum", Json::array({"keyboard", "gamepad", "touch"})}})},
             {"prefs", Json::object({{"type", Json::strings({"object", "null"})},
                                     {"additionalProperties", prefValue}})},
             {"prefsFile", name()},
             {"ads", std::move(ads)},
             {"trace",
              arrayOf(Json::object({{"enum", Json::strings(ScenarioReader::traceKinds())}}))},
             {"failOnErrors", type("boolean")},
             {"expectedErrors", arrayOf(Json::object({{"type", "string"}}))},
             {"steps", Json::object({{"type", Json::strings({"array", "null"})},
                                     {"items", defRef("step")}})}})},
       {"additionalProperties", false},
       {"definitions",
        Json::object({{"step", Json::object({{"anyOf", std::move(steps)}})},
                      {"expectation", Json::object({{"anyOf", std::move(expectations)}})},
                      {"until", Json::object({{"anyOf", std::move(untils)}})}})}});
}

}  // namespace

// Goes up two levels from the build file, out of its folder, and then into `schemas`: a/b/c gives
// a/schemas.
std::filesystem::path bundledSchemaFolder() {
  return bundledBuildFile().parent_path().parent_path() / "schemas";
}

// The result has no line break; SessionRecorder::write adds it.
std::string schemaLine(const std::filesystem::path& file, std::string_view kind) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // `kind` must match the start of a file name in makeSchemas, as "scene" does for
  // scene.schema.json; an unknown kind is not noticed here. The error-code overload keeps a
  // failure from throwing, and `ec` is not looked at.
  const fs::path schema =
      fs::absolute(bundledSchemaFolder(), ec) / (std::string(kind) + ".schema.json");
  // Both paths are made absolute first, since a relative path between an absolute and a relative
  // one cannot be worked out.
  const fs::path from = fs::absolute(file, ec).parent_path();
  // Works on the text of the paths only, so the data file need not exist yet and symbolic links
  // are not followed. From /p/game/data/x.yaml to /p/schemas the result begins with ../../schemas.
  // It is empty when no relative path exists, as between two Windows drives, and the absolute path
  // is used then.
  fs::path relative = schema.lexically_relative(from);
  if (relative.empty()) relative = schema;
  // generic_string gives forward slashes on Windows as well, as the reference needs.
  return "# yaml-language-server: $schema=" + relative.generic_string();
}

// Only the scene schema depends on `types`. The file names here are the ones schemaLine builds
// from a kind, so a renamed file would leave the first lines of data files pointing nowhere.
std::vector<SchemaFile> makeSchemas(const TypeRegistry& types) {
  return {{"scene.schema.json", sceneSchema(types).dump()},
          {"assets.schema.json", assetsSchema().dump()},
          {"build.schema.json", buildSchema().dump()},
          {"scenario.schema.json", scenarioSchema().dump()}};
}

}  // namespace sf
