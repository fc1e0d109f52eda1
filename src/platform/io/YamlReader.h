#pragma once
// The YAML reading layer shared by every file reader (scenes, assets, templates, the build,
// scenarios). It reads a whole document with libyaml's event parser into a tree of our own,
// so no libyaml type appears here, keeps the line and column of every node, and turns every
// fault into a Diagnostic with file, line and column instead of an exception:
//
// - syntax errors (one per document: the parser cannot go on after one);
// - duplicate keys in any mapping, and lists or mappings used as keys;
// - a quoted text left open at the end of the file;
// - more than one document in a file;
// - a path that is not a regular file (a directory, a named pipe, a device);
// - pathological input: more bytes, nesting levels or nodes than YamlLimits allows.
//
// Anchors and aliases are allowed. An alias shares the anchored node instead of copying
// it, and each alias counts the anchored node's whole size against YamlLimits::maxNodes and
// its height against YamlLimits::maxDepth, so an alias bomb is refused before any walker
// of the tree could be made to visit billions of nodes. An alias inside the node it names,
// or to an anchor not defined before it, is refused. Merge keys (`<<`) have no special
// meaning.
//
// Scalars follow these rules, in every reader:
// - null is `~`, `null`, `Null`, `NULL` or nothing, written without quotes;
// - a boolean is true/false or, as in YAML 1.1, yes/no (each in lower, Capitalised or UPPER
//   case), written without quotes; on/off/y/n are refused as ambiguous. A quoted "No" is a text;
// - numbers may be written with or without quotes; integers are decimal (optional sign) or
//   hexadecimal `0x...`; floats are decimal with optional exponent and must be finite;
// - any scalar, quoted or not, reads as a text.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Diagnostics.h"
#include "platform/core/Math.h"

namespace sf {

/// Bounds on what a document may hold; past one the document is refused with a diagnostic.
struct YamlLimits {
  std::size_t maxBytes = 16u << 20;  ///< size of the text
  int maxDepth = 256;                ///< nesting levels of sequences and mappings (an object
                                     ///< nested in another takes two)
  std::size_t maxNodes = 1'000'000;  ///< nodes, counting an alias as the whole node it names
};

struct YamlNodeData;
struct YamlDocumentData;

/// A read-only view of one node of a YamlDocument; cheap to copy. It stays valid while its
/// document lives. A default-constructed node, or one looked up under a missing key, is absent.
class YamlNode {
 public:
  enum class Kind { Absent, Null, Scalar, Sequence, Map };

  struct Entry;

  YamlNode() = default;

  Kind kind() const;
  bool present() const { return node_ != nullptr; }
  explicit operator bool() const { return present(); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isScalar() const { return kind() == Kind::Scalar; }
  bool isSequence() const { return kind() == Kind::Sequence; }
  bool isMap() const { return kind() == Kind::Map; }

  /// Position of the node's first character, 1-based; 0 for an absent node.
  int line() const;
  int column() const;
  /// The file name the document was read under.
  const std::string& file() const;

  /// The text of a scalar, empty for other kinds.
  const std::string& text() const;
  /// True for a scalar written in quotes, as a block (`|`, `>`) or tagged `!!str`.
  bool quoted() const;

  /// Number of elements of a sequence or entries of a mapping; 0 for other kinds.
  std::size_t size() const;
  /// Element `i` of a sequence; absent when out of range or not a sequence.
  YamlNode operator[](std::size_t i) const;
  /// Entry `i` of a mapping, in file order.
  Entry entry(std::size_t i) const;
  /// The elements of a sequence, or the entries of a mapping, in file order.
  std::vector<YamlNode> elements() const;
  std::vector<Entry> entries() const;
  /// The value under `key` of a mapping (the first one when the key is repeated); absent
  /// when there is no such key or this is not a mapping.
  YamlNode get(std::string_view key) const;
  bool has(std::string_view key) const { return get(key).present(); }

  /// Short text of what the node is, for "found ..." messages: `a list`, `a mapping`,
  /// `null`, `nothing`, `the number 5`, `true`, `the text "abc"`.
  std::string describe() const;

  /// Adds an error at this node's position (at the file's start for an absent node).
  void report(Diagnostics& diags, const DiagnosticContext& context, std::string message) const;

  // Probes: the value when the node has the form, nothing otherwise; they report nothing.
  std::optional<bool> asBool() const;
  std::optional<std::int64_t> asInt() const;
  std::optional<double> asFloat() const;

  // Readers: the value, or nothing with an error naming the expected and the found form.
  // An absent node reports "missing value".
  std::optional<bool> readBool(Diagnostics& diags, const DiagnosticContext& context) const;
  std::optional<int> readInt(Diagnostics& diags, const DiagnosticContext& context,
                             int min = std::numeric_limits<int>::min(),
                             int max = std::numeric_limits<int>::max()) const;
  std::optional<double> readFloat(Diagnostics& diags, const DiagnosticContext& context) const;
  std::optional<std::string> readString(Diagnostics& diags, const DiagnosticContext& context) const;
  /// `[x, y]`: exactly two numbers.
  std::optional<Vec2> readVec2(Diagnostics& diags, const DiagnosticContext& context) const;
  /// `[x, y, z]`: exactly three numbers.
  std::optional<Vec3> readVec3(Diagnostics& diags, const DiagnosticContext& context) const;

  /// Reports `expected <what>, found ...` unless the node is a mapping (or a sequence).
  bool expectMap(Diagnostics& diags, const DiagnosticContext& context,
                 std::string_view what = "a mapping") const;
  bool expectSequence(Diagnostics& diags, const DiagnosticContext& context,
                      std::string_view what = "a list") const;
  /// The value under `key`, or an absent node and a "missing key" error at this mapping.
  YamlNode require(std::string_view key, Diagnostics& diags,
                   const DiagnosticContext& context) const;
  /// Reports each key of this mapping that is not in `known`, at the key, with the closest
  /// known names as suggestions. True when every key is known (or this is not a mapping).
  bool checkKeys(std::span<const std::string> known, Diagnostics& diags,
                 const DiagnosticContext& context) const;
  bool checkKeys(std::initializer_list<std::string_view> known, Diagnostics& diags,
                 const DiagnosticContext& context) const;

 private:
  friend class YamlDocument;
  YamlNode(const YamlDocumentData* doc, const YamlNodeData* node) : doc_(doc), node_(node) {}

  std::optional<double> readNumber(Diagnostics& diags, const DiagnosticContext& context,
                                   std::string_view expected) const;

  const YamlDocumentData* doc_ = nullptr;
  const YamlNodeData* node_ = nullptr;
};

/// One key and its value in a mapping.
struct YamlNode::Entry {
  YamlNode key;
  YamlNode value;
};

/// A parsed YAML document. Loading never throws; faults go to the Diagnostics passed in.
class YamlDocument {
 public:
  YamlDocument();
  ~YamlDocument();
  YamlDocument(YamlDocument&&) noexcept;
  YamlDocument& operator=(YamlDocument&&) noexcept;

  /// Parses `text`; `file` is the name diagnostics use.
  static YamlDocument fromText(std::string_view text, std::string file, Diagnostics& diags,
                               const YamlLimits& limits = {});
  /// Reads and parses a file; diagnostics name it `displayName`, or the path when empty.
  static YamlDocument fromFile(const std::filesystem::path& path, Diagnostics& diags,
                               const YamlLimits& limits = {}, std::string displayName = {});

  /// True when loading added no diagnostic.
  bool ok() const;
  /// The top node: absent when the text could not be parsed, null for an empty document.
  /// After a duplicate key or a list used as a key the tree is still given, so that readers
  /// can report further faults in the same pass.
  YamlNode root() const;
  const std::string& file() const;

 private:
  std::unique_ptr<YamlDocumentData> data_;
};

}  // namespace sf
