// A screen with more than fits at once, in pages: one page shows at a time and its tab is
// marked. Each tab's button calls Show with its page's number, so the pointer, the keyboard
// focus and scripts all turn pages the same way. The screen opens on its first page each time.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

class PageTabs : public lh::Behaviour {
 public:
  std::vector<lh::Ref<lh::SceneObject>> pages;  // in tab order
  std::vector<lh::Ref<lh::Image>> tabs;         // the tabs' pictures, one per page, tinted by state
  lh::Color tabColor{0.353f, 0.42f, 0.549f, 1.0f};      // a closed tab
  lh::Color openTabColor{0.235f, 0.49f, 0.851f, 1.0f};  // the tab of the page showing

  void Authored(lh::Fields& f) override;
  // Creation hook: the first page shows, whatever the level file left active.
  void OnCreate() override;
  // Disable hook (the screen is hidden): back to the first page for the next showing.
  void OnDisable() override;

  // Shows page `page` (from 0) and hides the others; a number out of range logs and changes nothing.
  void Show(int32_t page);
  int32_t Page() const { return page_; }

 private:
  int32_t page_ = 0;
};
