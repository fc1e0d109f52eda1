/*
 * Turns a scenario's authored value into a reflected field value, prints field values for the
 * trace and compares two of them. Conversion hands the authored node to the scene file reader,
 * with references resolved against the running scene, and gathers the reader's messages into one
 * error text. Printing and comparing pick their rule from the type held in the value, and both
 * recurse into lists. Nothing is kept between calls.
 */
#include "app/FieldText.h"

#include "app/TextFormat.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/TypeRegistry.h"
#include "platform/io/FieldReader.h"
#include "platform/io/LiveSceneResolver.h"

namespace sf {

std::optional<FieldValue> toFieldValue(const ScenarioValue& v, const FieldInfo& f, Runtime& rt,
                                       std::string& error) {
  // Null is answered before the kind check, so an event or object map field accepts it too, and
  // the error text is left untouched.
  if (v.isNull()) return FieldValue{};
  if (f.kind == FieldKind::Event || f.kind == FieldKind::ObjectMap) {
    error = "a scenario cannot set " + f.typeName() + " fields";
    return std::nullopt;
  }
  Diagnostics diags;
  LiveSceneResolver resolver(rt);
  auto value = FieldReader(resolver, TypeRegistry::global(), diags).read(f, v.node, {});
  // The reader reports through the local diagnostics, so a failed read joins their messages here:
  // "a" and "b" become "a; b". The clearing matters because the separator depends on whether the
  // text is still empty.
  if (!value) {
    error.clear();
    for (const Diagnostic& d : diags.all()) error += (error.empty() ? "" : "; ") + d.message;
  }
  return value;
}

std::string formatFieldValue(const FieldValue& value, const FieldInfo* field) {
  struct Visitor {
    const FieldInfo* field;
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const {
      // The sign is tested before the cast, since a negative index would turn into a huge unsigned
      // one. With two choices, 1 prints the second name while 2 falls through and prints as a
      // plain number.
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
      // The text starts as "[", so a size above 1 means a layer is already written. Layers 0 and 5
      // print as "[0, 5]".
      for (int i = 0; i < 32; ++i)
        if (m.contains(i)) s += (s.size() > 1 ? ", " : "") + std::to_string(i);
      return s + "]";
    }
    std::string operator()(const SlotId& id) const {
      Referenceable* r = HandleRegistry::resolve(id);
      // An id that was never set and one whose object is gone both resolve to nothing; the id
      // itself tells them apart.
      if (!r) return id.isNull() ? "null" : "(destroyed)";
      if (auto* o = dynamic_cast<SceneObject*>(r)) return o->path();
      if (auto* c = dynamic_cast<Component*>(r))
        return c->type().name + " on " + c->sceneObject().path();
      if (auto* a = dynamic_cast<Asset*>(r)) return a->name();
      return "?";
    }
    std::string operator()(const FieldList& list) const {
      std::string s = "[";
      // Elements are printed with the element's own field description, so a list of choices shows
      // names. Without a description they print as numbers.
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
  // Integers and doubles compare as one kind, so 5 matches 5.0. Without `near` the tolerance grows
  // with the expected value: 1e-6 up to a magnitude of 1, and 0.001 at 1000.
  auto num = [](const FieldValue& v) -> std::optional<double> {
    if (auto d = v.as<double>()) return *d;
    if (auto i = v.as<std::int64_t>()) return static_cast<double>(*i);
    return std::nullopt;
  };
  // Without `near`, numbers match at the precision of a float field (0.1 authored is 0.1).
  if (auto x = num(a), y = num(e); x && y)
    return std::abs(*x - *y) <= (near ? tol : 1e-6 * std::max(1.0, std::abs(*y)));
  // The tolerance bounds the distance, not the separate components: with `near` 0.1, being off by
  // 0.08 in both x and y is about 0.113 apart and does not match.
  if (auto x = a.as<Vec3>(), y = e.as<Vec3>(); x && y) return glm::length(*x - *y) <= tol + 1e-9;
  if (auto x = a.as<Vec2>(), y = e.as<Vec2>(); x && y) return glm::length(*x - *y) <= tol + 1e-9;
  // A `near` below 1e-3 has no effect on rotations, as that is the smallest tolerance used for the
  // angle between them.
  if (auto x = a.as<Quat>(), y = e.as<Quat>(); x && y)
    return math::angle(*x, *y) <= std::max(tol, 1e-3);
  if (auto x = a.as<FieldList>(), y = e.as<FieldList>(); x && y) {
    if (x->size() != y->size()) return false;
    for (size_t i = 0; i < x->size(); ++i)
      if (!fieldValuesMatch((*x)[i], (*y)[i], near)) return false;
    return true;
  }
  if (a.isNull() && e.isNull()) return true;
  // An expected null matches an actual reference that resolves to nothing, so a destroyed object
  // counts as null as well as an unset slot.
  if (auto x = a.as<SlotId>(); x && e.isNull()) return HandleRegistry::resolve(*x) == nullptr;
  if (auto x = a.as<SlotId>(), y = e.as<SlotId>(); x && y) return *x == *y;
  if (auto x = a.as<bool>(), y = e.as<bool>(); x && y) return *x == *y;
  if (auto x = a.as<std::string>(), y = e.as<std::string>(); x && y) return *x == *y;
  if (auto x = a.as<LayerMask>(), y = e.as<LayerMask>(); x && y) return *x == *y;
  // Values of different kinds end here, such as text against a bool.
  return false;
}

}  // namespace sf
