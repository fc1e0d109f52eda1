/*
 * Turns a YAML text or file into a tree of nodes and gives checked, typed access to it. A file is
 * read into memory under a size limit and handed to the same path as a text, where libyaml's
 * events are pulled one by one and assembled into nodes owned by the document. Node handles are
 * plain pointers into that storage, so the document must outlive them. Syntax errors and crossed
 * limits discard the tree, while bad or duplicate keys mark the document as not ok but keep it. On
 * the handles, the "as" conversions fail silently, and the "read" methods also report the position
 * and what was found.
 */
#include "platform/io/YamlReader.h"

#include <yaml.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>

#include "platform/core/NumberText.h"
#include "platform/core/StringHash.h"

namespace sf {

// One node of the tree. An alias adds a second pointer to the same node rather than a copy, so a
// change to a finished node shows under all its parents.
struct YamlNodeData {
  YamlNode::Kind kind = YamlNode::Kind::Null;
  int line = 0;
  int column = 0;
  // Set for quoted and block scalars and for those tagged as strings; it keeps a quoted "true"
  // from being read as a boolean.
  bool quoted = false;
  // Filled for scalars only; nulls and collections leave it empty.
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
  // A deque because adding at its end leaves existing nodes where they are: children lists,
  // anchors and the builder's stack hold raw pointers to them.
  std::deque<YamlNodeData> nodes;
  /// The children lists of every collection, in blocks that never move.
  std::vector<std::unique_ptr<const YamlNodeData*[]>> childBlocks;
  // Slots taken in the last block of childBlocks, out of blockSize. Both start at 0, so the first
  // small request allocates a block.
  std::size_t blockUsed = 0;
  std::size_t blockSize = 0;
  // Null when reading stopped early; an empty text gets a null node instead.
  const YamlNodeData* root = nullptr;
  // Cleared by the first error, even one after which reading goes on, so it can be false while
  // root is set.
  bool ok = true;
};

namespace {

// Returned by reference from file() and text() when there is nothing to show, so it must outlive
// those calls.
const std::string kEmpty;

/// Thrown by the builder to stop reading when a limit is crossed; already reported.
struct StopParsing {};

// libyaml counts lines and columns from 0 and messages count from 1, so 0 becomes 1. Values too
// large for an int stay at its maximum instead of wrapping.
int oneBased(std::size_t zeroBased) {
  return zeroBased >= static_cast<std::size_t>(std::numeric_limits<int>::max())
             ? std::numeric_limits<int>::max()
             : static_cast<int>(zeroBased) + 1;
}

// Matches exact spellings only: "nULL" stays a text. The caller makes sure that the value was
// neither quoted nor tagged.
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
  // A copy would share libyaml's buffers, and both destructors would free them.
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
    // StopParsing is thrown from handle(), outside libyaml's C code, and unwinding runs the event
    // guard and the parser's destructor, so nothing leaks when a limit stops the reading.
    try {
      for (;;) {
        yaml_event_t event;
        if (!parser.next(event)) {
          syntaxError(parser.state());
          doc_.root = nullptr;
          return;
        }
        // Set up only after a successful parse and before handle(), which may throw. Strings
        // inside the event die with it, so whatever the tree needs must be copied out.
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
  // Up to this many earlier keys, comparing one by one avoids building a hash table for each small
  // mapping.
  static constexpr std::size_t kScannedKeys = 16;

  void handle(const yaml_event_t& event) {
    const yaml_mark_t& mark = event.start_mark;
    switch (event.type) {
      case YAML_DOCUMENT_START_EVENT:
        // The second document's start is enough to stop: the first tree is then dropped too,
        // rather than returned as if it were the whole file.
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
      // Stream start and document end carry nothing that the tree needs.
      default:
        break;
    }
  }

  void scalar(const yaml_event_t& event) {
    const auto& s = event.data.scalar;
    const std::string_view value(reinterpret_cast<const char*>(s.value), s.length);
    const bool plain = s.style == YAML_PLAIN_SCALAR_STYLE || s.style == YAML_ANY_SCALAR_STYLE;
    // An explicit tag clears plain_implicit, so `!!str ~` stays a scalar with the text "~", while
    // a bare `~` becomes a null.
    const bool untagged = plain && s.plain_implicit;
    const bool null = untagged && isPlainNull(value);
    YamlNodeData& n = make(event.start_mark, null ? YamlNode::Kind::Null : YamlNode::Kind::Scalar);
    if (null) {
      // An empty value is placed where the next token starts, sometimes a later line; its
      // key's position is the one a reader of the file looks for.
      if (!stack_.empty() && stack_.back().node->kind == YamlNode::Kind::Map &&
          (children_.size() - stack_.back().first) % 2 == 1) {
        // An odd number of children means that a key is waiting for its value, and the last child
        // is that key.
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
    // Attach last: if this scalar is a key, checkKey compares its text, which must already be
    // filled in.
    attach(n, s.anchor);
  }

  // Links the anchored node itself into the current collection. The shared node keeps the position
  // of its definition, so later messages about it point there and not at the alias.
  void alias(const yaml_mark_t& mark, const char* name) {
    const int line = oneBased(mark.line), column = oneBased(mark.column);
    auto it = anchors_.find(std::string_view(name));
    if (it == anchors_.end())
      fail(line, column, "syntax error: the referenced anchor is not defined");
    const YamlNodeData* target = it->second;
    // Anchors are registered when a collection opens, so `&a [*a]` finds its own unfinished list.
    // Linking it would make a cycle, and its height and expanded size are not known until it
    // closes.
    if (target->open) fail(line, column, "an alias cannot refer to a node that contains it");
    // With a limit of 10, an alias inside 8 open collections to a target of height 3 would reach
    // level 11 and is refused.
    if (static_cast<int>(stack_.size()) + target->height > limits_.maxDepth)
      fail(line, column,
           "nesting deeper than " + std::to_string(limits_.maxDepth) +
               " levels once the alias is expanded");
    // A list of ten scalars counts 11 each time it is named. Without this, a short text with
    // aliases nested in aliases could describe a tree far too large to walk.
    count(line, column, target->expanded);
    attachNode(target);
  }

  [[noreturn]] void fail(int line, int column, std::string message) {
    error(line, column, std::move(message));
    throw StopParsing{};
  }

  // Records the fault and returns, so reading can go on and find more; fail() is the variant that
  // stops.
  void error(int line, int column, std::string message) {
    doc_.ok = false;
    diags_.add(doc_.file, line, column, {}, std::move(message));
  }

  void count(int line, int column, std::size_t nodes) {
    // A target's nodes were already counted when it was built, so its size is at most the current
    // total. One step can therefore at most double the total, and the check follows at once.
    total_ += nodes;
    if (total_ > limits_.maxNodes)
      fail(line, column,
           "more than " + std::to_string(limits_.maxNodes) +
               " nodes (aliases count the whole node they name)");
  }

  YamlNodeData& make(const yaml_mark_t& mark, YamlNode::Kind kind) {
    const int line = oneBased(mark.line), column = oneBased(mark.column);
    // Counted before the node is stored, so the one that crosses the limit is not added.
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
      // The map owns a copy of the name because the event's string is freed after this event. The
      // lookup itself works on a view and needs no temporary string.
      auto it = anchors_.find(name);
      if (it != anchors_.end())
        it->second = &n;
      else
        anchors_.emplace(std::string(name), &n);
    }
    attachNode(&n);
  }

  // Adds a node to the innermost open collection, or makes it the root when none is open. In a
  // mapping, children alternate between key and value, so an even count so far means that this one
  // is a key.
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
    // With a limit of 10, ten collections may be open at once and the eleventh is refused.
    if (static_cast<int>(stack_.size()) >= limits_.maxDepth)
      fail(oneBased(mark.line), oneBased(mark.column),
           "nesting deeper than " + std::to_string(limits_.maxDepth) + " levels");
    YamlNodeData& n = make(mark, kind);
    n.open = true;
    // Must come before the push below: the new node belongs to its parent's children, and its own
    // children start just after it in children_. Pushed first, it would become its own child.
    attach(n, anchor);
    stack_.push_back({&n, flow, children_.size(), {}});
  }

  /// Room for `count` child pointers that stays where it is for the document's life.
  const YamlNodeData** allocateChildren(std::size_t count) {
    constexpr std::size_t kBlock = 4096;
    // Lists of more than 1024 children get a block of their own, so at most 1023 slots are wasted
    // when a shared block is left for a new one.
    if (count > kBlock / 4) {
      doc_.childBlocks.push_back(std::make_unique<const YamlNodeData*[]>(count));
      const YamlNodeData** out = doc_.childBlocks.back().get();
      // Keep filling the current block: move the big one before it.
      if (doc_.childBlocks.size() > 1)
        std::swap(doc_.childBlocks.back(), doc_.childBlocks[doc_.childBlocks.size() - 2]);
      // The swap exchanges the owning pointers and not the arrays, so `out` stays valid. If this
      // is the first block there is nothing to swap, and blockSize is still 0, so the next small
      // list allocates a shared block behind it.
      return out;
    }
    // With 4000 slots used, a list of 100 does not fit in 4096, so a new block is started and the
    // last 96 slots stay unused. Lists are not split because a span needs contiguous memory.
    if (doc_.blockUsed + count > doc_.blockSize) {
      doc_.childBlocks.push_back(std::make_unique<const YamlNodeData*[]>(kBlock));
      doc_.blockUsed = 0;
      doc_.blockSize = kBlock;
    }
    const YamlNodeData** out = doc_.childBlocks.back().get() + doc_.blockUsed;
    doc_.blockUsed += count;
    return out;
  }

  // Finishes the innermost collection. Its children are the tail of children_ from `first` on;
  // they are copied to permanent storage and cut off, which leaves this node as the last child in
  // its parent's list.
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
    // From here on aliases may name this node, since its children, size and height are fixed by
    // the time the next event is handled.
    n.open = false;
    n.expanded = 1;
    n.height = 1;
    // For `[1, [2, 3]]` the inner list gets size 3 and height 1, the outer one size 1 + 1 + 3 = 5
    // and height 2. An empty list has size 1 and height 1.
    for (const YamlNodeData* c : n.children) {
      n.expanded += c->expanded;
      n.height = std::max(n.height, c->height + 1);
    }
  }

  /// Checks a mapping's key as it arrives, so that faults are reported in file order.
  void checkKey(Open& map, const YamlNodeData& key) {
    if (key.kind == YamlNode::Kind::Sequence || key.kind == YamlNode::Kind::Map) {
      // Reported without stopping, and the caller still adds the key: leaving it out would turn
      // its value into the next key and shift all pairs after it.
      error(key.line, key.column, "a key must be a name, not a list or mapping");
      return;
    }
    // The new key is not in children_ yet, so this range holds complete pairs only and the key is
    // not compared with itself.
    const std::span<const YamlNodeData* const> children(children_.data() + map.first,
                                                        children_.size() - map.first);
    const std::size_t keys = children.size() / 2;
    // Zero means that no earlier key matched, since real lines start at 1.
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
      // On the seventeenth key the sixteen before it are entered first. The views point into texts
      // of nodes that do not move, so they stay valid as the document grows.
      if (map.keys.empty())
        for (std::size_t i = 0; i < children.size(); i += 2)
          map.keys.emplace(children[i]->text, children[i]->line);
      // emplace keeps an existing entry, so a key given three times is reported twice, both times
      // with the line of the first.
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
    // Clamped so that an offset past the end gives the end position.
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
      // A negative value means that the reader has no single byte to name.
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
    // The stack still stands as it was before the failed event, so its top is the collection in
    // which the error occurred.
    const Open* inner = stack_.empty() ? nullptr : &stack_.back();
    // libyaml uses the same "did not find expected node content" for lists and mappings; the open
    // collection tells which bracket is missing.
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
    // These branches compare libyaml's messages word for word. A wording not listed here falls
    // through to the last branch, which passes on the library's own text.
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

  // The document, limits and diagnostics are held by reference and the text as a view, so they
  // must all outlive the builder; fromText uses it as a temporary within one statement.
  YamlDocumentData& doc_;
  std::string_view text_;
  const YamlLimits& limits_;
  Diagnostics& diags_;
  // The open collections, outermost first; its size is the current nesting depth.
  std::vector<Open> stack_;
  /// The children of every open collection so far, innermost last.
  std::vector<const YamlNodeData*> children_;
  std::unordered_map<std::string, const YamlNodeData*, StringHash, std::equal_to<>> anchors_;
  // Nodes so far with aliases expanded, which can be far more than the nodes stored.
  std::size_t total_ = 0;
  int documents_ = 0;
};

std::string quotedExcerpt(const std::string& text) {
  constexpr std::size_t kMax = 40;
  std::string out = "\"";
  if (text.size() <= kMax) {
    out += text;
  } else {
    out += text.substr(0, kMax);
    out += "...";
  }
  return out + "\"";
}

// Accepts these twelve spellings and no others, so "on", "y" and "tRUE" are texts.
std::optional<bool> boolWord(std::string_view t) {
  static constexpr std::string_view kTrue[] = {"true", "True", "TRUE", "yes", "Yes", "YES"};
  static constexpr std::string_view kFalse[] = {"false", "False", "FALSE", "no", "No", "NO"};
  if (std::find(std::begin(kTrue), std::end(kTrue), t) != std::end(kTrue)) return true;
  if (std::find(std::begin(kFalse), std::end(kFalse), t) != std::end(kFalse)) return false;
  return std::nullopt;
}

// Reads an optional sign, then decimal or 0x digits, and refuses the text unless it is used up to
// the end. "-0x10" gives -16, "010" gives 10 because a leading zero has no special meaning, and
// "0x" alone is refused.
std::optional<std::int64_t> parseInt(std::string_view t) {
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  // Parsing into an unsigned type makes from_chars refuse a second sign, so "--5" is not a number.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
  if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
  constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 63;
  // The negative range reaches one further: -9223372036854775808 is accepted and
  // 9223372036854775808 is not.
  if (magnitude > kMaxMagnitude || (!negative && magnitude == kMaxMagnitude)) return std::nullopt;
  // The minimum is returned directly because its magnitude does not fit in int64_t and could not
  // be negated after a cast.
  if (negative)
    return magnitude == kMaxMagnitude ? std::numeric_limits<std::int64_t>::min()
                                      : -static_cast<std::int64_t>(magnitude);
  return static_cast<std::int64_t>(magnitude);
}

std::optional<double> parseFloat(std::string_view t) {
  // Tried first so that hexadecimal works here too: "0x10" gives 16.0. Integers beyond 64 bits
  // fail here and go on to the floating-point parser.
  if (auto i = parseInt(t)) return static_cast<double>(*i);
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  // from_chars also reads "inf" and "nan"; a number starts with a digit, a dot or a sign.
  const char c = t[0] == '-' && t.size() > 1 ? t[1] : t[0];
  // "-.5" passes because the character after the sign is a dot; a lone "-" and "-inf" are refused.
  if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) return std::nullopt;
  double value = 0;
  auto [end, ec] = numberFromChars(t.data(), t.data() + t.size(), value);
  // Requires the whole text, so "1.5m" is not a number, and a finite result, so callers need not
  // check for infinity.
  if (ec != std::errc{} || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// --- YamlNode -------------------------------------------------------------------------------

YamlNode::Kind YamlNode::kind() const { return node_ ? node_->kind : Kind::Absent; }
// Zero stands for an absent node, since real positions start at 1.
int YamlNode::line() const { return node_ ? node_->line : 0; }
int YamlNode::column() const { return node_ ? node_->column : 0; }
const std::string& YamlNode::file() const { return doc_ ? doc_->file : kEmpty; }

// The result is also empty for an empty quoted scalar, so check the kind to tell that apart from a
// null, a collection or an absent node.
const std::string& YamlNode::text() const {
  return node_ && node_->kind == Kind::Scalar ? node_->text : kEmpty;
}

bool YamlNode::quoted() const { return node_ && node_->kind == Kind::Scalar && node_->quoted; }

std::size_t YamlNode::size() const {
  switch (kind()) {
    case Kind::Sequence:
      return node_->children.size();
    case Kind::Map:
      return node_->children.size() / 2;
    default:
      return 0;
  }
}

YamlNode YamlNode::operator[](std::size_t i) const {
  // A wrong kind or index gives an absent node and not an error, so lookups can be chained and
  // checked once at the end. It keeps the document, so file() still works on it.
  if (kind() != Kind::Sequence || i >= node_->children.size()) return {doc_, nullptr};
  return {doc_, node_->children[i]};
}

YamlNode::Entry YamlNode::entry(std::size_t i) const {
  if (kind() != Kind::Map || i >= size()) return {{doc_, nullptr}, {doc_, nullptr}};
  // Entry 1 is children 2 and 3. checkKey and attachNode rely on the same alternating layout.
  return {{doc_, node_->children[2 * i]}, {doc_, node_->children[2 * i + 1]}};
}

std::vector<YamlNode> YamlNode::elements() const {
  std::vector<YamlNode> out;
  if (kind() != Kind::Sequence) return out;
  out.reserve(node_->children.size());
  for (const YamlNodeData* c : node_->children) out.push_back({doc_, c});
  return out;
}

std::vector<YamlNode::Entry> YamlNode::entries() const {
  std::vector<Entry> out;
  for (std::size_t i = 0; i < size(); ++i) out.push_back(entry(i));
  return out;
}

// Scans the pairs in order, so the cost grows with the mapping, and for a duplicate key the first
// value wins. A null key has an empty text and is found by an empty name.
YamlNode YamlNode::get(std::string_view key) const {
  if (kind() != Kind::Map) return {};
  for (std::size_t i = 0; i + 1 < node_->children.size(); i += 2) {
    const YamlNodeData* k = node_->children[i];
    if ((k->kind == Kind::Scalar || k->kind == Kind::Null) && k->text == key)
      return {doc_, node_->children[i + 1]};
  }
  return {doc_, nullptr};
}

std::string YamlNode::describe() const {
  switch (kind()) {
    case Kind::Absent:
      return "nothing";
    case Kind::Null:
      return "null";
    case Kind::Sequence:
      return "a list";
    case Kind::Map:
      return "a mapping";
    case Kind::Scalar:
      break;
  }
  // Follows the reading rules so that messages match them: an unquoted yes is described as true, a
  // quoted one as the text "yes".
  if (!quoted()) {
    if (auto b = boolWord(node_->text)) return *b ? "true" : "false";
    if (parseFloat(node_->text)) return "the number " + node_->text;
  }
  return "the text " + quotedExcerpt(node_->text);
}

void YamlNode::report(Diagnostics& diags, const DiagnosticContext& context,
                      std::string message) const {
  diags.add(file(), line(), column(), context, std::move(message));
}

std::optional<bool> YamlNode::asBool() const {
  if (kind() != Kind::Scalar || quoted()) return std::nullopt;
  return boolWord(node_->text);
}

// Quoting is not checked here, unlike in asBool: a quoted "5" is read as 5.
std::optional<std::int64_t> YamlNode::asInt() const {
  if (kind() != Kind::Scalar) return std::nullopt;
  return parseInt(node_->text);
}

std::optional<double> YamlNode::asFloat() const {
  if (kind() != Kind::Scalar) return std::nullopt;
  return parseFloat(node_->text);
}

std::optional<bool> YamlNode::readBool(Diagnostics& diags, const DiagnosticContext& context) const {
  if (auto b = asBool()) return b;
  if (!present()) {
    report(diags, context, "missing value: expected true or false");
  } else {
    std::string message = "expected true or false, found " + describe();
    // quoted() is true only for a scalar, so node_ can be used here without a further check.
    if (quoted() && boolWord(node_->text)) message += " (a quoted word is a text)";
    report(diags, context, std::move(message));
  }
  return std::nullopt;
}

std::optional<int> YamlNode::readInt(Diagnostics& diags, const DiagnosticContext& context, int min,
                                     int max) const {
  auto value = asInt();
  if (!value) {
    report(diags, context,
           present() ? "expected a whole number, found " + describe()
                     : std::string("missing value: expected a whole number"));
    return std::nullopt;
  }
  // Both bounds are allowed. The comparison is made in 64 bits before narrowing, so 3000000000 is
  // reported as out of range instead of wrapping to a negative int.
  if (*value < min || *value > max) {
    report(diags, context,
           "the number " + node_->text + " is out of range (" + std::to_string(min) + " to " +
               std::to_string(max) + ")");
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

// The caller supplies the wording of what it expected, so messages can name something more precise
// than a number.
std::optional<double> YamlNode::readNumber(Diagnostics& diags, const DiagnosticContext& context,
                                           std::string_view expected) const {
  if (auto v = asFloat()) return v;
  report(diags, context,
         present() ? "expected " + std::string(expected) + ", found " + describe()
                   : "missing value: expected " + std::string(expected));
  return std::nullopt;
}

std::optional<double> YamlNode::readFloat(Diagnostics& diags,
                                          const DiagnosticContext& context) const {
  return readNumber(diags, context, "a number");
}

std::optional<std::string> YamlNode::readString(Diagnostics& diags,
                                                const DiagnosticContext& context) const {
  // Takes a scalar as written, quoted or not: an unquoted 42 gives the text "42".
  if (isScalar()) return node_->text;
  report(diags, context,
         present() ? "expected a text, found " + describe()
                   : std::string("missing value: expected a text"));
  return std::nullopt;
}

namespace {

template <int N>
std::optional<glm::vec<N, float>> readVector(const YamlNode& node, Diagnostics& diags,
                                             const DiagnosticContext& context) {
  const std::string form = N == 2 ? "[x, y] (2 numbers)" : "[x, y, z] (3 numbers)";
  // A wrong length is one fault of the whole list, so it is reported once on the list and its
  // elements are not examined.
  if (!node.isSequence() || node.size() != N) {
    std::string found = node.describe();
    if (node.isSequence()) found = "a list of " + std::to_string(node.size());
    node.report(diags, context,
                node.present() ? "expected " + form + ", found " + found
                               : "missing value: expected " + form);
    return std::nullopt;
  }
  glm::vec<N, float> out{};
  // Goes on after a bad element so that each one is reported at its own position; a partly filled
  // vector is not returned.
  bool ok = true;
  for (int i = 0; i < N; ++i) {
    const YamlNode e = node[static_cast<std::size_t>(i)];
    auto v = e.asFloat();
    if (!v) {
      e.report(diags, context, "expected a number in " + form + ", found " + e.describe());
      ok = false;
      continue;
    }
    // Converting a double beyond float's range is undefined behaviour, so 1e39 is refused here
    // although asFloat accepts it.
    if (std::abs(*v) > static_cast<double>(std::numeric_limits<float>::max())) {
      e.report(diags, context, "the number " + e.text() + " is too large for a vector");
      ok = false;
      continue;
    }
    out[i] = static_cast<float>(*v);
  }
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace

std::optional<Vec2> YamlNode::readVec2(Diagnostics& diags, const DiagnosticContext& context) const {
  return readVector<2>(*this, diags, context);
}

std::optional<Vec3> YamlNode::readVec3(Diagnostics& diags, const DiagnosticContext& context) const {
  return readVector<3>(*this, diags, context);
}

// An absent node gets no message of its own here and reads as "found nothing".
bool YamlNode::expectMap(Diagnostics& diags, const DiagnosticContext& context,
                         std::string_view what) const {
  if (isMap()) return true;
  report(diags, context, "expected " + std::string(what) + ", found " + describe());
  return false;
}

bool YamlNode::expectSequence(Diagnostics& diags, const DiagnosticContext& context,
                              std::string_view what) const {
  if (isSequence()) return true;
  report(diags, context, "expected " + std::string(what) + ", found " + describe());
  return false;
}

YamlNode YamlNode::require(std::string_view key, Diagnostics& diags,
                           const DiagnosticContext& context) const {
  YamlNode value = get(key);
  // Reported at the mapping because the missing value has no position. The absent node is still
  // returned, so the caller must test it.
  if (!value) report(diags, context, "missing key '" + std::string(key) + "'");
  return value;
}

// Reports every unknown key before it returns, so one run shows all misspellings.
bool YamlNode::checkKeys(std::span<const std::string> known, Diagnostics& diags,
                         const DiagnosticContext& context) const {
  bool ok = true;
  for (std::size_t i = 0; i < size(); ++i) {
    const YamlNode key = entry(i).key;
    if (!key.isScalar() && !key.isNull()) continue;  // reported when the document was read
    if (std::find(known.begin(), known.end(), key.text()) != known.end()) continue;
    key.report(diags, context,
               withSuggestions("unknown key '" + key.text() + "'", key.text(), known));
    ok = false;
  }
  return ok;
}

bool YamlNode::checkKeys(std::initializer_list<std::string_view> known, Diagnostics& diags,
                         const DiagnosticContext& context) const {
  const std::vector<std::string> names(known.begin(), known.end());
  // The explicit span picks the other overload. The names are copied because that one takes
  // strings and not views; they live until it returns.
  return checkKeys(std::span<const std::string>(names), diags, context);
}

// --- YamlDocument ---------------------------------------------------------------------------

YamlDocument::YamlDocument() : data_(std::make_unique<YamlDocumentData>()) {}
YamlDocument::~YamlDocument() = default;
// Moving hands over the heap data, so existing node handles stay valid. The moved-from document
// has no data left and must not be queried until it is assigned again.
YamlDocument::YamlDocument(YamlDocument&&) noexcept = default;
YamlDocument& YamlDocument::operator=(YamlDocument&&) noexcept = default;

// The tree keeps its own copies of the texts, so `text` may be freed once this returns. An
// oversized text is refused before libyaml sees it, which leaves root null.
YamlDocument YamlDocument::fromText(std::string_view text, std::string file, Diagnostics& diags,
                                    const YamlLimits& limits) {
  YamlDocument doc;
  YamlDocumentData& d = *doc.data_;
  d.file = std::move(file);
  if (text.size() > limits.maxBytes) {
    d.ok = false;
    diags.add(d.file, 0, 0, {},
              "file too large (" + std::to_string(text.size()) + " bytes; at most " +
                  std::to_string(limits.maxBytes) + ")");
    return doc;
  }
  TreeBuilder(d, text, limits, diags).run();
  // Both conditions matter: a null root with ok false is the result of a fatal error and must stay
  // absent.
  if (d.ok && d.root == nullptr) {
    // Nothing but comments or whitespace: an empty document.
    YamlNodeData& n = d.nodes.emplace_back();
    n.kind = YamlNode::Kind::Null;
    n.line = 1;
    n.column = 1;
    d.root = &n;
  }
  return doc;
}

namespace {

/// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

/// Reads the file at `path` into `text`, or returns why it cannot. Only a regular file is
/// read, and never more than `maxBytes` whatever size it reports: a named pipe would block
/// the reader and a device may never end. Opening does not wait for a pipe's writer.
std::string readRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                            std::string& text) {
  // O_CLOEXEC keeps the descriptor out of programs started meanwhile, and O_NOCTTY keeps a
  // terminal at this path from becoming the process's controlling one.
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (file.fd < 0) {
    // Some things that are not files, such as sockets, cannot be opened at all; this second look
    // only chooses the clearer message.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "not a regular file";
    return "cannot read the file";
  }
  struct stat st {};
  // Asks the open descriptor and not the path, so the type and size belong to the file being read
  // even if the path is replaced meanwhile.
  if (::fstat(file.fd, &st) != 0) return "cannot read the file";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  const std::string tooLarge = "file too large (more than " + std::to_string(maxBytes) + " bytes)";
  // A reported size of 0 is not taken as empty: files under /proc report it and still have
  // content, so the loop below decides.
  if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes)
    return "file too large (" + std::to_string(st.st_size) + " bytes; at most " +
           std::to_string(maxBytes) + ")";
  text.clear();
  // One byte past the limit tells a file that grew beyond it from one that ends there.
  const std::size_t cap = maxBytes + 1;
  // One byte more than the reported size lets the final read see the end without growing the
  // buffer: for 100 bytes it holds 101, and the second read returns 0.
  text.resize(std::min<std::size_t>(
      cap, st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : std::size_t{4096}));
  std::size_t used = 0;
  for (;;) {
    // With a limit of 10000 and no reported size, the buffer grows from 4096 to 8192 to 10001. If
    // that fills up, the file is over the limit and reading stops.
    if (used == text.size()) {
      if (text.size() >= cap) break;
      text.resize(std::min(cap, text.size() * 2));
    }
    const ssize_t got = ::read(file.fd, text.data() + used, text.size() - used);
    if (got < 0) {
      // A signal interrupted the read before it delivered data, so it is simply repeated.
      if (errno == EINTR) continue;
      return "cannot read the file";
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  if (used > maxBytes) return tooLarge;
  // Cuts off the unused zero bytes, which the YAML reader would reject as control characters.
  text.resize(used);
  return {};
}

}  // namespace

YamlDocument YamlDocument::fromFile(const std::filesystem::path& path, Diagnostics& diags,
                                    const YamlLimits& limits, std::string displayName) {
  if (displayName.empty()) displayName = path.string();
  std::string text;
  // A non-empty result is the reason for failure. The returned document is then not ok and has no
  // root, but it still knows its file name.
  if (std::string why = readRegularFile(path, limits.maxBytes, text); !why.empty()) {
    YamlDocument doc;
    doc.data_->file = displayName;
    doc.data_->ok = false;
    diags.add(displayName, 0, 0, {}, std::move(why));
    return doc;
  }
  return fromText(text, std::move(displayName), diags, limits);
}

// Check this as well as the root: after a duplicate key the tree is there, but this is false.
bool YamlDocument::ok() const { return data_->ok; }
// The handle is absent after a fatal error, and it points into this document's data, so it must
// not be used after the document is gone.
YamlNode YamlDocument::root() const { return {data_.get(), data_->root}; }
const std::string& YamlDocument::file() const { return data_->file; }

}  // namespace sf
