#include "platform/core/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace sf {

namespace fallback {

namespace {

std::to_chars_result copyOut(char* first, char* last, const std::string& text) {
  if (last - first < static_cast<std::ptrdiff_t>(text.size()))
    return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

float readBack(const char* s, float) { return std::strtof(s, nullptr); }
double readBack(const char* s, double) { return std::strtod(s, nullptr); }

// The shortest text that reads back to `value`: the fewest significant digits that round-trip
// (printf rounds correctly, so each candidate is the nearest of its length), written in fixed
// or scientific notation, whichever is shorter (fixed on a tie).
template <class T>
std::to_chars_result shortest(char* first, char* last, T value) {
  if (std::isnan(value)) return copyOut(first, last, std::signbit(value) ? "-nan" : "nan");
  if (std::isinf(value)) return copyOut(first, last, value < 0 ? "-inf" : "inf");
  std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) return copyOut(first, last, sign + "0");
  constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
  char buf[64];
  int digits = 1;
  for (; digits < kMaxDigits; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(std::fabs(value)));
    if (readBack(buf, T{}) == std::fabs(value)) break;
  }
  if (digits == kMaxDigits)
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(std::fabs(value)));
  // buf is "D.DDDDe+XX": split into the significant digits and the decimal exponent.
  std::string mantissa;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') mantissa += *p;
  int exponent = std::atoi(p + 1);
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
  const int n = static_cast<int>(mantissa.size());

  std::string fixed;
  if (exponent >= 0) {
    if (n <= exponent + 1) {
      // An integer: fixed notation writes its exact digits, of the same length as the
      // shortest digits padded with zeros.
      std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(std::fabs(value)));
      fixed = buf;
    } else {
      fixed = mantissa.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
              mantissa.substr(static_cast<std::size_t>(exponent + 1));
    }
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
  }
  std::string scientific = mantissa.substr(0, 1);
  if (n > 1) scientific += "." + mantissa.substr(1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += exp;
  return copyOut(first, last, sign + (fixed.size() <= scientific.size() ? fixed : scientific));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWithNoCase(const char* p, const char* last, const char* word) {
  for (; *word; ++p, ++word) {
    if (p == last) return false;
    char c = *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *word) return false;
  }
  return true;
}

// Reads what std::from_chars reads in the general format: an optional minus; "inf",
// "infinity" or "nan" with an optional "(chars)"; or digits with an optional point and an
// optional exponent. No plus, no spaces, no hexadecimal. A value too large, or a non-zero
// value too small for T, is out of range and leaves `value` as it was.
template <class T>
std::from_chars_result read(const char* first, const char* last, T& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const char* body = p;
  bool special = false, nonZero = false;
  if (startsWithNoCase(p, last, "inf")) {
    special = true;
    p += startsWithNoCase(p, last, "infinity") ? 8 : 3;
  } else if (startsWithNoCase(p, last, "nan")) {
    special = true;
    p += 3;
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last &&
             (isDigit(*q) || *q == '_' || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z')))
        ++q;
      if (q != last && *q == ')') p = q + 1;
    }
  } else {
    int mantissaDigits = 0;
    for (; p != last && isDigit(*p); ++p, ++mantissaDigits) nonZero |= *p != '0';
    if (p != last && *p == '.') {
      ++p;
      for (; p != last && isDigit(*p); ++p, ++mantissaDigits) nonZero |= *p != '0';
    }
    if (mantissaDigits == 0) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
      const char* q = p + 1;
      if (q != last && (*q == '+' || *q == '-')) ++q;
      if (q != last && isDigit(*q)) {
        while (q != last && isDigit(*q)) ++q;
        p = q;
      }
    }
  }
  if (p == body) return {first, std::errc::invalid_argument};
  std::string text(first, p);
  T parsed = readBack(text.c_str(), T{});
  if (!special && (std::isinf(parsed) || (parsed == 0 && nonZero)))
    return {p, std::errc::result_out_of_range};
  value = parsed;
  return {p, std::errc{}};
}

}  // namespace

template <class T>
std::to_chars_result numberToChars(char* first, char* last, T value) {
  return shortest(first, last, value);
}
template <class T>
std::from_chars_result numberFromChars(const char* first, const char* last, T& value) {
  return read(first, last, value);
}
template std::to_chars_result numberToChars(char*, char*, float);
template std::to_chars_result numberToChars(char*, char*, double);
template std::from_chars_result numberFromChars(const char*, const char*, float&);
template std::from_chars_result numberFromChars(const char*, const char*, double&);

}  // namespace fallback

namespace {

// std's where the standard library has the floating-point forms, the fallback otherwise.
template <class T>
std::to_chars_result write(char* first, char* last, T value) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value);
#else
  return fallback::numberToChars(first, last, value);
#endif
}

template <class T>
std::from_chars_result read(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value);
#else
  return fallback::numberFromChars(first, last, value);
#endif
}

}  // namespace

std::to_chars_result numberToChars(char* first, char* last, float value) {
  return write(first, last, value);
}
std::to_chars_result numberToChars(char* first, char* last, double value) {
  return write(first, last, value);
}
std::from_chars_result numberFromChars(const char* first, const char* last, float& value) {
  return read(first, last, value);
}
std::from_chars_result numberFromChars(const char* first, const char* last, double& value) {
  return read(first, last, value);
}

}  // namespace sf
