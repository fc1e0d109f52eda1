#include "platform/io/YamlReader.h"

#include <cmath>
#include <limits>

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <unordered_map>

namespace sf {

struct YamlNodeData {
  YamlNode::Kind kind = YamlNode::Kind::Null;
  int line = 0;
  int column = 0;
  bool quoted = false;
  std::string text;
  /// Sequence elements, or a mapping's keys and values alternating.
  std::vector<const YamlNodeData*> children;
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
  const YamlNodeData* root = nullptr;
  bool ok = true;
};

namespace {

const std::string kEmpty;

/// Thrown by the builder to stop the parser when a limit is crossed; already reported.
struct StopParsing {};

int oneBased(int zeroBased) { return zeroBased < 0 ? 0 : zeroBased + 1; }

/// Builds the tree from the parser's events and checks what yaml-cpp lets through.
class TreeBuilder : public YAML::EventHandler {
 public:
  TreeBuilder(YamlDocumentData& doc, std::string_view text, const YamlLimits& limits,
              Diagnostics& diags)
      : doc_(doc), text_(text), limits_(limits), diags_(diags) {}

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}

  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    YamlNodeData& n = make(mark, YamlNode::Kind::Null);
    // An empty map value is marked where the next token starts, often a later line;
    // its key's position is the one a reader of the file looks for.
    if (!stack_.empty() && stack_.back().node->kind == YamlNode::Kind::Map &&
        stack_.back().node->children.size() % 2 == 1) {
      const YamlNodeData* key = stack_.back().node->children.back();
      if (n.line > key->line) {
        n.line = key->line;
        n.column = key->column;
      }
    }
    attach(n, anchor);
  }

  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    auto it = anchors_.find(anchor);
    if (it == anchors_.end()) fail(mark, "alias to an unknown anchor");
    const YamlNodeData* target = it->second;
    if (target->open) fail(mark, "an alias cannot refer to a node that contains it");
    if (static_cast<int>(stack_.size()) + target->height > limits_.maxDepth)
      fail(mark, "nesting deeper than " + std::to_string(limits_.maxDepth) +
                     " levels once the alias is expanded");
    count(mark, target->expanded);
    attachNode(target);
  }

  void OnAnchor(const YAML::Mark&, const std::string&) override {}

  void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                const std::string& value) override {
    YamlNodeData& n = make(mark, YamlNode::Kind::Scalar);
    n.text = value;
    // yaml-cpp tags a quoted or block scalar "!" and a plain one "?".
    n.quoted = tag == "!" || tag == "tag:yaml.org,2002:str";
    checkClosingQuote(mark);
    attach(n, anchor);
  }

  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    open(mark, YamlNode::Kind::Sequence, anchor);
  }
  void OnSequenceEnd() override { close(); }

  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t anchor,
                  YAML::EmitterStyle::value) override {
    open(mark, YamlNode::Kind::Map, anchor);
  }
  void OnMapEnd() override { close(); }

 private:
  /// A sequence or mapping the parser is inside, with a mapping's keys so far.
  struct Open {
    YamlNodeData* node;
    std::unordered_map<std::string_view, int> keys;
  };

  [[noreturn]] void fail(const YAML::Mark& mark, std::string message) {
    error(oneBased(mark.line), oneBased(mark.column), std::move(message));
    throw StopParsing{};
  }

  void error(int line, int column, std::string message) {
    doc_.ok = false;
    diags_.add(doc_.file, line, column, {}, std::move(message));
  }

  void count(const YAML::Mark& mark, std::size_t nodes) {
    total_ += nodes;
    if (total_ > limits_.maxNodes)
      fail(mark, "more than " + std::to_string(limits_.maxNodes) +
                     " nodes (aliases count the whole node they name)");
  }

  YamlNodeData& make(const YAML::Mark& mark, YamlNode::Kind kind) {
    count(mark, 1);
    YamlNodeData& n = doc_.nodes.emplace_back();
    n.kind = kind;
    n.line = oneBased(mark.line);
    n.column = oneBased(mark.column);
    return n;
  }

  void attach(YamlNodeData& n, YAML::anchor_t anchor) {
    if (anchor != YAML::NullAnchor) anchors_[anchor] = &n;
    attachNode(&n);
  }

  void attachNode(const YamlNodeData* n) {
    if (stack_.empty()) {
      if (doc_.root == nullptr) doc_.root = n;
      return;
    }
    Open& parent = stack_.back();
    if (parent.node->kind == YamlNode::Kind::Map && parent.node->children.size() % 2 == 0)
      checkKey(parent, *n);
    parent.node->children.push_back(n);
  }

  void open(const YAML::Mark& mark, YamlNode::Kind kind, YAML::anchor_t anchor) {
    if (static_cast<int>(stack_.size()) >= limits_.maxDepth)
      fail(mark, "nesting deeper than " + std::to_string(limits_.maxDepth) + " levels");
    YamlNodeData& n = make(mark, kind);
    n.open = true;
    attach(n, anchor);
    stack_.push_back({&n, {}});
  }

  void close() {
    YamlNodeData& n = *stack_.back().node;
    stack_.pop_back();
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
    auto [it, inserted] = map.keys.emplace(key.text, key.line);
    if (!inserted)
      error(key.line, key.column,
            "duplicate key '" + key.text + "' (first at line " + std::to_string(it->second) + ")");
  }

  /// A quoted scalar whose closing quote never comes runs to the end of the file, which
  /// yaml-cpp accepts; find its closing quote in the text.
  void checkClosingQuote(const YAML::Mark& mark) {
    if (mark.pos < 0 || static_cast<std::size_t>(mark.pos) >= text_.size()) return;
    const char quote = text_[static_cast<std::size_t>(mark.pos)];
    if (quote != '"' && quote != '\'') return;
    for (std::size_t i = static_cast<std::size_t>(mark.pos) + 1; i < text_.size(); ++i) {
      const char c = text_[i];
      if (quote == '"' && c == '\\') {
        ++i;
      } else if (c == quote) {
        if (quote == '\'' && i + 1 < text_.size() && text_[i + 1] == '\'') {
          ++i;  // '' is a quote inside single quotes
          continue;
        }
        return;
      }
    }
    error(oneBased(mark.line), oneBased(mark.column),
          std::string("quoted text is never closed (missing ") + quote + ")");
  }

  YamlDocumentData& doc_;
  std::string_view text_;
  const YamlLimits& limits_;
  Diagnostics& diags_;
  std::vector<Open> stack_;
  std::map<YAML::anchor_t, const YamlNodeData*> anchors_;
  std::size_t total_ = 0;
};

/// Notes where a second document starts and stops the parser there.
class SecondDocument : public YAML::EventHandler {
 public:
  YAML::Mark start = YAML::Mark::null_mark();
  void OnDocumentStart(const YAML::Mark& mark) override {
    start = mark;
    throw StopParsing{};
  }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
  void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t,
                const std::string&) override {}
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                       YAML::EmitterStyle::value) override {}
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                  YAML::EmitterStyle::value) override {}
  void OnMapEnd() override {}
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

std::optional<bool> boolWord(std::string_view t) {
  static constexpr std::string_view kTrue[] = {"true", "True", "TRUE", "yes", "Yes", "YES"};
  static constexpr std::string_view kFalse[] = {"false", "False", "FALSE", "no", "No", "NO"};
  if (std::find(std::begin(kTrue), std::end(kTrue), t) != std::end(kTrue)) return true;
  if (std::find(std::begin(kFalse), std::end(kFalse), t) != std::end(kFalse)) return false;
  return std::nullopt;
}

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
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
  if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
  constexpr std::uint64_t kMaxMagnitude = std::uint64_t{1} << 63;
  if (magnitude > kMaxMagnitude || (!negative && magnitude == kMaxMagnitude)) return std::nullopt;
  if (negative)
    return magnitude == kMaxMagnitude ? std::numeric_limits<std::int64_t>::min()
                                      : -static_cast<std::int64_t>(magnitude);
  return static_cast<std::int64_t>(magnitude);
}

std::optional<double> parseFloat(std::string_view t) {
  if (auto i = parseInt(t)) return static_cast<double>(*i);
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  // from_chars also reads "inf" and "nan"; a number starts with a digit, a dot or a sign.
  const char c = t[0] == '-' && t.size() > 1 ? t[1] : t[0];
  if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc{} || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// --- YamlNode -------------------------------------------------------------------------------

YamlNode::Kind YamlNode::kind() const { return node_ ? node_->kind : Kind::Absent; }
int YamlNode::line() const { return node_ ? node_->line : 0; }
int YamlNode::column() const { return node_ ? node_->column : 0; }
const std::string& YamlNode::file() const { return doc_ ? doc_->file : kEmpty; }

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
  if (kind() != Kind::Sequence || i >= node_->children.size()) return {doc_, nullptr};
  return {doc_, node_->children[i]};
}

YamlNode::Entry YamlNode::entry(std::size_t i) const {
  if (kind() != Kind::Map || i >= size()) return {{doc_, nullptr}, {doc_, nullptr}};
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
  if (*value < min || *value > max) {
    report(diags, context,
           "the number " + node_->text + " is out of range (" + std::to_string(min) + " to " +
               std::to_string(max) + ")");
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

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
  if (!node.isSequence() || node.size() != N) {
    std::string found = node.describe();
    if (node.isSequence()) found = "a list of " + std::to_string(node.size());
    node.report(diags, context,
                node.present() ? "expected " + form + ", found " + found
                               : "missing value: expected " + form);
    return std::nullopt;
  }
  glm::vec<N, float> out{};
  bool ok = true;
  for (int i = 0; i < N; ++i) {
    const YamlNode e = node[static_cast<std::size_t>(i)];
    auto v = e.asFloat();
    if (!v) {
      e.report(diags, context, "expected a number in " + form + ", found " + e.describe());
      ok = false;
      continue;
    }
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
  if (!value) report(diags, context, "missing key '" + std::string(key) + "'");
  return value;
}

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
  return checkKeys(std::span<const std::string>(names), diags, context);
}

// --- YamlDocument ---------------------------------------------------------------------------

YamlDocument::YamlDocument() : data_(std::make_unique<YamlDocumentData>()) {}
YamlDocument::~YamlDocument() = default;
YamlDocument::YamlDocument(YamlDocument&&) noexcept = default;
YamlDocument& YamlDocument::operator=(YamlDocument&&) noexcept = default;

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
  std::istringstream in{std::string(text)};
  try {
    YAML::Parser parser(in);
    TreeBuilder builder(d, text, limits, diags);
    if (parser.HandleNextDocument(builder)) {
      SecondDocument second;
      try {
        parser.HandleNextDocument(second);
      } catch (const StopParsing&) {
        d.ok = false;
        diags.add(d.file, oneBased(second.start.line), oneBased(second.start.column), {},
                  "content after the end of the document (a file holds one document)");
      }
    }
  } catch (const StopParsing&) {
    d.root = nullptr;
  } catch (const YAML::Exception& e) {
    d.ok = false;
    d.root = nullptr;
    diags.add(d.file, oneBased(e.mark.line), oneBased(e.mark.column), {}, "syntax error: " + e.msg);
  }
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

YamlDocument YamlDocument::fromFile(const std::filesystem::path& path, Diagnostics& diags,
                                    const YamlLimits& limits, std::string displayName) {
  if (displayName.empty()) displayName = path.string();
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  if (!in || std::filesystem::is_directory(path, ec)) {
    YamlDocument doc;
    doc.data_->file = displayName;
    doc.data_->ok = false;
    diags.add(displayName, 0, 0, {}, "cannot read the file");
    return doc;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > limits.maxBytes) {
    YamlDocument doc;
    doc.data_->file = displayName;
    doc.data_->ok = false;
    diags.add(displayName, 0, 0, {},
              "file too large (" + std::to_string(size) + " bytes; at most " +
                  std::to_string(limits.maxBytes) + ")");
    return doc;
  }
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return fromText(text, std::move(displayName), diags, limits);
}

bool YamlDocument::ok() const { return data_->ok; }
YamlNode YamlDocument::root() const { return {data_.get(), data_->root}; }
const std::string& YamlDocument::file() const { return data_->file; }

}  // namespace sf
