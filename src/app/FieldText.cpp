#include "app/FieldText.h"

#include "app/TextFormat.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeInfo.h"

namespace sf {

namespace {

std::optional<FieldValue> fail(std::string& error, std::string message) {
  error = std::move(message);
  return std::nullopt;
}

const char* kindOf(const ScenarioValue& v) {
  switch (v.kind) {
    case ScenarioValue::Kind::Null:
      return "null";
    case ScenarioValue::Kind::Bool:
      return "a bool";
    case ScenarioValue::Kind::Int:
      return "an integer";
    case ScenarioValue::Kind::Float:
      return "a number";
    case ScenarioValue::Kind::Text:
      return "a text";
    case ScenarioValue::Kind::List:
      return "a list";
    case ScenarioValue::Kind::Map:
      return "a map";
  }
  return "a value";
}

std::optional<FieldValue> objectByPath(const std::string& path, Runtime& rt, std::string& error) {
  Scene* scene = rt.scene();
  int matches = 0;
  SceneObject* o = scene ? scene->findPath(path, &matches) : nullptr;
  if (!o) return fail(error, "no object at path '" + path + "'");
  if (matches > 1)
    return fail(error, "the path '" + path + "' names " + std::to_string(matches) + " objects");
  return FieldValue{o->slotId()};
}

}  // namespace

std::optional<FieldValue> toFieldValue(const ScenarioValue& v, const FieldInfo& f, Runtime& rt,
                                       std::string& error) {
  using K = ScenarioValue::Kind;
  if (v.kind == K::Null) return FieldValue{};
  std::string expected = "expected " + f.typeName() + ", found " + kindOf(v);
  switch (f.kind) {
    case FieldKind::Bool:
      if (v.kind == K::Bool) return FieldValue{v.boolean};
      return fail(error, expected);
    case FieldKind::Int:
      if (v.kind == K::Int) return FieldValue{v.integer};
      return fail(error, expected);
    case FieldKind::Float:
      if (v.isNumber()) return FieldValue{v.number};
      return fail(error, expected);
    case FieldKind::Text:
      if (v.kind == K::List || v.kind == K::Map) return fail(error, expected);
      return FieldValue{v.text};
    case FieldKind::Vec2:
      if (v.kind == K::List && v.list.size() == 2 && v.list[0].isNumber() && v.list[1].isNumber())
        return FieldValue{
            Vec2{static_cast<float>(v.list[0].number), static_cast<float>(v.list[1].number)}};
      return fail(error, "expected [x, y]");
    case FieldKind::Vec3:
      if (auto p = v.asVec3()) return FieldValue{*p};
      return fail(error, "expected [x, y, z]");
    case FieldKind::Rotation:
      if (auto p = v.asVec3()) return FieldValue{math::euler(*p)};
      return fail(error, "expected Euler angles [x, y, z]");
    case FieldKind::Choice:
      for (size_t i = 0; i < f.choices.size(); ++i)
        if (f.choices[i] == v.text) return FieldValue{static_cast<std::int64_t>(i)};
      return fail(error, expected);
    case FieldKind::LayerMask: {
      if (v.kind == K::Text && v.text == "all") return FieldValue{LayerMask::all()};
      if (v.kind == K::Text && v.text == "none") return FieldValue{LayerMask::none()};
      if (v.kind != K::List) return fail(error, "expected a list of layers, all or none");
      LayerMask m = LayerMask::none();
      for (const auto& e : v.list) {
        if (e.kind != K::Int || e.integer < 0 || e.integer > 31)
          return fail(error, "layers are 0 to 31");
        m.bits |= 1u << e.integer;
      }
      return FieldValue{m};
    }
    case FieldKind::Object:
      if (v.kind != K::Text) return fail(error, "expected a scene object path");
      return objectByPath(v.text, rt, error);
    case FieldKind::Template: {
      if (v.kind != K::Text) return fail(error, "expected a template name");
      if (rt.scene())
        if (SceneObject* t = rt.scene()->findTemplate(v.text)) return FieldValue{t->slotId()};
      return objectByPath(v.text, rt, error);
    }
    case FieldKind::Component: {
      if (v.kind != K::Text)
        return fail(error, "expected the path of an object with a " + f.typeName());
      auto obj = objectByPath(v.text, rt, error);
      if (!obj) return obj;
      auto* o = static_cast<SceneObject*>(HandleRegistry::resolve(*obj->as<SlotId>()));
      const TypeInfo* type = f.componentType();
      Component* c = type ? o->getComponent(*type) : nullptr;
      if (!c) return fail(error, "'" + v.text + "' has no " + f.typeName());
      return FieldValue{c->slotId()};
    }
    case FieldKind::Asset: {
      if (v.kind != K::Text) return fail(error, "expected an asset name");
      if (Asset* a = rt.assets().find(f.assetKind, v.text)) return FieldValue{a->slotId()};
      return fail(error, "no " + f.assetKind + " asset named '" + v.text + "'");
    }
    case FieldKind::List: {
      if (v.kind != K::List || !f.element) return fail(error, expected);
      FieldList out;
      for (const auto& e : v.list) {
        auto x = toFieldValue(e, *f.element, rt, error);
        if (!x) return x;
        out.push_back(std::move(*x));
      }
      return FieldValue{std::move(out)};
    }
    case FieldKind::Event:
    case FieldKind::ObjectMap:
      return fail(error, "a scenario cannot set " + f.typeName() + " fields");
  }
  return fail(error, expected);
}

std::string formatFieldValue(const FieldValue& value, const FieldInfo* field) {
  struct Visitor {
    const FieldInfo* field;
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const {
      if (field && field->kind == FieldKind::Choice && i >= 0 &&
          static_cast<size_t>(i) < field->choices.size())
        return field->choices[static_cast<size_t>(i)];
      return std::to_string(i);
    }
    std::string operator()(double d) const { return formatNumber(d); }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const Vec2& v) const {
      return "[" + formatNumber(v.x) + ", " + formatNumber(v.y) + "]";
    }
    std::string operator()(const Vec3& v) const { return formatVector(v); }
    std::string operator()(const Quat& q) const { return (*this)(math::toEuler(q)); }
    std::string operator()(const LayerMask& m) const {
      std::string s = "[";
      for (int i = 0; i < 32; ++i)
        if (m.contains(i)) s += (s.size() > 1 ? ", " : "") + std::to_string(i);
      return s + "]";
    }
    std::string operator()(const SlotId& id) const {
      Referenceable* r = HandleRegistry::resolve(id);
      if (!r) return id.isNull() ? "null" : "(destroyed)";
      if (auto* o = dynamic_cast<SceneObject*>(r)) return o->path();
      if (auto* c = dynamic_cast<Component*>(r))
        return c->type().name + " on " + c->sceneObject().path();
      if (auto* a = dynamic_cast<Asset*>(r)) return a->name();
      return "?";
    }
    std::string operator()(const FieldList& list) const {
      std::string s = "[";
      Visitor inner{field ? field->element.get() : nullptr};
      for (size_t i = 0; i < list.size(); ++i) s += (i ? ", " : "") + std::visit(inner, list[i].v);
      return s + "]";
    }
    std::string operator()(const EventValue& e) const {
      return std::to_string(e.size()) + " listeners";
    }
    std::string operator()(const ObjectMapValue& m) const {
      return std::to_string(m.size()) + " entries";
    }
  };
  return std::visit(Visitor{field}, value.v);
}

bool fieldValuesMatch(const FieldValue& a, const FieldValue& e, std::optional<double> near) {
  double tol = near.value_or(0.0);
  auto num = [](const FieldValue& v) -> std::optional<double> {
    if (auto d = v.as<double>()) return *d;
    if (auto i = v.as<std::int64_t>()) return static_cast<double>(*i);
    return std::nullopt;
  };
  // Without `near`, numbers match at the precision of a float field (0.1 authored is 0.1).
  if (auto x = num(a), y = num(e); x && y)
    return std::abs(*x - *y) <= (near ? tol : 1e-6 * std::max(1.0, std::abs(*y)));
  if (auto x = a.as<Vec3>(), y = e.as<Vec3>(); x && y) return glm::length(*x - *y) <= tol + 1e-9;
  if (auto x = a.as<Vec2>(), y = e.as<Vec2>(); x && y) return glm::length(*x - *y) <= tol + 1e-9;
  if (auto x = a.as<Quat>(), y = e.as<Quat>(); x && y)
    return math::angle(*x, *y) <= std::max(tol, 1e-3);
  if (auto x = a.as<FieldList>(), y = e.as<FieldList>(); x && y) {
    if (x->size() != y->size()) return false;
    for (size_t i = 0; i < x->size(); ++i)
      if (!fieldValuesMatch((*x)[i], (*y)[i], near)) return false;
    return true;
  }
  if (a.isNull() && e.isNull()) return true;
  if (auto x = a.as<SlotId>(); x && e.isNull()) return HandleRegistry::resolve(*x) == nullptr;
  if (auto x = a.as<SlotId>(), y = e.as<SlotId>(); x && y) return *x == *y;
  if (auto x = a.as<bool>(), y = e.as<bool>(); x && y) return *x == *y;
  if (auto x = a.as<std::string>(), y = e.as<std::string>(); x && y) return *x == *y;
  if (auto x = a.as<LayerMask>(), y = e.as<LayerMask>(); x && y) return *x == *y;
  return false;
}

}  // namespace sf
