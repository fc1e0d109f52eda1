#pragma once
// The game's scene names and preference keys, each written once. Scene names are compared
// exactly, case and spaces included; progress stored under these keys by one run is read
// back by later runs.

#include <array>
#include <string_view>

namespace sf::level_catalogue {

// Scenes.
inline constexpr std::string_view MainMenu = "MainMenu";
inline constexpr std::string_view Level_Seletion = "Level_Seletion";
inline constexpr std::string_view loadinglevel = "loadinglevel";
inline constexpr std::string_view level2 = "level2";
inline constexpr std::string_view level3 = "level3";
inline constexpr std::string_view level4 = "level4";
inline constexpr std::string_view level5 = "level5";
inline constexpr std::string_view level6 = "level6";
inline constexpr std::string_view ShootingMode2 = "ShootingMode 2";
inline constexpr std::string_view killthepresident = "killthepresident";
inline constexpr std::string_view Traitorkillhim = "Traitorkillhim";
inline constexpr std::string_view ShootingMode = "ShootingMode";
inline constexpr std::string_view ArrivalFightingMain = "ArrivalFightingMain";

// Preference keys.
/// Text: the scene in which the player character last started.
inline constexpr std::string_view savelevel = "savelevel";
/// Text: the scene the loading scene is to load.
inline constexpr std::string_view levelload = "levelload";

/// The numbered story levels 2 to 6 that the level selection opens. Level K's scene and its
/// preference key share one name ("level2" ... "level6"); the key holds K once the level is
/// open. Level 1 has no key: it is always open.
inline constexpr int kFirstNumberedLevel = 2;
inline constexpr int kLastNumberedLevel = 6;
inline constexpr std::array<std::string_view, 5> numberedLevels{level2, level3, level4, level5,
                                                                level6};

/// Scene name (and preference key) of numbered level K, 2 to 6.
constexpr std::string_view levelScene(int k) {
  return numberedLevels[static_cast<size_t>(k - kFirstNumberedLevel)];
}
constexpr std::string_view levelKey(int k) { return levelScene(k); }

}  // namespace sf::level_catalogue
