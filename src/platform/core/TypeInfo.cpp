/*
 * Answers questions about a component type from the description TypeBuilder filled in: look-ups by
 * name, whole-chain listings, readable type names, creation and reference labelling. Each TypeInfo
 * holds only its own class's entries, so the look-ups and listings follow `base` until it is null.
 * Look-ups return pointers into the description, or null when nothing in the chain matches, and
 * callers own none of them.
 */
#include "platform/core/TypeInfo.h"

#include <charconv>
#include <stdexcept>

#include "platform/core/Component.h"
#include "platform/core/NumberText.h"

namespace sf {

const char* toString(FieldKind kind) {
  switch (kind) {
    case FieldKind::Bool:
      return "bool";
    case FieldKind::Int:
      return "int";
    case FieldKind::Float:
      return "float";
    case FieldKind::Text:
      return "text";
    case FieldKind::Vec2:
      return "2-vector";
    case FieldKind::Vec3:
      return "3-vector";
    case FieldKind::Rotation:
      return "rotation";
    case FieldKind::Choice:
      return "choice";
    case FieldKind::LayerMask:
      return "layer mask";
    case FieldKind::Object:
      return "scene object";
    case FieldKind::Component:
      return "component";
    case FieldKind::Template:
      return "object template";
    case FieldKind::Asset:
      return "asset";
    case FieldKind::Event:
      return "event";
    case FieldKind::List:
      return "list";
    case FieldKind::ObjectMap:
      return "map of scene objects";
  }
  return "?";
}

const char* toString(CallStatus status) {
  switch (status) {
    case CallStatus::Ok:
      return "ok";
    case CallStatus::UnknownOperation:
      return "no such operation";
    case CallStatus::NeedsArgument:
      return "the operation needs a text argument";
    case CallStatus::TakesNoArgument:
      return "the operation takes no argument";
    case CallStatus::Failed:
      return "the operation failed";
    case CallStatus::UnknownSequence:
      return "no such sequence";
  }
  return "?";
}

// Recurses through `element` for lists, so a list of lists of floats reads "list of list of
// float". A component or asset field without a more exact type falls back to the plain kind name.
std::string FieldInfo::typeName() const {
  switch (kind) {
    case FieldKind::Component:
      return componentTypeOf ? componentTypeOf().name : "component";
    case FieldKind::Asset:
      return assetKind.empty() ? "asset" : assetKind + " asset";
    case FieldKind::Choice: {
      std::string s = "choice (";
      // The separator goes before every choice but the first: choices A and B give "choice (A |
      // B)", and no choices give "choice ()".
      for (size_t i = 0; i < choices.size(); ++i) s += (i ? " | " : "") + choices[i];
      return s + ")";
    }
    case FieldKind::List:
      return "list of " + (element ? element->typeName() : std::string("?"));
    default:
      return toString(kind);
  }
}

// Compares addresses, not names, which works because staticType() returns the same static object
// for a class on every call. A type counts as its own kind.
bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

// The most derived class is searched first, so a field redeclared under the same name hides the
// one in its base.
const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f->name == n) return f.get();
  return nullptr;
}

const OperationInfo* TypeInfo::findOperation(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& op : t->operations)
      if (op.name == n) return &op;
  return nullptr;
}

const SequenceInfo* TypeInfo::findSequence(std::string_view n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& s : t->sequences)
      if (s.name == n) return &s;
  return nullptr;
}

// Only sequences registered with a no-argument member function store `member`; number-taking and
// code-started ones leave it null and are found by name instead.
const SequenceInfo* TypeInfo::findSequence(SequenceMember member) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& s : t->sequences)
      if (s.member == member) return &s;
  return nullptr;
}

// The chain is collected from derived to base and then walked backwards, which puts base fields
// first while keeping each class's own declaration order.
std::vector<const FieldInfo*> TypeInfo::allFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : (*it)->fields) out.push_back(f.get());
  return out;
}

std::vector<const RuntimeFieldInfo*> TypeInfo::allRuntimeFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
  std::vector<const RuntimeFieldInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const auto& f : (*it)->runtimeFields) out.push_back(&f);
  return out;
}

std::vector<std::string> TypeInfo::allFieldNames() const {
  std::vector<std::string> out;
  for (const FieldInfo* f : allFields()) out.push_back(f->name);
  return out;
}

// Unlike allFields, this lists the most derived class first, and a name declared at two levels
// appears twice.
std::vector<std::string> TypeInfo::allOperationNames() const {
  std::vector<std::string> out;
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& op : t->operations) out.push_back(op.name);
  return out;
}

std::vector<std::string> TypeInfo::allSequenceNames() const {
  std::vector<std::string> out;
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& s : t->sequences) out.push_back(s.name);
  return out;
}

float numberArgument(std::string_view sequence, std::string_view text) {
  float value = 0.0f;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = numberFromChars(text.data(), end, value);
  // The whole text must be used up: "1.5" passes, while "1.5s" stops before the end and throws, as
  // does an empty text. The throw comes before the sequence function is called, so nothing starts.
  if (ec != std::errc{} || ptr != end || text.empty())
    throw std::invalid_argument("sequence '" + std::string(sequence) + "' takes a number, found '" +
                                std::string(text) + "'");
  return value;
}

// Null when the type has no factory, as with abstract classes or those without a default
// constructor; otherwise the caller owns the new component.
std::unique_ptr<Component> TypeInfo::create() const { return factory ? factory() : nullptr; }

// The reference keeps a pointer to the label inside the FieldInfo, so the description must outlive
// the component. Only fields that are themselves references have `refAt`; references inside a list
// or map are not labelled here.
void TypeInfo::labelReferences(Component& c) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (const auto& f : t->fields)
      if (f->refAt)
        if (RefBase* r = f->refAt(c)) r->setLabel(&f->label);
}

}  // namespace sf
