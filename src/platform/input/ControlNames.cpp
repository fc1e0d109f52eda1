/*
 * Builds the table of physical controls on first use and answers look-ups from it. Rows are
 * gathered first, then moved into their final storage, where the name views and the index can
 * refer to them. A control's position in the table is its id, which callers may use as an array
 * index.
 */
#include "platform/input/ControlNames.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace sf {
namespace {

// Must not be copied: the views in `controls` and `index` would still point at the strings of the
// original.
struct Table {
  std::vector<std::string> storage;  // names built from patterns ("A", "Alpha0", "F1"...)
  std::vector<ControlInfo> controls;
  std::unordered_map<std::string_view, int> index;

  Table() {
    std::vector<std::pair<std::string, ControlInfo>> rows;
    // The name view stays empty here, because the string has yet to move to its final place.
    auto key = [&](std::string name) {
      rows.push_back({std::move(name), {{}, InputDevice::Keyboard, false}});
    };
    auto pad = [&](std::string name, bool analog) {
      rows.push_back({std::move(name), {{}, InputDevice::Gamepad, analog}});
    };
    // The order of these blocks fixes the ids: "A" to "Z" get 0 to 25, "Alpha0" is 26, "Keypad0"
    // 36 and "F1" 46. Inserting a row shifts the id of each later control.
    for (char c = 'A'; c <= 'Z'; ++c) key(std::string(1, c));
    for (int i = 0; i <= 9; ++i) key("Alpha" + std::to_string(i));
    for (int i = 0; i <= 9; ++i) key("Keypad" + std::to_string(i));
    for (int i = 1; i <= 12; ++i) key("F" + std::to_string(i));
    for (const char* name :
         {"Escape",     "Tab",         "Space",        "Return",    "Backspace",   "Delete",
          "Insert",     "Home",        "End",          "PageUp",    "PageDown",    "LeftShift",
          "RightShift", "LeftControl", "RightControl", "LeftAlt",   "RightAlt",    "UpArrow",
          "DownArrow",  "LeftArrow",   "RightArrow",   "CapsLock",  "KeypadEnter", "Minus",
          "Equals",     "LeftBracket", "RightBracket", "Semicolon", "Quote",       "BackQuote",
          "Comma",      "Period",      "Slash",        "Backslash"}) {
      key(name);
    }
    for (int i = 0; i <= 6; ++i) key("Mouse" + std::to_string(i));
    for (const char* name :
         {"GamepadA", "GamepadB", "GamepadX", "GamepadY", "LB", "RB", "Start", "Back",
          "LeftStickClick", "RightStickClick", "DPadUp", "DPadDown", "DPadLeft", "DPadRight"}) {
      pad(name, false);
    }
    for (const char* name :
         {"LT", "RT", "LeftStickX", "LeftStickY", "RightStickX", "RightStickY"}) {
      pad(name, true);
    }
    storage.reserve(rows.size());  // no reallocation: the views below point into it
    controls.reserve(rows.size());
    for (auto& [name, info] : rows) {
      storage.push_back(std::move(name));
      // The view is taken from the stored string, not from `name`, which has just been moved from.
      // Short strings keep their characters inside the object, so even a move to another address
      // would break a view.
      info.name = storage.back();
      index.emplace(info.name, static_cast<int>(controls.size()));
      controls.push_back(info);
    }
  }
};

const Table& table() {
  static const Table t;
  return t;
}

}  // namespace

std::span<const ControlInfo> ControlNames::all() { return table().controls; }

int ControlNames::find(std::string_view name) {
  const auto& idx = table().index;
  const auto it = idx.find(name);
  return it == idx.end() ? -1 : it->second;
}

}  // namespace sf
