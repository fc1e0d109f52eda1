#pragma once
// Reads one component field's value from a scene file by the field's kind, resolving
// references through the scene's index. The forms:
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
#include <unordered_map>
#include <vector>

#include "platform/core/FieldValue.h"
#include "platform/io/SceneIndex.h"

namespace sf {

class AssetSet;
class Diagnostics;
class TypeRegistry;
class YamlNode;
struct DiagnosticContext;
struct FieldInfo;

class FieldReader {
 public:
  /// Asset uses are appended to `desc.assetUses` (each distinct asset once).
  FieldReader(SceneDescription& desc, const SceneIndex& index, const TypeRegistry& types,
              const AssetSet* assets, Diagnostics& diags);

  /// The value of `node` for `field` of a component on object `owner`; nothing, with every
  /// error reported, when it does not fit. `hasRefs` is set when the value holds references.
  std::optional<FieldValue> read(const FieldInfo& field, const YamlNode& node, int owner,
                                 const DiagnosticContext& ctx, bool& hasRefs);

 private:
  std::optional<FieldValue> readScalarKind(const FieldInfo& field, const YamlNode& node,
                                           const DiagnosticContext& ctx);
  std::optional<FieldValue> readLayerMask(const YamlNode& node, const DiagnosticContext& ctx);
  std::optional<std::string> readName(const YamlNode& node, const DiagnosticContext& ctx,
                                      const char* expected);
  std::optional<FieldValue> readObject(const YamlNode& node, int owner,
                                       const DiagnosticContext& ctx);
  std::optional<FieldValue> readComponent(const FieldInfo& field, const YamlNode& node, int owner,
                                          const DiagnosticContext& ctx);
  std::optional<FieldValue> readTemplate(const YamlNode& node, const DiagnosticContext& ctx);
  std::optional<FieldValue> readAsset(const FieldInfo& field, const YamlNode& node,
                                      const DiagnosticContext& ctx);
  std::optional<FieldValue> readEvent(const YamlNode& node, int owner,
                                      const DiagnosticContext& ctx);
  std::optional<FieldValue> readObjectMap(const YamlNode& node, int owner,
                                          const DiagnosticContext& ctx);
  int resolveObject(const YamlNode& node, const std::string& path, int owner,
                    const DiagnosticContext& ctx);

  SceneDescription& desc_;
  const SceneIndex& index_;
  const TypeRegistry& types_;
  const AssetSet* assets_;
  Diagnostics& diags_;
  std::unordered_map<std::string, std::size_t> assetIndex_;  // "kind/name" -> assetUses index
};

}  // namespace sf
