#include "platform/io/FieldReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/core/LayerMask.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/AssetSet.h"
#include "platform/io/Diagnostics.h"
#include "platform/io/YamlReader.h"

namespace sf {

namespace {

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

/// An unquoted number or boolean: most likely a value given where a name was expected.
bool looksLikeValue(const YamlNode& n) {
  return n.isScalar() && !n.quoted() && (n.asBool() || n.asFloat());
}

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

FieldReader::FieldReader(SceneDescription& desc, const SceneIndex& index, const TypeRegistry& types,
                         const AssetSet* assets, Diagnostics& diags)
    : desc_(desc), index_(index), types_(types), assets_(assets), diags_(diags) {}

std::optional<FieldValue> FieldReader::read(const FieldInfo& field, const YamlNode& node, int owner,
                                            const DiagnosticContext& ctx, bool& hasRefs) {
  switch (field.kind) {
    case FieldKind::LayerMask:
      return readLayerMask(node, ctx);
    case FieldKind::Object:
      hasRefs = true;
      return readObject(node, owner, ctx);
    case FieldKind::Component:
      hasRefs = true;
      return readComponent(field, node, owner, ctx);
    case FieldKind::Template:
      hasRefs = true;
      return readTemplate(node, ctx);
    case FieldKind::Asset:
      hasRefs = true;
      return readAsset(field, node, ctx);
    case FieldKind::Event:
      hasRefs = true;
      return readEvent(node, owner, ctx);
    case FieldKind::ObjectMap:
      hasRefs = true;
      return readObjectMap(node, owner, ctx);
    case FieldKind::List: {
      if (!field.element) return std::nullopt;
      const FieldInfo& element = *field.element;
      // A list of choices may name one choice on its own (`freeze: all`).
      if (element.kind == FieldKind::Choice && node.isScalar() &&
          std::find(element.choices.begin(), element.choices.end(), node.text()) !=
              element.choices.end()) {
        auto v = read(element, node, owner, ctx, hasRefs);
        if (!v) return std::nullopt;
        return FieldValue{FieldList{std::move(*v)}};
      }
      if (!node.expectSequence(diags_, ctx, "a list of " + element.typeName())) return std::nullopt;
      FieldList list;
      list.reserve(node.size());
      bool ok = true;
      for (std::size_t i = 0; i < node.size(); ++i) {
        const YamlNode e = node[i];
        const DiagnosticContext ectx = ctx.withField(ctx.field + "[" + std::to_string(i) + "]");
        if (e.isNull() && isReferenceKind(element.kind)) {
          list.emplace_back();
          continue;
        }
        if (e.isNull()) {
          e.report(diags_, ectx, "expected " + element.typeName() + ", found null");
          ok = false;
          continue;
        }
        if (auto v = read(element, e, owner, ectx, hasRefs))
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

std::optional<FieldValue> FieldReader::readScalarKind(const FieldInfo& field, const YamlNode& node,
                                                      const DiagnosticContext& ctx) {
  switch (field.kind) {
    case FieldKind::Bool:
      if (auto v = node.readBool(diags_, ctx)) return FieldValue{*v};
      return std::nullopt;
    case FieldKind::Int:
      if (auto v = node.readInt(diags_, ctx)) return FieldValue{static_cast<std::int64_t>(*v)};
      return std::nullopt;
    case FieldKind::Float:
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
      if (auto v = node.readVec3(diags_, ctx)) return FieldValue{math::euler(*v)};
      return std::nullopt;
    case FieldKind::Choice: {
      const std::string expected = "one of " + joined(field.choices);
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
  if (node.isScalar() && !node.quoted() && node.text() == "all")
    return FieldValue{LayerMask::all()};
  if (node.isScalar() && !node.quoted() && node.text() == "none")
    return FieldValue{LayerMask::none()};
  if (!node.isSequence()) {
    node.report(diags_, ctx, "expected " + expected + ", found " + node.describe());
    return std::nullopt;
  }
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

int FieldReader::resolveObject(const YamlNode& node, const std::string& path, int owner,
                               const DiagnosticContext& ctx) {
  SceneIndex::Found f = index_.object(path, owner);
  if (f.index >= 0) return f.index;
  node.report(
      diags_, ctx,
      looksLikeValue(node) ? "expected a scene object path, found " + node.describe() : f.error);
  return -1;
}

std::optional<std::string> FieldReader::readName(const YamlNode& node, const DiagnosticContext& ctx,
                                                 const char* expected) {
  if (node.isScalar() && !node.text().empty()) return node.text();
  node.report(diags_, ctx, std::string("expected ") + expected + ", found " + node.describe());
  return std::nullopt;
}

std::optional<FieldValue> FieldReader::readObject(const YamlNode& node, int owner,
                                                  const DiagnosticContext& ctx) {
  auto path = readName(node, ctx, "a scene object path");
  if (!path) return std::nullopt;
  const int target = resolveObject(node, *path, owner, ctx);
  if (target < 0) return std::nullopt;
  return FieldValue{SceneDescription::placeholder(SceneDescription::RefKind::Object,
                                                  static_cast<std::size_t>(target))};
}

std::optional<FieldValue> FieldReader::readComponent(const FieldInfo& field, const YamlNode& node,
                                                     int owner, const DiagnosticContext& ctx) {
  const TypeInfo* wanted = field.componentType();
  YamlNode objectNode = node;
  const TypeInfo* type = wanted;
  if (node.isMap()) {
    node.checkKeys({"object", "component"}, diags_, ctx);
    objectNode = node.require("object", diags_, ctx);
    if (!objectNode) return std::nullopt;
    if (YamlNode typeNode = node.get("component"); typeNode && !typeNode.isNull()) {
      auto name = readName(typeNode, ctx, "a component type name");
      if (!name) return std::nullopt;
      type = types_.find(*name);
      if (!type) {
        const std::vector<std::string> names = types_.names();
        typeNode.report(diags_, ctx,
                        withSuggestions("unknown component type " + inQuotes(*name), *name, names));
        return std::nullopt;
      }
      if (wanted && !type->isA(*wanted)) {
        typeNode.report(diags_, ctx,
                        inQuotes(*name) + " is not a " + wanted->name + ", which this field needs");
        return std::nullopt;
      }
    }
  }
  auto path = readName(objectNode, ctx, "a scene object path or {object: PATH, component: TYPE}");
  if (!path) return std::nullopt;
  const int target = resolveObject(objectNode, *path, owner, ctx);
  if (target < 0) return std::nullopt;
  std::vector<std::string> present;
  for (int c : index_.componentsOf(target)) {
    const TypeInfo* t = desc_.components[static_cast<std::size_t>(c)].type;
    if (!type || t->isA(*type))
      return FieldValue{SceneDescription::placeholder(SceneDescription::RefKind::Component,
                                                      static_cast<std::size_t>(c))};
    present.push_back(t->name);
  }
  std::string message =
      inQuotes(*path) + " has no " + (type ? type->name : std::string("")) + " component";
  if (!present.empty()) message += " (it has " + joined(present) + ")";
  objectNode.report(diags_, ctx, message);
  return std::nullopt;
}

std::optional<FieldValue> FieldReader::readTemplate(const YamlNode& node,
                                                    const DiagnosticContext& ctx) {
  auto name = readName(node, ctx, "a template name");
  if (!name) return std::nullopt;
  SceneIndex::Found f = index_.templateNamed(*name);
  if (f.index < 0) {
    node.report(
        diags_, ctx,
        looksLikeValue(node) ? "expected a template name, found " + node.describe() : f.error);
    return std::nullopt;
  }
  return FieldValue{SceneDescription::placeholder(SceneDescription::RefKind::Object,
                                                  static_cast<std::size_t>(f.index))};
}

std::optional<FieldValue> FieldReader::readAsset(const FieldInfo& field, const YamlNode& node,
                                                 const DiagnosticContext& ctx) {
  const std::string kind = field.assetKind;
  const std::string expected =
      "the name of " + (kind.empty() ? std::string("an asset") : "a " + kind + " asset");
  auto name = readName(node, ctx, expected.c_str());
  if (!name) return std::nullopt;
  if (!assets_ || !assets_->has(kind, *name)) {
    if (looksLikeValue(node)) {
      node.report(diags_, ctx, "expected " + expected + ", found " + node.describe());
    } else {
      const std::vector<std::string> names =
          assets_ ? assets_->names(kind) : std::vector<std::string>{};
      node.report(diags_, ctx,
                  withSuggestions("unknown " + kind + " asset " + inQuotes(*name), *name, names));
    }
    return std::nullopt;
  }
  const std::string key = kind + "/" + *name;
  auto [it, added] = assetIndex_.emplace(key, desc_.assetUses.size());
  if (added) desc_.assetUses.push_back({kind, *name});
  return FieldValue{SceneDescription::placeholder(SceneDescription::RefKind::Asset, it->second)};
}

std::optional<FieldValue> FieldReader::readEvent(const YamlNode& node, int owner,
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
    if (!l.checkKeys({"target", "component", "call", "arg"}, diags_, lctx)) ok = false;
    ListenerValue value;
    int target = -1;
    std::string targetPath;
    if (YamlNode t = l.require("target", diags_, lctx)) {
      if (auto path = readName(t, lctx, "a scene object path")) {
        targetPath = *path;
        target = resolveObject(t, *path, owner, lctx);
      }
    }
    const YamlNode typeNode = l.get("component");
    if (typeNode && !typeNode.isNull()) {
      if (auto name = readName(typeNode, lctx, "a component type name")) {
        value.component = types_.find(*name);
        if (!value.component) {
          const std::vector<std::string> names = types_.names();
          typeNode.report(
              diags_, lctx,
              withSuggestions("unknown component type " + inQuotes(*name), *name, names));
        }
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
    if (target < 0 || !callNode || value.call.empty()) {
      ok = false;
      continue;
    }
    // The operation must be there: on the named component type, or on some component of
    // the target.
    const OperationInfo* op = nullptr;
    const SequenceInfo* seq = nullptr;
    std::vector<std::string> known;
    bool hasType = !value.component;
    for (int c : index_.componentsOf(target)) {
      const TypeInfo* t = desc_.components[static_cast<std::size_t>(c)].type;
      if (value.component && !t->isA(*value.component)) continue;
      hasType = true;
      if (!op) op = t->findOperation(value.call);
      if (!seq) seq = t->findSequence(value.call);
      for (const std::string& n : t->allOperationNames())
        if (std::find(known.begin(), known.end(), n) == known.end()) known.push_back(n);
    }
    if (value.component && !hasType) {
      typeNode.report(diags_, lctx,
                      inQuotes(targetPath) + " has no " + value.component->name + " component");
      ok = false;
      continue;
    }
    if (!op && seq && seq->startable()) {
      // A listener may start a timed sequence by name.
      if (value.arg && !seq->takesText) {
        argNode.report(diags_, lctx,
                       "the sequence " + inQuotes(value.call) + " takes no argument, found " +
                           argNode.describe());
        ok = false;
        continue;
      }
      value.target = SceneDescription::placeholder(SceneDescription::RefKind::Object,
                                                   static_cast<std::size_t>(target));
      listeners.push_back(std::move(value));
      continue;
    }
    if (!op) {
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
    value.target = SceneDescription::placeholder(SceneDescription::RefKind::Object,
                                                 static_cast<std::size_t>(target));
    listeners.push_back(std::move(value));
  }
  if (!ok) return std::nullopt;
  return FieldValue{std::move(listeners)};
}

std::optional<FieldValue> FieldReader::readObjectMap(const YamlNode& node, int owner,
                                                     const DiagnosticContext& ctx) {
  if (!node.expectMap(diags_, ctx, "a mapping of names to child paths")) return std::nullopt;
  ObjectMapValue map;
  bool ok = true;
  for (const YamlNode::Entry& e : node.entries()) {
    if (e.value.isNull()) {
      map.emplace_back(e.key.text(), SlotId{});
      continue;
    }
    auto path = readName(e.value, ctx, "a child path");
    if (!path) {
      ok = false;
      continue;
    }
    SceneIndex::Found f = index_.below(*path, owner);
    if (f.index < 0) {
      e.value.report(diags_, ctx, f.error);
      ok = false;
      continue;
    }
    map.emplace_back(e.key.text(),
                     SceneDescription::placeholder(SceneDescription::RefKind::Object,
                                                   static_cast<std::size_t>(f.index)));
  }
  if (!ok) return std::nullopt;
  return FieldValue{std::move(map)};
}

}  // namespace sf
