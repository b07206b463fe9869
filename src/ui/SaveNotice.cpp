#include "ui/SaveNotice.h"

#include "persistence/SaveSystem.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "ui/UIManager.h"

void SaveNotice::Update() {
  lh::SceneObject* notice = ui_.saveNotice.Get();
  if (!notice) return;
  const bool readOnly = !SaveSystem::ReadOnlyReason().empty();
  notice->SetActive(readOnly);
  lh::TextLabel* label = notice->GetComponentInChildren<lh::TextLabel>(true);
  if (!readOnly || !label) return;
  // The lock's reasons fit on the screen, and the player can act on them; any other (a save
  // that cannot be read, with its path and cause) is the level's own line, which points to the log.
  if (levelText_.empty()) levelText_ = label->text;
  switch (ui_.GetWorld().GetStorage().Lock()) {
    case lh::DirectoryLock::kHeldByOther:
      label->text = "Another copy of the game is running: progress is not saved.";
      break;
    case lh::DirectoryLock::kUnsupported:
      label->text = "Progress is not saved: the save folder's disk has no locks.";
      break;
    default:
      label->text = levelText_;
  }
}
