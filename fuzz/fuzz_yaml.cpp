// libFuzzer entry point for the YAML reader alone: each input is read as a document and its
// tree walked as every reader walks it. Besides crashes and sanitizer reports it checks that
// a document is ok exactly when nothing was reported, that every node of the tree has a
// position inside the text, and that mappings answer look-ups of their own keys.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Diagnostics.h"
#include "platform/io/YamlReader.h"

namespace {

// Walks the tree within a bounded depth and number of visits; traps on a broken invariant.
// Visits left for this input: aliases may make a small text a large tree.
long budget = 0;

void walk(const sf::YamlNode& node, int lines, int depth) {
  if (!node.present() || depth > 300 || --budget < 0) return;
  if (node.line() < 1 || node.line() > lines || node.column() < 1) __builtin_trap();
  (void)node.describe();
  (void)node.asBool();
  (void)node.asInt();
  (void)node.asFloat();
  if (node.isSequence()) {
    for (std::size_t i = 0; i < node.size(); ++i) walk(node[i], lines, depth + 1);
  } else if (node.isMap()) {
    for (std::size_t i = 0; i < node.size(); ++i) {
      const sf::YamlNode::Entry e = node.entry(i);
      if (!e.key.present() || !e.value.present()) __builtin_trap();
      if ((e.key.isScalar() || e.key.isNull()) && !node.get(e.key.text()).present())
        __builtin_trap();
      walk(e.key, lines, depth + 1);
      walk(e.value, lines, depth + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sf::Diagnostics diags;
  const sf::YamlDocument doc = sf::YamlDocument::fromText(text, "fuzz.yaml", diags);
  if (doc.ok() != diags.empty()) __builtin_trap();
  if (doc.ok() && !doc.root().present()) __builtin_trap();
  // Every byte could start a line (line breaks include \r and Unicode ones).
  budget = 100'000;
  walk(doc.root(), static_cast<int>(size) + 1, 0);
  return 0;
}
