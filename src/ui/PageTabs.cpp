/*
 * Keeps one page active and its tab tinted, with every change of page going through Show, creation
 * and hiding included.
 */
#include "ui/PageTabs.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"

void PageTabs::Authored(lh::Fields& f) { LH_FIELDS(f, pages, tabs, tabColor, openTabColor); }

void PageTabs::OnCreate() { Show(0); }

void PageTabs::OnDisable() { Show(0); }

void PageTabs::Show(int32_t page) {
  if (page < 0 || static_cast<size_t>(page) >= pages.size()) {
    lh::Log::Error(lh::Concat("PageTabs on ", Object().Name(), ": no page ", page, " (it has ", pages.size(), ")"));
    return;
  }
  // Stored only after the range check, so a refused call leaves Page() matching what is on screen.
  page_ = page;
  for (size_t i = 0; i < pages.size(); ++i)
    if (lh::SceneObject* p = pages[i].Get()) p->SetActive(static_cast<int32_t>(i) == page);
  for (size_t i = 0; i < tabs.size(); ++i)
    if (lh::Image* tab = tabs[i].Get()) tab->color = static_cast<int32_t>(i) == page ? openTabColor : tabColor;
}
