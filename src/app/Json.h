#pragma once
// A JSON value built in code and written with a fixed layout (two-space indents, members in
// the order they were added), so a document written twice is the same bytes. What the
// program writes as JSON (the schemas) is built with it.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sf {

class Json {
 public:
  using Array = std::vector<Json>;
  using Object = std::vector<std::pair<std::string, Json>>;

  Json() = default;                                  // null
  Json(bool b) : v_(b) {}                            // NOLINT: a value
  Json(int i) : v_(static_cast<std::int64_t>(i)) {}  // NOLINT
  Json(std::int64_t i) : v_(i) {}                    // NOLINT
  Json(double d) : v_(d) {}                          // NOLINT
  Json(const char* s) : v_(std::string(s)) {}        // NOLINT
  Json(std::string s) : v_(std::move(s)) {}          // NOLINT
  Json(Array a) : v_(std::move(a)) {}                // NOLINT
  Json(Object o) : v_(std::move(o)) {}               // NOLINT

  /// `{"key": value, ...}` in the given order.
  static Json object(std::initializer_list<std::pair<std::string, Json>> members = {}) {
    return Json(Object(members));
  }
  static Json array(std::initializer_list<Json> elements = {}) { return Json(Array(elements)); }
  /// An array of texts.
  static Json strings(const std::vector<std::string>& texts);
  /// JSON text written as it stands (a fragment that is already JSON).
  static Json raw(std::string text) {
    Json j;
    j.v_ = Raw{std::move(text)};
    return j;
  }

  /// Adds (or replaces) a member of an object.
  Json& set(const std::string& key, Json value);
  /// Appends to an array.
  Json& push(Json value);
  /// The member `key` of an object, added as null when missing.
  Json& operator[](const std::string& key);

  /// The document as text, ending in a line break.
  std::string dump() const;

 private:
  struct Raw {
    std::string text;
  };
  void write(std::string& out, int indent) const;
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object, Raw> v_;
};

}  // namespace sf
