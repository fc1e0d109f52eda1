/*
 * Keeps the lock overlays in step with stored progress by polling the preferences every frame.
 * Stored level keys are applied first; then the last saved scene name is matched against the
 * numbered levels, and a match is both recorded and shown in the same frame.
 */
#include "flow/LevelManager.h"

#include "flow/level_catalogue.h"
#include "platform/core/Runtime.h"
#include "platform/prefs/PreferencesStore.h"

namespace sf {

SF_DEFINE_COMPONENT(LevelManager)

void LevelManager::describe(TypeBuilder<LevelManager>& t) {
  t.summary(
      "Level selection: hides the lock overlays of the levels reached and records a new one.");
  t.field("btn2", &LevelManager::btn2);
  t.field("btn3", &LevelManager::btn3);
  t.field("btn4", &LevelManager::btn4);
  t.field("btn5", &LevelManager::btn5);
  t.field("btn6", &LevelManager::btn6);
  t.field("btn7", &LevelManager::btn7);
  t.field("btn8", &LevelManager::btn8);
  t.field("btn9", &LevelManager::btn9);
  t.state("namelevel", &LevelManager::namelevel);
}

void LevelManager::onStart() {
  namelevel =
      std::string(runtime().service<PreferencesStore>().getString(level_catalogue::savelevel));
}

void LevelManager::hideOverlaysUpTo(int k) {
  // Index 0 is level 2, so `k` = 4 hides entries 0 to 2. With five entries, `k` must not exceed 6.
  Ref<SceneObject>* overlays[] = {&btn2, &btn3, &btn4, &btn5, &btn6};
  for (int level = level_catalogue::kFirstNumberedLevel; level <= k; ++level)
    (*overlays[level - level_catalogue::kFirstNumberedLevel])->setActive(false);
}

void LevelManager::onUpdate() {
  using namespace level_catalogue;
  PreferencesStore& prefs = runtime().service<PreferencesStore>();
  // Each key counts alone: 5 stored under "level5" hides `btn2` to `btn5` even if the lower keys
  // are unset.
  for (int k = kFirstNumberedLevel; k <= kLastNumberedLevel; ++k)
    if (prefs.getInt(levelKey(k)) == k) hideOverlaysUpTo(k);

  // Assigning only when it changed keeps the steady frame free of allocations.
  std::string_view saved = prefs.getString(savelevel);
  if (namelevel != saved) namelevel = std::string(saved);
  for (int k = kFirstNumberedLevel; k <= kLastNumberedLevel; ++k) {
    // A scene outside the numbered list matches nothing and records nothing.
    if (namelevel != levelScene(k)) continue;
    prefs.setInt(levelKey(k), k);  // the same value again writes nothing
    hideOverlaysUpTo(k);
    break;
  }
}

}  // namespace sf
