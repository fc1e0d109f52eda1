#pragma once
// Reads one component field's value by the field's kind, resolving references through a
// FieldResolver (the scene file at load time, the live scene at run time). The forms:
//
//   bool, int, float, text      a scalar (whole numbers must fit 32 bits)
//   2- and 3-vectors            [x, y], [x, y, z]
//   rotation                    Euler angles in degrees [x, y, z]
//   list                        a sequence of the element's form (`null` elements unset
//                               reference elements)
//   choice                      the choice's name
//   layer mask                  a list of layer numbers 0..31, `all` or `none`
//   scene object / transform    an object path (see SceneIndex)
//   component                   an object path: the first component there of the field's
//                               type; or {object: PATH, component: TYPE}, the first
//                               component of TYPE (which must be of the field's type)
//   object template             a template's name
//   asset                       the name of an asset of the field's kind
//   event                       a list of {target: PATH, component: TYPE, call: OPERATION,
//                               arg: TEXT}; `component` and `arg` are optional. The call must
//                               name an operation of TYPE, or without TYPE of some component
//                               of the target. `arg` is only for operations that take a text;
//                               such an operation given no `arg` is called with "".
//   map of scene objects        {NAME: PATH, ...} with each PATH relative to the
//                               component's own object (its first name is a child's)
//
// `null` leaves the field as the type's default.

#include <optional>
#include <string>

#include "platform/core/FieldValue.h"

namespace sf {

class Diagnostics;
class FieldResolver;
class TypeRegistry;
class YamlNode;
struct DiagnosticContext;
struct FieldInfo;

/// The one reader of field values: scene files at load time and scenarios (`set`, a `field`
/// expectation) at run time read values with it, each with its own FieldResolver.
class FieldReader {
 public:
  FieldReader(FieldResolver& resolver, const TypeRegistry& types, Diagnostics& diags);

  /// The value of `node` for `field`; nothing, with every error reported, when it does not
  /// fit. References are looked up through the resolver.
  std::optional<FieldValue> read(const FieldInfo& field, const YamlNode& node,
                                 const DiagnosticContext& ctx);

  /// Whether values of this field can hold references (objects, components, templates,
  /// assets, listeners), which instantiating a scene must replace.
  static bool holdsReferences(const FieldInfo& field);

 private:
  std::optional<FieldValue> readScalarKind(const FieldInfo& field, const YamlNode& node,
                                           const DiagnosticContext& ctx);
  std::optional<FieldValue> readLayerMask(const YamlNode& node, const DiagnosticContext& ctx);
  std::optional<std::string> readName(const YamlNode& node, const DiagnosticContext& ctx,
                                      const char* expected);
  std::optional<FieldValue> readObject(const YamlNode& node, const DiagnosticContext& ctx);
  std::optional<FieldValue> readComponent(const FieldInfo& field, const YamlNode& node,
                                          const DiagnosticContext& ctx);
  std::optional<FieldValue> readTemplate(const YamlNode& node, const DiagnosticContext& ctx);
  std::optional<FieldValue> readAsset(const FieldInfo& field, const YamlNode& node,
                                      const DiagnosticContext& ctx);
  std::optional<FieldValue> readEvent(const YamlNode& node, const DiagnosticContext& ctx);
  std::optional<FieldValue> readObjectMap(const YamlNode& node, const DiagnosticContext& ctx);
  int resolveObject(const YamlNode& node, const std::string& path, const DiagnosticContext& ctx);
  const TypeInfo* componentType(const YamlNode& typeNode, const DiagnosticContext& ctx,
                                const std::string& name);

  FieldResolver& resolver_;
  const TypeRegistry& types_;
  Diagnostics& diags_;
};

}  // namespace sf
