#pragma once
// Where the reader of field values (FieldReader) looks up what a value names: objects by
// path, templates by name, the components of an object and assets. A scene file being read
// answers from the file, with placeholders that instantiating the scene replaces
// (SceneFileResolver); a running scene answers with its live objects (LiveSceneResolver).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/HandleRegistry.h"

namespace sf {

class TypeInfo;

class FieldResolver {
 public:
  /// An object found by a look-up, numbered by the resolver, or -1 with `error` saying why.
  struct Found {
    int index = -1;
    std::string error;
  };

  virtual ~FieldResolver() = default;

  /// The object `path` names, written in a field of a component on the owner's object.
  virtual Found object(std::string_view path) = 0;
  /// `path` below the owner's object: its first name is one of the owner's children.
  virtual Found below(std::string_view path) = 0;
  /// The template called `name`.
  virtual Found templateNamed(std::string_view name) = 0;
  /// The types of a found object's components, in order.
  virtual std::vector<const TypeInfo*> componentTypes(int object) = 0;
  /// A reference to a found object.
  virtual SlotId objectRef(int object) = 0;
  /// A reference to the `nth` component (in componentTypes' order) of a found object.
  virtual SlotId componentRef(int object, std::size_t nth) = 0;
  /// A reference to the asset of this kind and name, or nothing when there is none.
  virtual std::optional<SlotId> asset(const std::string& kind, const std::string& name) = 0;
  /// The names of the assets of a kind, for suggestions.
  virtual std::vector<std::string> assetNames(const std::string& kind) = 0;
};

}  // namespace sf
