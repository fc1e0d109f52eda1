/*
 * Records quit and link requests, letting a link through only after a chain of checks on its text.
 * openUrl() asks isOpenableUrl(), which tests length and characters, then the scheme, then cuts
 * out the authority and splits it into host and port for validHost() and validPort(). A refused
 * link goes to the report as printable() text; an accepted one is stored before the observer hears
 * of it.
 */
#include "platform/services/Application.h"

#include <cctype>
#include <cstring>

namespace sf {
namespace {

constexpr std::size_t kMaxUrlLength = 2048;

// `prefix` must be lower case, since only the characters of `s` are folded.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnum(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool validHost(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2)) {
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    }
    return true;
  }
  // Counts the characters since the last dot, so an empty label fails: "a..b" and "a." are both
  // refused.
  std::size_t label = 0;
  for (char c : host) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
    } else if (isAlnum(c) || c == '-') {
      ++label;
    } else {
      return false;
    }
  }
  return label > 0;
}

bool validPort(std::string_view port) {
  // Five digits at most keep the value at 99999 or below, so it cannot overflow; the range test
  // then refuses 0 and 65536.
  if (port.empty() || port.size() > 5) return false;
  long value = 0;
  for (char c : port) {
    if (!isDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

// The text of a refused link for a one-line report: control and non-ASCII bytes escaped,
// long links cut.
std::string printable(std::string_view url) {
  static constexpr std::size_t kShown = 200;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (char ch : url.substr(0, kShown)) {
    const auto c = static_cast<unsigned char>(ch);
    // The backslash is escaped too, so an escape in the report cannot be confused with the link's
    // own text; a tab becomes \x09.
    if (c < 0x20 || c >= 0x7f || ch == '\\') {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    } else {
      out += ch;
    }
  }
  if (url.size() > kShown) out += "...";
  return out;
}

}  // namespace

bool Application::isOpenableUrl(std::string_view url) {
  if (url.empty() || url.size() > kMaxUrlLength) return false;
  for (char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7f || std::strchr("\"<>\\^`{|}", ch) != nullptr) return false;
  }
  std::string_view rest;
  if (startsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else if (startsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return false;
  // The port follows the last ':' outside an IPv6 bracket.
  const std::size_t bracketEnd = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  // In "[::1]:80" the last ':' lies after the ']', so 80 is the port; in "[::1]" it lies before,
  // so the whole text is the host.
  if (colon != std::string_view::npos &&
      (bracketEnd == std::string_view::npos || colon > bracketEnd)) {
    return validHost(authority.substr(0, colon)) && validPort(authority.substr(colon + 1));
  }
  return validHost(authority);
}

void Application::quit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  if (observer_) observer_("quit", "requested");
}

bool Application::openUrl(std::string_view url) {
  if (!isOpenableUrl(url)) {
    if (report_) report_("application: not opening '" + printable(url) + "': not an http(s) link");
    return false;
  }
  urls_.emplace_back(url);
  if (observer_) observer_("url", url);
  return true;
}

}  // namespace sf
