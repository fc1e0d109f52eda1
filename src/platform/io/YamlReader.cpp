#include "platform/io/YamlReader.h"
#include "platform/io/YamlTree.h"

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

namespace {

const std::string kEmpty;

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
  auto [end, ec] = numberFromChars(t.data(), t.data() + t.size(), value);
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
  readYamlTree(d, text, limits, diags);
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
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (file.fd < 0) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "not a regular file";
    return "cannot read the file";
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return "cannot read the file";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  const std::string tooLarge = "file too large (more than " + std::to_string(maxBytes) + " bytes)";
  if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) > maxBytes)
    return "file too large (" + std::to_string(st.st_size) + " bytes; at most " +
           std::to_string(maxBytes) + ")";
  text.clear();
  // One byte past the limit tells a file that grew beyond it from one that ends there.
  const std::size_t cap = maxBytes + 1;
  text.resize(std::min<std::size_t>(
      cap, st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : std::size_t{4096}));
  std::size_t used = 0;
  for (;;) {
    if (used == text.size()) {
      if (text.size() >= cap) break;
      text.resize(std::min(cap, text.size() * 2));
    }
    const ssize_t got = ::read(file.fd, text.data() + used, text.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      return "cannot read the file";
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  if (used > maxBytes) return tooLarge;
  text.resize(used);
  return {};
}

}  // namespace

YamlDocument YamlDocument::fromFile(const std::filesystem::path& path, Diagnostics& diags,
                                    const YamlLimits& limits, std::string displayName) {
  if (displayName.empty()) displayName = path.string();
  std::string text;
  if (std::string why = readRegularFile(path, limits.maxBytes, text); !why.empty()) {
    YamlDocument doc;
    doc.data_->file = displayName;
    doc.data_->ok = false;
    diags.add(displayName, 0, 0, {}, std::move(why));
    return doc;
  }
  return fromText(text, std::move(displayName), diags, limits);
}

bool YamlDocument::ok() const { return data_->ok; }
YamlNode YamlDocument::root() const { return {data_.get(), data_->root}; }
const std::string& YamlDocument::file() const { return data_->file; }

}  // namespace sf
