/*
 * Builds JSON values in memory and writes them as indented text. A value holds one variant
 * alternative, and the building methods turn it into an object or array when it is not one yet.
 * Objects are vectors of pairs searched in order, which keeps members in insertion order. dump()
 * starts a recursive write that appends to a single string.
 */
#include "app/Json.h"

#include <cstdio>

#include "app/TextFormat.h"

namespace sf {

Json Json::strings(const std::vector<std::string>& texts) {
  Array a;
  a.reserve(texts.size());
  for (const std::string& t : texts) a.emplace_back(t);
  return Json(std::move(a));
}

Json& Json::set(const std::string& key, Json value) {
  // Whatever else the value held, such as a number or an array, is discarded for an empty object.
  if (!std::holds_alternative<Object>(v_)) v_ = Object{};
  (*this)[key] = std::move(value);
  return *this;
}

Json& Json::push(Json value) {
  // As with objects, a value that is not an array loses its content and starts as an empty one.
  if (!std::holds_alternative<Array>(v_)) v_ = Array{};
  std::get<Array>(v_).push_back(std::move(value));
  return *this;
}

Json& Json::operator[](const std::string& key) {
  if (!std::holds_alternative<Object>(v_)) v_ = Object{};
  Object& o = std::get<Object>(v_);
  for (auto& [k, v] : o)
    if (k == key) return v;
  // The returned reference points into the vector, so adding another member later may invalidate
  // it.
  o.emplace_back(key, Json());
  return o.back().second;
}

namespace {

void writeString(std::string& out, const std::string& s) {
  out += '"';
  for (char c : s) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
    // characters below 0x20; the cast lets them through unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (u < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", u);
      out += esc;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

void Json::write(std::string& out, int indent) const {
  // Members sit two spaces deeper than the bracket that closes them: at indent 2 they start after
  // 4 spaces and the bracket after 2.
  const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
  const std::string closing(static_cast<std::size_t>(indent), ' ');
  if (std::holds_alternative<std::monostate>(v_)) {
    out += "null";
  } else if (auto b = std::get_if<bool>(&v_)) {
    out += *b ? "true" : "false";
  } else if (auto i = std::get_if<std::int64_t>(&v_)) {
    out += std::to_string(*i);
  } else if (auto d = std::get_if<double>(&v_)) {
    out += formatNumber(*d);
  } else if (auto s = std::get_if<std::string>(&v_)) {
    writeString(out, *s);
  } else if (auto r = std::get_if<Raw>(&v_)) {
    out += r->text;
  } else if (auto a = std::get_if<Array>(&v_)) {
    if (a->empty()) {
      out += "[]";
      return;
    }
    // Arrays of plain values stay on one line; of objects and arrays, one element a line.
    bool flat = true;
    // A raw fragment counts as plain here, even if its text is itself an object or array.
    for (const Json& e : *a)
      flat = flat && !std::holds_alternative<Array>(e.v_) && !std::holds_alternative<Object>(e.v_);
    out += '[';
    for (std::size_t k = 0; k < a->size(); ++k) {
      out += k ? (flat ? ", " : ",\n" + pad) : (flat ? "" : "\n" + pad);
      (*a)[k].write(out, indent + 2);
    }
    out += flat ? "]" : "\n" + closing + "]";
  } else {
    const Object& o = std::get<Object>(v_);
    if (o.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    for (std::size_t k = 0; k < o.size(); ++k) {
      out += pad;
      writeString(out, o[k].first);
      out += ": ";
      o[k].second.write(out, indent + 2);
      out += k + 1 < o.size() ? ",\n" : "\n";
    }
    out += closing + "}";
  }
}

std::string Json::dump() const {
  std::string out;
  write(out, 0);
  // The line break is added here rather than in write(), which also runs for nested values.
  return out + "\n";
}

}  // namespace sf
