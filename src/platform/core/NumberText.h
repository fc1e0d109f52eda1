#pragma once
// Floating-point numbers to and from text, as std::to_chars and std::from_chars do them: the
// shortest text that reads back to the same value, and reading that text exactly. Some
// standard libraries (the wasm build's) have only the integer forms; there the fallback below
// gives the same text and the same values.

#include <charconv>

namespace sf {

std::to_chars_result numberToChars(char* first, char* last, float value);
std::to_chars_result numberToChars(char* first, char* last, double value);
std::from_chars_result numberFromChars(const char* first, const char* last, float& value);
std::from_chars_result numberFromChars(const char* first, const char* last, double& value);

/// The fallback, on the C library's printf and strtod: tested against std's where both exist.
/// T is float or double.
namespace fallback {
template <class T>
std::to_chars_result numberToChars(char* first, char* last, T value);
template <class T>
std::from_chars_result numberFromChars(const char* first, const char* last, T& value);
}  // namespace fallback

}  // namespace sf
