#include "platform/io/YamlTree.h"

// The YAML event reader: libyaml's events turned into the reader's tree, with what the
// parser leaves to its user checked on the way (duplicate keys, collection keys, aliases,
// the limits, a second document) and its errors placed and put in the reader's words.

#include <yaml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "platform/core/StringHash.h"

namespace sf {
namespace {

/// Thrown by the builder to stop reading when a limit is crossed; already reported.
struct StopParsing {};

int oneBased(std::size_t zeroBased) {
  return zeroBased >= static_cast<std::size_t>(std::numeric_limits<int>::max())
             ? std::numeric_limits<int>::max()
             : static_cast<int>(zeroBased) + 1;
}

bool isPlainNull(std::string_view t) {
  return t.empty() || t == "~" || t == "null" || t == "Null" || t == "NULL";
}

/// Owns a libyaml parser reading from a text that outlives it.
class EventParser {
 public:
  explicit EventParser(std::string_view text) {
    ok_ = yaml_parser_initialize(&parser_) != 0;
    if (ok_)
      yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                   text.size());
  }
  ~EventParser() {
    if (ok_) yaml_parser_delete(&parser_);
  }
  EventParser(const EventParser&) = delete;
  EventParser& operator=(const EventParser&) = delete;

  bool initialized() const { return ok_; }
  /// The next event into `event` (to be deleted by the caller); false on a syntax error.
  bool next(yaml_event_t& event) { return yaml_parser_parse(&parser_, &event) != 0; }
  const yaml_parser_t& state() const { return parser_; }

 private:
  yaml_parser_t parser_{};
  bool ok_ = false;
};

/// Frees an event when it goes out of scope.
struct EventGuard {
  yaml_event_t& event;
  ~EventGuard() { yaml_event_delete(&event); }
};

/// Builds the tree from libyaml's events and checks what the parser leaves to its user:
/// duplicate keys, collection keys, aliases, the limits and a second document.
class TreeBuilder {
 public:
  TreeBuilder(YamlDocumentData& doc, std::string_view text, const YamlLimits& limits,
              Diagnostics& diags)
      : doc_(doc), text_(text), limits_(limits), diags_(diags) {}

  /// Reads the whole text; the tree is in `doc` unless a syntax error or limit stopped it.
  void run() {
    EventParser parser(text_);
    if (!parser.initialized()) {
      error(0, 0, "cannot start the YAML parser");
      doc_.root = nullptr;
      return;
    }
    try {
      for (;;) {
        yaml_event_t event;
        if (!parser.next(event)) {
          syntaxError(parser.state());
          doc_.root = nullptr;
          return;
        }
        EventGuard guard{event};
        if (event.type == YAML_STREAM_END_EVENT) return;
        handle(event);
      }
    } catch (const StopParsing&) {
      doc_.root = nullptr;
    }
  }

 private:
  /// A sequence or mapping the parser is inside.
  struct Open {
    YamlNodeData* node;
    bool flow;
    /// Where its children start in `children_`.
    std::size_t first;
    /// A large mapping's keys, for the duplicate check; small ones are scanned.
    std::unordered_map<std::string_view, int> keys;
  };
  static constexpr std::size_t kScannedKeys = 16;

  void handle(const yaml_event_t& event) {
    const yaml_mark_t& mark = event.start_mark;
    switch (event.type) {
      case YAML_DOCUMENT_START_EVENT:
        if (++documents_ > 1) {
          error(oneBased(mark.line), oneBased(mark.column),
                "content after the end of the document (a file holds one document)");
          throw StopParsing{};
        }
        break;
      case YAML_ALIAS_EVENT:
        alias(mark, reinterpret_cast<const char*>(event.data.alias.anchor));
        break;
      case YAML_SCALAR_EVENT:
        scalar(event);
        break;
      case YAML_SEQUENCE_START_EVENT:
        open(mark, YamlNode::Kind::Sequence, event.data.sequence_start.anchor,
             event.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE);
        break;
      case YAML_MAPPING_START_EVENT:
        open(mark, YamlNode::Kind::Map, event.data.mapping_start.anchor,
             event.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE);
        break;
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        close();
        break;
      default:
        break;
    }
  }

  void scalar(const yaml_event_t& event) {
    const auto& s = event.data.scalar;
    const std::string_view value(reinterpret_cast<const char*>(s.value), s.length);
    const bool plain = s.style == YAML_PLAIN_SCALAR_STYLE || s.style == YAML_ANY_SCALAR_STYLE;
    const bool untagged = plain && s.plain_implicit;
    const bool null = untagged && isPlainNull(value);
    YamlNodeData& n = make(event.start_mark, null ? YamlNode::Kind::Null : YamlNode::Kind::Scalar);
    if (null) {
      // An empty value is placed where the next token starts, sometimes a later line; its
      // key's position is the one a reader of the file looks for.
      if (!stack_.empty() && stack_.back().node->kind == YamlNode::Kind::Map &&
          (children_.size() - stack_.back().first) % 2 == 1) {
        const YamlNodeData* key = children_.back();
        if (n.line > key->line) {
          n.line = key->line;
          n.column = key->column;
        }
      }
    } else {
      n.text.assign(value);
      n.quoted = !plain || (s.tag != nullptr &&
                            std::strcmp(reinterpret_cast<const char*>(s.tag), YAML_STR_TAG) == 0);
    }
    attach(n, s.anchor);
  }

  void alias(const yaml_mark_t& mark, const char* name) {
    const int line = oneBased(mark.line), column = oneBased(mark.column);
    auto it = anchors_.find(std::string_view(name));
    if (it == anchors_.end())
      fail(line, column, "syntax error: the referenced anchor is not defined");
    const YamlNodeData* target = it->second;
    if (target->open) fail(line, column, "an alias cannot refer to a node that contains it");
    if (static_cast<int>(stack_.size()) + target->height > limits_.maxDepth)
      fail(line, column,
           "nesting deeper than " + std::to_string(limits_.maxDepth) +
               " levels once the alias is expanded");
    count(line, column, target->expanded);
    attachNode(target);
  }

  [[noreturn]] void fail(int line, int column, std::string message) {
    error(line, column, std::move(message));
    throw StopParsing{};
  }

  void error(int line, int column, std::string message) {
    doc_.ok = false;
    diags_.add(doc_.file, line, column, {}, std::move(message));
  }

  void count(int line, int column, std::size_t nodes) {
    total_ += nodes;
    if (total_ > limits_.maxNodes)
      fail(line, column,
           "more than " + std::to_string(limits_.maxNodes) +
               " nodes (aliases count the whole node they name)");
  }

  YamlNodeData& make(const yaml_mark_t& mark, YamlNode::Kind kind) {
    const int line = oneBased(mark.line), column = oneBased(mark.column);
    count(line, column, 1);
    YamlNodeData& n = doc_.nodes.emplace_back();
    n.kind = kind;
    n.line = line;
    n.column = column;
    return n;
  }

  void attach(YamlNodeData& n, const yaml_char_t* anchor) {
    if (anchor != nullptr) {
      // A later anchor of the same name replaces the earlier one for the aliases after it.
      const std::string_view name(reinterpret_cast<const char*>(anchor));
      auto it = anchors_.find(name);
      if (it != anchors_.end())
        it->second = &n;
      else
        anchors_.emplace(std::string(name), &n);
    }
    attachNode(&n);
  }

  void attachNode(const YamlNodeData* n) {
    if (stack_.empty()) {
      if (doc_.root == nullptr) doc_.root = n;
      return;
    }
    Open& parent = stack_.back();
    if (parent.node->kind == YamlNode::Kind::Map && (children_.size() - parent.first) % 2 == 0)
      checkKey(parent, *n);
    children_.push_back(n);
  }

  void open(const yaml_mark_t& mark, YamlNode::Kind kind, const yaml_char_t* anchor, bool flow) {
    if (static_cast<int>(stack_.size()) >= limits_.maxDepth)
      fail(oneBased(mark.line), oneBased(mark.column),
           "nesting deeper than " + std::to_string(limits_.maxDepth) + " levels");
    YamlNodeData& n = make(mark, kind);
    n.open = true;
    attach(n, anchor);
    stack_.push_back({&n, flow, children_.size(), {}});
  }

  /// Room for `count` child pointers that stays where it is for the document's life. The
  /// caller fills every one, so blocks are not zeroed first (that cost a small file's read
  /// most of its time).
  const YamlNodeData** allocateChildren(std::size_t count) {
    using Block = std::unique_ptr<const YamlNodeData*[]>;  // `new T[n]` leaves them unset
    constexpr std::size_t kBlock = 4096;
    if (count > kBlock / 4) {
      doc_.childBlocks.push_back(Block(new const YamlNodeData*[count]));
      const YamlNodeData** out = doc_.childBlocks.back().get();
      // Keep filling the current block: move the big one before it.
      if (doc_.childBlocks.size() > 1)
        std::swap(doc_.childBlocks.back(), doc_.childBlocks[doc_.childBlocks.size() - 2]);
      return out;
    }
    if (doc_.blockUsed + count > doc_.blockSize) {
      doc_.childBlocks.push_back(Block(new const YamlNodeData*[kBlock]));
      doc_.blockUsed = 0;
      doc_.blockSize = kBlock;
    }
    const YamlNodeData** out = doc_.childBlocks.back().get() + doc_.blockUsed;
    doc_.blockUsed += count;
    return out;
  }

  void close() {
    YamlNodeData& n = *stack_.back().node;
    const std::size_t first = stack_.back().first;
    stack_.pop_back();
    const std::size_t count = children_.size() - first;
    if (count > 0) {
      const YamlNodeData** block = allocateChildren(count);
      std::copy(children_.begin() + static_cast<std::ptrdiff_t>(first), children_.end(), block);
      n.children = {block, count};
      children_.resize(first);
    }
    n.open = false;
    n.expanded = 1;
    n.height = 1;
    for (const YamlNodeData* c : n.children) {
      n.expanded += c->expanded;
      n.height = std::max(n.height, c->height + 1);
    }
  }

  /// Checks a mapping's key as it arrives, so that faults are reported in file order.
  void checkKey(Open& map, const YamlNodeData& key) {
    if (key.kind == YamlNode::Kind::Sequence || key.kind == YamlNode::Kind::Map) {
      error(key.line, key.column, "a key must be a name, not a list or mapping");
      return;
    }
    const std::span<const YamlNodeData* const> children(children_.data() + map.first,
                                                        children_.size() - map.first);
    const std::size_t keys = children.size() / 2;
    int firstLine = 0;
    if (keys < kScannedKeys) {
      for (std::size_t i = 0; i < children.size(); i += 2) {
        const YamlNodeData* k = children[i];
        if (k->kind != YamlNode::Kind::Sequence && k->kind != YamlNode::Kind::Map &&
            k->text == key.text) {
          firstLine = k->line;
          break;
        }
      }
    } else {
      if (map.keys.empty())
        for (std::size_t i = 0; i < children.size(); i += 2)
          map.keys.emplace(children[i]->text, children[i]->line);
      auto [it, inserted] = map.keys.emplace(key.text, key.line);
      if (!inserted) firstLine = it->second;
    }
    if (firstLine != 0)
      error(key.line, key.column,
            "duplicate key '" + key.text + "' (first at line " + std::to_string(firstLine) + ")");
  }

  /// Where a mark points, kept inside the text: at the end of a text without a final line
  /// break the parser places the end on a line that does not exist.
  std::pair<int, int> position(const yaml_mark_t& mark) const {
    if (mark.index >= text_.size() && !text_.empty() && text_.back() != '\n') {
      const std::size_t lastBreak = text_.rfind('\n');
      const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
      const auto lines = std::count(text_.begin(), text_.end(), '\n');
      return {oneBased(static_cast<std::size_t>(lines)), oneBased(text_.size() - lineStart)};
    }
    return {oneBased(mark.line), oneBased(mark.column)};
  }

  /// The line and column (in characters) of the byte at `offset`.
  std::pair<int, int> offsetPosition(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    const std::string_view before = text_.substr(0, offset);
    const std::size_t lastBreak = before.rfind('\n');
    const std::size_t lineStart = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    const auto lines = std::count(before.begin(), before.end(), '\n');
    // UTF-8 continuation bytes do not start a character.
    const auto columns =
        std::count_if(before.begin() + static_cast<std::ptrdiff_t>(lineStart), before.end(),
                      [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; });
    return {oneBased(static_cast<std::size_t>(lines)), oneBased(static_cast<std::size_t>(columns))};
  }

  /// Reports the parser's error in the reader's words.
  void syntaxError(const yaml_parser_t& p) {
    const std::string_view problem = p.problem ? p.problem : "malformed YAML";
    if (p.error == YAML_READER_ERROR) {
      // Bytes that are not text (invalid UTF-8, NUL, control bytes): the reader gives the
      // offset of the byte, not a mark.
      const auto [line, column] = offsetPosition(p.problem_offset);
      std::string message = "syntax error: " + std::string(problem);
      if (p.problem_value >= 0) {
        char byte[16];
        std::snprintf(byte, sizeof byte, "0x%02x", static_cast<unsigned>(p.problem_value));
        message += std::string(" (byte ") + byte + ")";
      }
      error(line, column, std::move(message));
      return;
    }
    const std::string_view context = p.context ? p.context : "";
    auto [line, column] = position(p.problem_mark);
    const bool atEnd =
        p.problem_mark.index >= text_.size() ||
        text_.find_first_not_of(" \t\r\n", p.problem_mark.index) == std::string_view::npos;
    const Open* inner = stack_.empty() ? nullptr : &stack_.back();
    const bool inFlowList = inner && inner->flow && inner->node->kind == YamlNode::Kind::Sequence;
    const bool inFlowMap = inner && inner->flow && inner->node->kind == YamlNode::Kind::Map;

    std::string message;
    if (p.error == YAML_SCANNER_ERROR && context == "while scanning a quoted scalar" &&
        problem == "found unexpected end of stream") {
      // Reported at the opening quote, which is where the fault is.
      const std::size_t at = p.context_mark.index;
      const char quote = at < text_.size() ? text_[at] : '"';
      error(oneBased(p.context_mark.line), oneBased(p.context_mark.column),
            std::string("quoted text is never closed (missing ") + quote + ")");
      return;
    }
    if (problem == "did not find expected ',' or ']'" ||
        (inFlowList && atEnd && problem == "did not find expected node content")) {
      message = "end of sequence flow not found";
    } else if (problem == "did not find expected ',' or '}'" ||
               (inFlowMap && atEnd && problem == "did not find expected node content")) {
      message = "end of map flow not found";
    } else if (problem == "mapping values are not allowed in this context") {
      message = "illegal map value";
    } else if (problem == "found character that cannot start any token" &&
               p.problem_mark.index < text_.size() && text_[p.problem_mark.index] == '\t') {
      // A tab where indentation is read: name what follows it.
      std::size_t at = p.problem_mark.index;
      while (at < text_.size() && (text_[at] == '\t' || text_[at] == ' ')) ++at;
      const std::size_t skipped = at - p.problem_mark.index;
      if (at < text_.size() && text_[at] == '-') {
        column += static_cast<int>(skipped);
        message = "illegal block entry";
      } else {
        message = "a tab cannot indent (use spaces)";
      }
    } else {
      message = std::string(problem);
      if (!context.empty())
        message += " (" + std::string(context) + " from line " +
                   std::to_string(oneBased(p.context_mark.line)) + ", column " +
                   std::to_string(oneBased(p.context_mark.column)) + ")";
    }
    error(line, column, "syntax error: " + message);
  }

  YamlDocumentData& doc_;
  std::string_view text_;
  const YamlLimits& limits_;
  Diagnostics& diags_;
  std::vector<Open> stack_;
  /// The children of every open collection so far, innermost last.
  std::vector<const YamlNodeData*> children_;
  std::unordered_map<std::string, const YamlNodeData*, StringHash, std::equal_to<>> anchors_;
  std::size_t total_ = 0;
  int documents_ = 0;
};

}  // namespace

void readYamlTree(YamlDocumentData& doc, std::string_view text, const YamlLimits& limits,
                  Diagnostics& diags) {
  TreeBuilder(doc, text, limits, diags).run();
}

}  // namespace sf
