/*
 * Turns YAML nodes into typed field values, choosing the reader by the field's kind. `read`
 * handles lists by calling itself on the elements, passes reference kinds to their own readers,
 * and leaves the rest to `readScalarKind`. Paths and names go through the FieldResolver, which
 * answers with indices that are then turned into references. A failed read comes back as an empty
 * optional, and the compound readers carry on after a bad element so that one pass reports as many
 * errors as it can. The reader keeps no state between calls beyond its three references.
 */
#include "platform/io/FieldReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/Diagnostics.h"
#include "platform/core/LayerMask.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/FieldResolver.h"
#include "platform/io/YamlReader.h"

namespace sf {

namespace {

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

/// An unquoted number or boolean: most likely a value given where a name was expected.
bool looksLikeValue(const YamlNode& n) {
  // Quoting marks text as a name on purpose: a bare `12` looks like a value, while `'12'` does
  // not.
  return n.isScalar() && !n.quoted() && (n.asBool() || n.asFloat());
}

// These are the kinds for which a null list element means an unset reference and not an error.
bool isReferenceKind(FieldKind k) {
  return k == FieldKind::Object || k == FieldKind::Component || k == FieldKind::Template ||
         k == FieldKind::Asset;
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
  return out;
}

}  // namespace

// The resolver, type registry and diagnostics are held by reference and must outlive the reader.
FieldReader::FieldReader(FieldResolver& resolver, const TypeRegistry& types, Diagnostics& diags)
    : resolver_(resolver), types_(types), diags_(diags) {}

// A list holds references if its element kind does, at any depth of nesting. Events and object
// maps count too, since their listeners and entries contain object references. A new kind that
// carries references has to be added here as well.
bool FieldReader::holdsReferences(const FieldInfo& field) {
  if (field.kind == FieldKind::List) return field.element && holdsReferences(*field.element);
  return isReferenceKind(field.kind) || field.kind == FieldKind::Event ||
         field.kind == FieldKind::ObjectMap;
}

std::optional<FieldValue> FieldReader::read(const FieldInfo& field, const YamlNode& node,
                                            const DiagnosticContext& ctx) {
  switch (field.kind) {
    case FieldKind::LayerMask:
      return readLayerMask(node, ctx);
    case FieldKind::Object:
      return readObject(node, ctx);
    case FieldKind::Component:
      return readComponent(field, node, ctx);
    case FieldKind::Template:
      return readTemplate(node, ctx);
    case FieldKind::Asset:
      return readAsset(field, node, ctx);
    case FieldKind::Event:
      return readEvent(node, ctx);
    case FieldKind::ObjectMap:
      return readObjectMap(node, ctx);
    case FieldKind::List: {
      if (!field.element) return std::nullopt;
      const FieldInfo& element = *field.element;
      // A list of choices may name one choice on its own (`freeze: all`).
      if (element.kind == FieldKind::Choice && node.isScalar() &&
          std::find(element.choices.begin(), element.choices.end(), node.text()) !=
              element.choices.end()) {
        // Reading through the element's own field gives the usual choice index, wrapped as a list
        // of one. With choices x, y, all, a bare `all` becomes the list [2]. A scalar that is not
        // one of the choices falls through to the sequence check below.
        auto v = read(element, node, ctx);
        if (!v) return std::nullopt;
        return FieldValue{FieldList{std::move(*v)}};
      }
      if (!node.expectSequence(diags_, ctx, "a list of " + element.typeName())) return std::nullopt;
      FieldList list;
      list.reserve(node.size());
      // A bad element clears this flag but does not stop the loop, so the later elements are still
      // checked. The list is refused as a whole afterwards.
      bool ok = true;
      for (std::size_t i = 0; i < node.size(); ++i) {
        const YamlNode e = node[i];
        // Puts the zero-based position into the field name, so an error in the third element of
        // `points` is shown at `points[2]`.
        const DiagnosticContext ectx = ctx.withField(ctx.field + "[" + std::to_string(i) + "]");
        if (e.isNull() && isReferenceKind(element.kind)) {
          // The unset element keeps its place, so the elements after it keep their positions in
          // the list.
          list.emplace_back();
          continue;
        }
        if (e.isNull()) {
          e.report(diags_, ectx, "expected " + element.typeName() + ", found null");
          ok = false;
          continue;
        }
        if (auto v = read(element, e, ectx))
          list.push_back(std::move(*v));
        else
          ok = false;
      }
      if (!ok) return std::nullopt;
      return FieldValue{std::move(list)};
    }
    default:
      return readScalarKind(field, node, ctx);
  }
}

// Each `if (auto v = ...)` tests whether something was read, not what it was, so `false` and 0 are
// accepted. The node's read function is given the diagnostics, and a failure is passed on as an
// empty optional.
std::optional<FieldValue> FieldReader::readScalarKind(const FieldInfo& field, const YamlNode& node,
                                                      const DiagnosticContext& ctx) {
  switch (field.kind) {
    case FieldKind::Bool:
      if (auto v = node.readBool(diags_, ctx)) return FieldValue{*v};
      return std::nullopt;
    case FieldKind::Int:
      // Widened because integer fields are stored as 64-bit in a FieldValue; choices use the same
      // stored type.
      if (auto v = node.readInt(diags_, ctx)) return FieldValue{static_cast<std::int64_t>(*v)};
      return std::nullopt;
    case FieldKind::Float:
      // The largest float is about 3.4e38, so 1e39 is refused here, and so is -1e39 because the
      // absolute value is compared. A number within range is passed on as read, without rounding
      // it to float.
      if (auto v = node.readFloat(diags_, ctx)) {
        // Float fields are single precision: a larger number would silently become infinite.
        if (std::abs(*v) > static_cast<double>(std::numeric_limits<float>::max())) {
          node.report(diags_, ctx, "the number " + node.text() + " is too large for a float field");
          return std::nullopt;
        }
        return FieldValue{*v};
      }
      return std::nullopt;
    case FieldKind::Text:
      if (auto v = node.readString(diags_, ctx)) return FieldValue{std::move(*v)};
      return std::nullopt;
    case FieldKind::Vec2:
      if (auto v = node.readVec2(diags_, ctx)) return FieldValue{*v};
      return std::nullopt;
    case FieldKind::Vec3:
      if (auto v = node.readVec3(diags_, ctx)) return FieldValue{*v};
      return std::nullopt;
    case FieldKind::Rotation:
      // The field holds what `math::euler` makes of the three angles, not the angles themselves.
      if (auto v = node.readVec3(diags_, ctx)) return FieldValue{math::euler(*v)};
      return std::nullopt;
    case FieldKind::Choice: {
      const std::string expected = "one of " + joined(field.choices);
      // A bare number or boolean is refused even if a choice has that spelling; such a choice has
      // to be quoted in the file.
      if (!node.isScalar() || looksLikeValue(node)) {
        node.report(diags_, ctx,
                    "expected a choice name (" + expected + "), found " + node.describe());
        return std::nullopt;
      }
      auto it = std::find(field.choices.begin(), field.choices.end(), node.text());
      if (it == field.choices.end()) {
        node.report(diags_, ctx,
                    withSuggestions(
                        "unknown choice " + inQuotes(node.text()) + " (expected " + expected + ")",
                        node.text(), field.choices));
        return std::nullopt;
      }
      // The stored value is the position in `choices`: with x, y, z the name `z` is stored as 2.
      // Reordering a field's choices therefore changes the meaning of values already read.
      return FieldValue{static_cast<std::int64_t>(it - field.choices.begin())};
    }
    default:
      node.report(diags_, ctx,
                  "fields of kind " + field.typeName() + " cannot be written in scene files");
      return std::nullopt;
  }
}

std::optional<FieldValue> FieldReader::readLayerMask(const YamlNode& node,
                                                     const DiagnosticContext& ctx) {
  const std::string expected = "a list of layer numbers 0 to 31, 'all' or 'none'";
  // The two keywords count only when unquoted. A quoted 'all' goes on to the sequence check and is
  // reported there.
  if (node.isScalar() && !node.quoted() && node.text() == "all")
    return FieldValue{LayerMask::all()};
  if (node.isScalar() && !node.quoted() && node.text() == "none")
    return FieldValue{LayerMask::none()};
  if (!node.isSequence()) {
    node.report(diags_, ctx, "expected " + expected + ", found " + node.describe());
    return std::nullopt;
  }
  // Starts empty, so an empty list gives the same mask as `none`. The list [0, 3] sets bits 1 and
  // 8, which makes 9, and naming a layer twice changes nothing. The range 0 to 31 passed to
  // `readInt` keeps the shift within the 32 bits of `1u`.
  LayerMask mask = LayerMask::none();
  bool ok = true;
  for (const YamlNode& e : node.elements()) {
    if (auto layer = e.readInt(diags_, ctx, 0, 31))
      mask.bits |= 1u << *layer;
    else
      ok = false;
  }
  if (!ok) return std::nullopt;
  return FieldValue{mask};
}

// Returns the object's index, or -1 once the problem has been reported, so callers just stop on a
// negative result. The path is looked up before its look is judged: an object really named `12` is
// found, and the wording about a wrong value is used only after the lookup fails.
int FieldReader::resolveObject(const YamlNode& node, const std::string& path,
                               const DiagnosticContext& ctx) {
  FieldResolver::Found f = resolver_.object(path);
  if (f.index >= 0) return f.index;
  node.report(
      diags_, ctx,
      looksLikeValue(node) ? "expected a scene object path, found " + node.describe() : f.error);
  return -1;
}

// Accepts any scalar with text, including bare numbers, because an object or asset may be named
// like one. Callers look the name up first and use `looksLikeValue` afterwards to word the error.
std::optional<std::string> FieldReader::readName(const YamlNode& node, const DiagnosticContext& ctx,
                                                 const char* expected) {
  if (node.isScalar() && !node.text().empty()) return node.text();
  node.report(diags_, ctx, std::string("expected ") + expected + ", found " + node.describe());
  return std::nullopt;
}

std::optional<FieldValue> FieldReader::readObject(const YamlNode& node,
                                                  const DiagnosticContext& ctx) {
  auto path = readName(node, ctx, "a scene object path");
  if (!path) return std::nullopt;
  const int target = resolveObject(node, *path, ctx);
  if (target < 0) return std::nullopt;
  return FieldValue{resolver_.objectRef(target)};
}

// A null result has already been reported at `typeNode`, so callers must not report it again.
const TypeInfo* FieldReader::componentType(const YamlNode& typeNode, const DiagnosticContext& ctx,
                                           const std::string& name) {
  const TypeInfo* type = types_.find(name);
  if (!type) {
    const std::vector<std::string> names = types_.names();
    typeNode.report(diags_, ctx,
                    withSuggestions("unknown component type " + inQuotes(name), name, names));
  }
  return type;
}

std::optional<FieldValue> FieldReader::readComponent(const FieldInfo& field, const YamlNode& node,
                                                     const DiagnosticContext& ctx) {
  // `wanted` is the type the field declares and may be null, in which case any component will do.
  // `type` starts out the same and can be narrowed by the mapping form.
  const TypeInfo* wanted = field.componentType();
  YamlNode objectNode = node;
  const TypeInfo* type = wanted;
  if (node.isMap()) {
    node.checkKeys({"object", "component"}, diags_, ctx);
    // From here on the path is read from the inner node, so errors about the path point at it and
    // not at the whole mapping.
    objectNode = node.require("object", diags_, ctx);
    if (!objectNode) return std::nullopt;
    // A missing or null `component` keeps the field's own type, which makes `{object: PATH}` mean
    // the same as the plain path.
    if (YamlNode typeNode = node.get("component"); typeNode && !typeNode.isNull()) {
      auto name = readName(typeNode, ctx, "a component type name");
      if (!name) return std::nullopt;
      type = componentType(typeNode, ctx, *name);
      if (!type) return std::nullopt;
      // A named type may be more specific than the field's but not unrelated to it, otherwise the
      // field would receive a component it cannot hold.
      if (wanted && !type->isA(*wanted)) {
        typeNode.report(diags_, ctx,
                        inQuotes(*name) + " is not a " + wanted->name + ", which this field needs");
        return std::nullopt;
      }
    }
  }
  auto path = readName(objectNode, ctx, "a scene object path or {object: PATH, component: TYPE}");
  if (!path) return std::nullopt;
  const int target = resolveObject(objectNode, *path, ctx);
  if (target < 0) return std::nullopt;
  std::vector<std::string> present;
  const std::vector<const TypeInfo*> types = resolver_.componentTypes(target);
  // The first match in the resolver's order wins, and `isA` lets a derived type match its base.
  // The position `c` identifies the component in `componentRef`, so `types` must not be filtered
  // or reordered before this loop. Types passed over are collected for the error message.
  for (std::size_t c = 0; c < types.size(); ++c) {
    if (!type || types[c]->isA(*type)) return FieldValue{resolver_.componentRef(target, c)};
    present.push_back(types[c]->name);
  }
  std::string message =
      inQuotes(*path) + " has no " + (type ? type->name : std::string("")) + " component";
  if (!present.empty()) message += " (it has " + joined(present) + ")";
  objectNode.report(diags_, ctx, message);
  return std::nullopt;
}

// Templates differ from scene objects in how the name is looked up; the index found is turned into
// a reference by the same `objectRef` call.
std::optional<FieldValue> FieldReader::readTemplate(const YamlNode& node,
                                                    const DiagnosticContext& ctx) {
  auto name = readName(node, ctx, "a template name");
  if (!name) return std::nullopt;
  FieldResolver::Found f = resolver_.templateNamed(*name);
  if (f.index < 0) {
    node.report(
        diags_, ctx,
        looksLikeValue(node) ? "expected a template name, found " + node.describe() : f.error);
    return std::nullopt;
  }
  return FieldValue{resolver_.objectRef(f.index)};
}

std::optional<FieldValue> FieldReader::readAsset(const FieldInfo& field, const YamlNode& node,
                                                 const DiagnosticContext& ctx) {
  // An empty kind means the field does not say which kind it takes, and the message then asks for
  // just an asset.
  const std::string kind = field.assetKind;
  const std::string expected =
      "the name of " + (kind.empty() ? std::string("an asset") : "a " + kind + " asset");
  auto name = readName(node, ctx, expected.c_str());
  if (!name) return std::nullopt;
  // Tried before `looksLikeValue`, so an asset whose name reads as a number can be written without
  // quotes.
  if (auto ref = resolver_.asset(kind, *name)) return FieldValue{*ref};
  if (looksLikeValue(node)) {
    node.report(diags_, ctx, "expected " + expected + ", found " + node.describe());
  } else {
    const std::vector<std::string> names = resolver_.assetNames(kind);
    node.report(diags_, ctx,
                withSuggestions("unknown " + kind + " asset " + inQuotes(*name), *name, names));
  }
  return std::nullopt;
}

// Each listener is read in two stages: first its four keys, then a check that the target really
// offers the call. It joins the result only if both succeed, and the listeners keep the order of
// the file.
std::optional<FieldValue> FieldReader::readEvent(const YamlNode& node,
                                                 const DiagnosticContext& ctx) {
  if (!node.expectSequence(diags_, ctx, "a list of listeners {target, component, call, arg}"))
    return std::nullopt;
  EventValue listeners;
  bool ok = true;
  for (std::size_t i = 0; i < node.size(); ++i) {
    const YamlNode l = node[i];
    const DiagnosticContext lctx = ctx.withField(ctx.field + "[" + std::to_string(i) + "]");
    if (!l.expectMap(diags_, lctx, "a listener {target, component, call, arg}")) {
      ok = false;
      continue;
    }
    // An unknown key spoils the event, but the listener is still read so that its other mistakes
    // are reported too.
    if (!l.checkKeys({"target", "component", "call", "arg"}, diags_, lctx)) ok = false;
    ListenerValue value;
    // Stays -1 if the target is absent, is not a usable name or does not resolve. The test after
    // the keys are read covers all three cases.
    int target = -1;
    std::string targetPath;
    if (YamlNode t = l.require("target", diags_, lctx)) {
      if (auto path = readName(t, lctx, "a scene object path")) {
        targetPath = *path;
        target = resolveObject(t, *path, lctx);
      }
    }
    const YamlNode typeNode = l.get("component");
    if (typeNode && !typeNode.isNull()) {
      if (auto name = readName(typeNode, lctx, "a component type name")) {
        // Stays null if the type is unknown. The operation check below then searches all of the
        // target's components, so a wrong call can still be reported in the same pass.
        value.component = componentType(typeNode, lctx, *name);
      }
      if (!value.component) ok = false;
    }
    const YamlNode callNode = l.require("call", diags_, lctx);
    if (callNode) {
      if (auto call = readName(callNode, lctx, "an operation name"))
        value.call = *call;
      else
        ok = false;
    }
    const YamlNode argNode = l.get("arg");
    if (argNode && !argNode.isNull()) {
      if (auto arg = argNode.readString(diags_, lctx))
        value.arg = *arg;
      else
        ok = false;
    }
    // Without an object and a call name there is nothing to look the operation up on, so the
    // second stage is skipped.
    if (target < 0 || !callNode || value.call.empty()) {
      ok = false;
      continue;
    }
    // The operation must be there: on the named component type, or on some component of
    // the target.
    const OperationInfo* op = nullptr;
    // Sequences are collected beside operations because a call name may mean either; an operation
    // of that name takes precedence.
    const SequenceInfo* seq = nullptr;
    std::vector<std::string> known;
    // With no component named there is no type to miss, so this starts out true. Otherwise it
    // turns true at the first component that is of the named type.
    bool hasType = !value.component;
    // The loop does not stop at the first hit, as `known` gathers the operation names of all
    // matching components for the suggestions. `op` and `seq` each keep the first one found, in
    // component order.
    for (const TypeInfo* t : resolver_.componentTypes(target)) {
      if (value.component && !t->isA(*value.component)) continue;
      hasType = true;
      if (!op) op = t->findOperation(value.call);
      if (!seq) seq = t->findSequence(value.call);
      for (const std::string& n : t->allOperationNames())
        if (std::find(known.begin(), known.end(), n) == known.end()) known.push_back(n);
    }
    // Checked before the operation, so a target lacking the component is reported as such and not
    // as an unknown operation.
    if (value.component && !hasType) {
      typeNode.report(diags_, lctx,
                      inQuotes(targetPath) + " has no " + value.component->name + " component");
      ok = false;
      continue;
    }
    // A sequence that cannot be started is not accepted here and ends up in the unknown operation
    // error below.
    if (!op && seq && seq->startable()) {
      // A listener may start a timed sequence by name.
      if (value.arg && !seq->takesText) {
        // Reported at the `arg` node, which must exist because `value.arg` is filled from nowhere
        // else.
        argNode.report(diags_, lctx,
                       "the sequence " + inQuotes(value.call) + " takes no argument, found " +
                           argNode.describe());
        ok = false;
        continue;
      }
      value.target = resolver_.objectRef(target);
      listeners.push_back(std::move(value));
      continue;
    }
    if (!op) {
      // Says where the search took place: on the named component type, or on any component of the
      // target.
      const std::string owners = value.component
                                     ? value.component->name + " on " + inQuotes(targetPath)
                                     : "any component of " + inQuotes(targetPath);
      callNode.report(diags_, lctx,
                      withSuggestions("unknown operation " + inQuotes(value.call) + ": " + owners +
                                          " has none of that name",
                                      value.call, known));
      ok = false;
      continue;
    }
    if (value.arg && !op->takesText) {
      argNode.report(diags_, lctx,
                     "the operation " + inQuotes(value.call) + " takes no argument, found " +
                         argNode.describe());
      ok = false;
      continue;
    }
    // The reference is made only once the target, call and argument have all passed.
    value.target = resolver_.objectRef(target);
    listeners.push_back(std::move(value));
  }
  // One bad listener refuses the whole event, so a shortened list of listeners is never returned.
  if (!ok) return std::nullopt;
  return FieldValue{std::move(listeners)};
}

// Gives pairs of key text and object reference in the order of the entries. Paths are resolved
// with `below`, relative to the component's own object, and not with the scene-wide lookup that
// `resolveObject` uses.
std::optional<FieldValue> FieldReader::readObjectMap(const YamlNode& node,
                                                     const DiagnosticContext& ctx) {
  if (!node.expectMap(diags_, ctx, "a mapping of names to child paths")) return std::nullopt;
  ObjectMapValue map;
  bool ok = true;
  for (const YamlNode::Entry& e : node.entries()) {
    if (e.value.isNull()) {
      // A null path keeps the name in the map with an empty reference, so a reader of the map can
      // tell an unset name from one that was not written.
      map.emplace_back(e.key.text(), SlotId{});
      continue;
    }
    auto path = readName(e.value, ctx, "a child path");
    if (!path) {
      ok = false;
      continue;
    }
    FieldResolver::Found f = resolver_.below(*path);
    if (f.index < 0) {
      // The error is placed at the path and not at the key, and the remaining entries are still
      // checked.
      e.value.report(diags_, ctx, f.error);
      ok = false;
      continue;
    }
    map.emplace_back(e.key.text(), resolver_.objectRef(f.index));
  }
  if (!ok) return std::nullopt;
  return FieldValue{std::move(map)};
}

}  // namespace sf
