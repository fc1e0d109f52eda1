// The number-text fallback gives std::to_chars' and std::from_chars' results exactly: the
// same text for random values of every bit pattern, and the same values and errors when
// reading text back, including the edges of the formats.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "platform/core/NumberText.h"

namespace sf {
namespace {

// std::to_chars writes no terminating null, so the string is cut at the returned end pointer. 64
// bytes hold the shortest text of any float or double.
template <class T>
std::string stdText(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <class T>
std::string fallbackText(T v) {
  char buf[64];
  auto r = fallback::numberToChars(buf, buf + sizeof buf, v);
  EXPECT_EQ(r.ec, std::errc{});
  return std::string(buf, r.ptr);
}

// Bits must be exactly as wide as T, or std::bit_cast does not compile. For float, the cast keeps
// the low 32 bits of each 64-bit draw.
template <class Bits, class T>
void expectSameTextOnRandomBits(int count) {
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 rng(20270102);
  int differences = 0;
  for (int i = 0; i < count; ++i) {
    T v = std::bit_cast<T>(static_cast<Bits>(rng()));
    std::string want = stdText(v), got = fallbackText(v);
    // Every mismatch is counted, but only the first five are printed; the check after the loop
    // still fails on the total.
    if (want != got && ++differences <= 5) ADD_FAILURE() << want << " written as " << got;
    // Reading the text back gives the same value (and the same error) as std does.
    T a = 1, b = 1;
    auto ra = std::from_chars(want.data(), want.data() + want.size(), a);
    auto rb = fallback::numberFromChars(want.data(), want.data() + want.size(), b);
    EXPECT_EQ(ra.ec, rb.ec) << want;
    EXPECT_EQ(ra.ptr, rb.ptr) << want;
    // NaNs are left out because their payload bits need not survive a trip through text. Other
    // values are compared as bits, which tells -0.0 from 0.0.
    if (!std::isnan(a)) {
      EXPECT_EQ(std::bit_cast<Bits>(a), std::bit_cast<Bits>(b)) << want;
    }
  }
  EXPECT_EQ(differences, 0);
}

TEST(NumberText, WritesTheShortestRoundTripTextAsStdDoes) {
  expectSameTextOnRandomBits<std::uint32_t, float>(150000);
  expectSameTextOnRandomBits<std::uint64_t, double>(150000);
  // 5e-324 is the smallest subnormal double and 1.7976931348623157e308 the largest finite one.
  // 9007199254740993 is 2^53 + 1, which no double holds, so the literal is already rounded to
  // 9007199254740992.
  for (double v : {0.0, -0.0, 1.0, 0.1, 1e20, 1e21, 1e22, 123456789012.0, 1e-5, 1e-7, 5e-324,
                   1.7976931348623157e308, 0.3, 100.0, 1e16, 9007199254740993.0})
    EXPECT_EQ(fallbackText(v), stdText(v)) << v;
  for (float v : {0.1f, 1e10f, 16777216.0f, 3.4028235e38f, 1e-45f, 0.37f, 120.0f})
    EXPECT_EQ(fallbackText(v), stdText(v)) << v;
  EXPECT_EQ(fallbackText(HUGE_VAL), "inf");
  EXPECT_EQ(fallbackText(-HUGE_VALF), "-inf");
}

TEST(NumberText, ReadsTextAsStdDoes) {
  const char* cases[] = {
      "0",
      "-0",
      "1.5",
      ".5",
      "5.",
      "-.5e3",
      "1e",
      "1e+",
      "1e-2x",
      "1E5",
      "+1",
      " 1",
      "",
      "-",
      ".",
      "e5",
      "inf",
      "-INF",
      "infinity",
      "infinit",
      "nan",
      "NaN(abc)",
      "nan(",
      "0x1p3",
      "1e400",
      "-1e400",
      "1e-400",
      "1e-310",
      "4e-320",
      "3.4028236e38",
      "1e-45",
      "0.0000e-999",
      "00012.50",
      "1.17549435e-38",
      "7.0064923216240854e-46",
      "123abc",
      "1..2",
  };
  for (const char* text : cases) {
    const char* end = text + std::strlen(text);
    for (int kind = 0; kind < 2; ++kind) {
      // Both outputs start at 7, so a fallback that writes its output where std leaves it
      // untouched shows up as a difference.
      double da = 7, db = 7;
      float fa = 7, fb = 7;
      std::from_chars_result ra, rb;
      if (kind == 0) {
        ra = std::from_chars(text, end, da);
        rb = fallback::numberFromChars(text, end, db);
      } else {
        ra = std::from_chars(text, end, fa);
        rb = fallback::numberFromChars(text, end, fb);
        // Widening a float to double is exact, so one bit comparison below serves both kinds.
        da = fa, db = fb;
      }
      SCOPED_TRACE(std::string(text) + (kind ? " as float" : " as double"));
      EXPECT_EQ(ra.ec, rb.ec);
      // The offset shows how much text was consumed: "1e-2x" stops at 4, before the x, and "1e" at
      // 1, as an exponent without digits is not part of the number.
      EXPECT_EQ(ra.ptr - text, rb.ptr - text);
      if (std::isnan(da)) {
        EXPECT_TRUE(std::isnan(db));
      } else {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(da), std::bit_cast<std::uint64_t>(db));
      }
    }
  }
}

TEST(NumberText, TooSmallABufferIsRefused) {
  // "0.125" needs five characters, one more than fits.
  char buf[4];
  auto r = fallback::numberToChars(buf, buf + sizeof buf, 0.125);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buf + sizeof buf);
}

}  // namespace
}  // namespace sf
