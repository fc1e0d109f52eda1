#pragma once
// The reader's tree as the event reader (YamlEvents.cpp) builds it and YamlNode reads it:
// private to platform/io.

#include <cstddef>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/YamlReader.h"

namespace sf {

struct YamlNodeData {
  YamlNode::Kind kind = YamlNode::Kind::Null;
  int line = 0;
  int column = 0;
  bool quoted = false;
  std::string text;
  /// Sequence elements, or a mapping's keys and values alternating; set when the node
  /// closes, in the document's arena.
  std::span<const YamlNodeData* const> children;
  /// Nodes of the subtree, counting an aliased node in full each time it appears.
  std::size_t expanded = 1;
  /// Nesting levels of the subtree: 0 for a scalar, 1 for a flat list.
  int height = 0;
  /// True while the parser is still inside this node.
  bool open = false;
};

struct YamlDocumentData {
  std::string file;
  std::deque<YamlNodeData> nodes;
  /// The children lists of every collection, in blocks that never move.
  std::vector<std::unique_ptr<const YamlNodeData*[]>> childBlocks;
  std::size_t blockUsed = 0;
  std::size_t blockSize = 0;
  const YamlNodeData* root = nullptr;
  bool ok = true;
};

/// Reads `text` into `doc` (its root stays null after a syntax error or a crossed limit,
/// each reported to `diags`).
void readYamlTree(YamlDocumentData& doc, std::string_view text, const YamlLimits& limits,
                  Diagnostics& diags);

}  // namespace sf
