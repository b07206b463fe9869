// UIManager's save notice: on the main menu, shown while progress cannot be saved (read-only
// once another copy runs, the data directory cannot be locked or the file cannot be read),
// checked whenever the main menu comes; it names the lock's reason.
#pragma once

#include <string>

class UIManager;

class SaveNotice {
 public:
  explicit SaveNotice(UIManager& ui) : ui_(ui) {}
  SaveNotice(const SaveNotice&) = delete;
  SaveNotice& operator=(const SaveNotice&) = delete;

  void Update();

 private:
  UIManager& ui_;
  std::string levelText_;  // the notice's text as the level has it
};
