#pragma once
// How a component class describes itself. In the class:
//
//   class Gamemanager : public Behaviour {
//     SF_COMPONENT(Gamemanager, Behaviour)
//     static void describe(TypeBuilder<Gamemanager>& t);
//     ...
//   };
//
// and in its source file:
//
//   SF_DEFINE_COMPONENT(Gamemanager)
//   void Gamemanager::describe(TypeBuilder<Gamemanager>& t) {
//     t.field("pausepanel", &Gamemanager::pausepanel);
//     t.op("Paused", &Gamemanager::Paused);
//     t.sequence("Bulletinstaniate", &Gamemanager::Bulletinstaniate);
//   }

#include <limits>
#include <map>
#include <type_traits>

#include "platform/core/BlockPool.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Sequence.h"
#include "platform/core/TypeInfo.h"

namespace sf {

class Asset;

/// Declares a component class's reflection hooks and its pool (BlockPool.h). `BaseClass`
/// is its direct base.
#define SF_COMPONENT(Class, BaseClass)                                  \
 public:                                                                \
  using Base = BaseClass;                                               \
  static const ::sf::TypeInfo& staticType();                            \
  const ::sf::TypeInfo& type() const override { return staticType(); }  \
  static constexpr const char* kTypeName = #Class;                      \
  static void* operator new(std::size_t size) {                         \
    return ::sf::BlockPool::of<Class>().allocate(size);                 \
  }                                                                     \
  static void operator delete(void* block, std::size_t size) noexcept { \
    ::sf::BlockPool::of<Class>().release(block, size);                  \
  }

/// Defines the class's type description (once, in its source file).
#define SF_DEFINE_COMPONENT(Class)                                                       \
  const ::sf::TypeInfo& Class::staticType() {                                            \
    static ::sf::TypeInfo info;                                                          \
    static const bool built = (::sf::TypeBuilder<Class>::buildInto(info, #Class), true); \
    (void)built;                                                                         \
    return info;                                                                         \
  }

/// Choice (enum) fields: declare `std::vector<std::string> choiceNames(MyEnum)` next to the
/// enum, listing the names in value order starting at 0.
template <class E>
concept ChoiceEnum = std::is_enum_v<E> && requires(E e) {
  { choiceNames(e) } -> std::convertible_to<std::vector<std::string>>;
};

template <class M>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static void describe(FieldInfo& f) { f.kind = FieldKind::Bool; }
  static FieldValue encode(const bool& v) { return FieldValue{v}; }
  static bool decode(const FieldValue& x, bool& out) {
    if (auto p = x.as<bool>()) return out = *p, true;
    return false;
  }
};

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct FieldCodec<I> {
  static void describe(FieldInfo& f) { f.kind = FieldKind::Int; }
  static FieldValue encode(const I& v) { return FieldValue{static_cast<std::int64_t>(v)}; }
  static bool decode(const FieldValue& x, I& out) {
    std::int64_t v;
    if (auto p = x.as<std::int64_t>())
      v = *p;
    else if (auto d = x.as<double>(); d && *d == static_cast<double>(static_cast<std::int64_t>(*d)))
      v = static_cast<std::int64_t>(*d);
    else
      return false;
    if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
        (v > 0 &&
         static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<I>::max())))
      return false;
    out = static_cast<I>(v);
    return true;
  }
};

template <class F>
requires std::is_floating_point_v<F>
struct FieldCodec<F> {
  static void describe(FieldInfo& f) { f.kind = FieldKind::Float; }
  static FieldValue encode(const F& v) { return FieldValue{static_cast<double>(v)}; }
  static bool decode(const FieldValue& x, F& out) {
    if (auto p = x.as<double>()) return out = static_cast<F>(*p), true;
    if (auto p = x.as<std::int64_t>()) return out = static_cast<F>(*p), true;
    return false;
  }
};

template <>
struct FieldCodec<std::string> {
  static void describe(FieldInfo& f) { f.kind = FieldKind::Text; }
  static FieldValue encode(const std::string& v) { return FieldValue{v}; }
  static bool decode(const FieldValue& x, std::string& out) {
    if (auto p = x.as<std::string>()) return out = *p, true;
    return false;
  }
};

template <class V, FieldKind K>
struct PlainCodec {
  static void describe(FieldInfo& f) { f.kind = K; }
  static FieldValue encode(const V& v) { return FieldValue{v}; }
  static bool decode(const FieldValue& x, V& out) {
    if (auto p = x.as<V>()) return out = *p, true;
    return false;
  }
};
template <>
struct FieldCodec<Vec2> : PlainCodec<Vec2, FieldKind::Vec2> {};
template <>
struct FieldCodec<Vec3> : PlainCodec<Vec3, FieldKind::Vec3> {};
template <>
struct FieldCodec<Quat> : PlainCodec<Quat, FieldKind::Rotation> {};
template <>
struct FieldCodec<LayerMask> : PlainCodec<LayerMask, FieldKind::LayerMask> {};

template <ChoiceEnum E>
struct FieldCodec<E> {
  static void describe(FieldInfo& f) {
    f.kind = FieldKind::Choice;
    f.choices = choiceNames(E{});
  }
  static FieldValue encode(const E& v) { return FieldValue{static_cast<std::int64_t>(v)}; }
  static bool decode(const FieldValue& x, E& out) {
    auto n = static_cast<std::int64_t>(choiceNames(E{}).size());
    if (auto p = x.as<std::int64_t>(); p && *p >= 0 && *p < n)
      return out = static_cast<E>(*p), true;
    if (auto s = x.as<std::string>()) {
      auto names = choiceNames(E{});
      for (std::int64_t i = 0; i < n; ++i)
        if (names[static_cast<size_t>(i)] == *s) return out = static_cast<E>(i), true;
    }
    return false;
  }
};

/// References: a SlotId, or null to unset. The target's type is checked.
template <class T>
bool decodeRef(const FieldValue& x, Ref<T>& out) {
  if (x.isNull()) return out.reset(), true;
  const SlotId* id = x.as<SlotId>();
  if (!id) return false;
  if (!id->isNull()) {
    Referenceable* target = HandleRegistry::resolve(*id);
    if (target && !dynamic_cast<T*>(target)) return false;
  }
  out.setId(*id);
  return true;
}

template <class T>
struct FieldCodec<Ref<T>> {
  static void describe(FieldInfo& f) {
    if constexpr (std::is_same_v<T, SceneObject>) {
      f.kind = FieldKind::Object;
    } else if constexpr (std::is_base_of_v<Component, T>) {
      f.kind = FieldKind::Component;
      f.componentTypeOf = &T::staticType;
    } else {
      static_assert(std::is_base_of_v<Asset, T>,
                    "a Ref field must name an object, a component or an asset");
      f.kind = FieldKind::Asset;
      f.assetKind = T::kAssetKind;
    }
  }
  static FieldValue encode(const Ref<T>& v) {
    return v.assigned() ? FieldValue{v.id()} : FieldValue{};
  }
  static bool decode(const FieldValue& x, Ref<T>& out) { return decodeRef(x, out); }
};

template <>
struct FieldCodec<TemplateRef> {
  static void describe(FieldInfo& f) { f.kind = FieldKind::Template; }
  static FieldValue encode(const TemplateRef& v) {
    return v.assigned() ? FieldValue{v.id()} : FieldValue{};
  }
  static bool decode(const FieldValue& x, TemplateRef& out) {
    return decodeRef<SceneObject>(x, out);
  }
};

template <>
struct FieldCodec<Event> {
  static void describe(FieldInfo& f) { f.kind = FieldKind::Event; }
  static FieldValue encode(const Event& e);
  static bool decode(const FieldValue& x, Event& out);
};

template <>
struct FieldCodec<std::map<std::string, Ref<SceneObject>>> {
  using Map = std::map<std::string, Ref<SceneObject>>;
  static void describe(FieldInfo& f) { f.kind = FieldKind::ObjectMap; }
  static FieldValue encode(const Map& m);
  static bool decode(const FieldValue& x, Map& out);
};

template <class E>
struct FieldCodec<std::vector<E>> {
  static void describe(FieldInfo& f) {
    f.kind = FieldKind::List;
    auto element = std::make_shared<FieldInfo>();
    FieldCodec<E>::describe(*element);
    f.element = element;
  }
  static FieldValue encode(const std::vector<E>& v) {
    FieldList out;
    out.reserve(v.size());
    for (const E& e : v) out.push_back(FieldCodec<E>::encode(e));
    return FieldValue{std::move(out)};
  }
  static bool decode(const FieldValue& x, std::vector<E>& out) {
    const FieldList* list = x.as<FieldList>();
    if (!list) return x.isNull() ? (out.clear(), true) : false;
    std::vector<E> result(list->size());
    for (size_t i = 0; i < list->size(); ++i)
      if (!FieldCodec<E>::decode((*list)[i], result[i])) return false;
    out = std::move(result);
    return true;
  }
};

template <class M>
concept Reflectable = requires(FieldInfo& f, const M& m, M& out, const FieldValue& x) {
  FieldCodec<M>::describe(f);
  { FieldCodec<M>::encode(m) } -> std::same_as<FieldValue>;
  { FieldCodec<M>::decode(x, out) } -> std::same_as<bool>;
};

/// The number a by-name start passes to a sequence; throws a readable error otherwise.
float numberArgument(std::string_view sequence, std::string_view text);

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// An authored field (`authored = false` for state the code sets).
  template <Reflectable M>
  TypeBuilder& field(const char* name, M T::*member, bool authored = true) {
    auto& f = add(name, authored);
    FieldCodec<M>::describe(f);
    f.get = [member](const Component& c) {
      return FieldCodec<M>::encode(static_cast<const T&>(c).*member);
    };
    f.set = [member](Component& c, const FieldValue& x) {
      return FieldCodec<M>::decode(x, static_cast<T&>(c).*member);
    };
    if constexpr (std::is_base_of_v<RefBase, M>)
      f.refAt = [member](Component& c) -> RefBase* { return &(static_cast<T&>(c).*member); };
    return *this;
  }
  /// State set by the code: listed and settable by name, not expected in scene data.
  template <Reflectable M>
  TypeBuilder& state(const char* name, M T::*member) {
    return field(name, member, false);
  }

  /// A class-wide (static) field.
  template <Reflectable M>
  TypeBuilder& classWide(const char* name, M* variable) {
    auto& f = add(name, false);
    f.classWide = true;
    FieldCodec<M>::describe(f);
    f.get = [variable](const Component&) { return FieldCodec<M>::encode(*variable); };
    f.set = [variable](Component&, const FieldValue& x) {
      return FieldCodec<M>::decode(x, *variable);
    };
    return *this;
  }

  /// A field read and written through the class's own functions.
  template <Reflectable M>
  TypeBuilder& property(const char* name, M (T::*getter)() const, void (T::*setter)(M),
                        bool authored = true) {
    auto& f = add(name, authored);
    FieldCodec<M>::describe(f);
    f.get = [getter](const Component& c) {
      return FieldCodec<M>::encode((static_cast<const T&>(c).*getter)());
    };
    f.set = [setter](Component& c, const FieldValue& x) {
      M value{};
      if (!FieldCodec<M>::decode(x, value)) return false;
      (static_cast<T&>(c).*setter)(value);
      return true;
    };
    return *this;
  }

  /// A run-time member that scene data cannot write, listed by `streetfall types` only:
  /// `typeName` says what it holds and `show(object)` its current value as text.
  template <class Show>
  requires std::is_invocable_r_v<std::string, Show, const T&> TypeBuilder& runtimeField(
      const char* name, const char* typeName, Show show) {
    info_.runtimeFields.push_back(
        {name, typeName, [show](const Component& c) { return show(static_cast<const T&>(c)); }});
    return *this;
  }

  /// On one object, a component of this type must come before any of `Later`'s (or of a type
  /// derived from it); a scene that places them the other way round is refused, saying `why`.
  template <class Later>
  TypeBuilder& placedBefore(const char* why) {
    info_.placedBefore.push_back({&Later::staticType, why});
    return *this;
  }

  /// An operation callable by name with no argument.
  TypeBuilder& op(const char* name, void (T::*fn)()) {
    OperationInfo info;
    info.name = name;
    info.invoke = [fn](Component& c, std::string_view) { (static_cast<T&>(c).*fn)(); };
    info_.operations.push_back(std::move(info));
    return *this;
  }
  /// An operation callable by name with one text argument.
  TypeBuilder& op(const char* name, void (T::*fn)(const std::string&)) {
    OperationInfo info;
    info.name = name;
    info.takesText = true;
    info.invoke = [fn](Component& c, std::string_view arg) {
      (static_cast<T&>(c).*fn)(std::string(arg));
    };
    info_.operations.push_back(std::move(info));
    return *this;
  }
  /// An operation that takes a scene object: a listener of an object event.
  TypeBuilder& op(const char* name, void (T::*fn)(SceneObject*)) {
    OperationInfo info;
    info.name = name;
    info.invoke = [fn](Component& c, std::string_view) { (static_cast<T&>(c).*fn)(nullptr); };
    info.takesObject = true;
    info.invokeObject = [fn](Component& c, SceneObject* o) { (static_cast<T&>(c).*fn)(o); };
    info_.operations.push_back(std::move(info));
    return *this;
  }
  /// A timed sequence started by name with a number (its text argument read as a float);
  /// a text that is not a number is an error and starts nothing.
  TypeBuilder& sequence(const char* name, Sequence (T::*fn)(float)) {
    SequenceInfo info;
    info.name = name;
    info.takesText = true;
    info.makeWithText = [fn, name](Component& c, std::string_view arg) {
      return (static_cast<T&>(c).*fn)(numberArgument(name, arg));
    };
    info_.sequences.push_back(std::move(info));
    return *this;
  }
  /// A timed sequence that the code starts with arguments; listed, not startable by name.
  TypeBuilder& codeSequence(const char* name) {
    SequenceInfo info;
    info.name = name;
    info_.sequences.push_back(std::move(info));
    return *this;
  }
  /// A timed sequence startable by name.
  TypeBuilder& sequence(const char* name, Sequence (T::*fn)()) {
    SequenceInfo info;
    info.name = name;
    info.make = [fn](Component& c) { return (static_cast<T&>(c).*fn)(); };
    info.member = static_cast<SequenceMember>(fn);
    info_.sequences.push_back(std::move(info));
    return *this;
  }
  TypeBuilder& markBehaviour() {
    info_.behaviour = true;
    return *this;
  }
  TypeBuilder& summary(const char* text) {
    info_.summary = text;
    return *this;
  }

  /// Fills `info` in place: labels point into it, so it must not move afterwards.
  static void buildInto(TypeInfo& info, const char* name) {
    info.name = name;
    if constexpr (!std::is_same_v<T, Component>) info.base = &T::Base::staticType();
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      info.factory = [] { return std::unique_ptr<Component>(new T()); };
    if constexpr (!std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>)
      info.steps |= kStepUpdate;
    if constexpr (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>)
      info.steps |= kStepPhysics;
    if constexpr (!std::is_same_v<decltype(&T::onAfterUpdate), void (Component::*)()>)
      info.steps |= kStepAfterUpdate;
    info.behaviour = info.base && info.base->behaviour;
    TypeBuilder builder(info);
    if constexpr (requires { T::describe(builder); }) T::describe(builder);
    for (auto& f : info.fields) f->label = RefLabel{info.name.c_str(), f->name.c_str()};
  }

 private:
  FieldInfo& add(const char* name, bool authored) {
    auto f = std::make_shared<FieldInfo>();
    f->name = name;
    f->authored = authored;
    info_.fields.push_back(f);
    return *f;
  }
  TypeInfo& info_;
};

}  // namespace sf
