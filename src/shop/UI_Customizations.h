// The skin customization screen. The skins bought and the one worn are shared by the whole
// program; the save file writes them and this screen reads them back at its first showing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"

class UI_Customizations : public lh::Behaviour {
 public:
  // Entry i is i when the skin at button position i is bought, -1 when not; ten entries
  // from the screen's first showing on, none before.
  static inline std::vector<int32_t> templatesBought;
  static inline int32_t templateEquipped = -1;  // button position of the skin worn; -1 for none
  static inline std::string equipped = "Equipped";
  static inline std::string blank = "";

  // Whether the statics hold the real state yet (the screen has been shown once).
  static bool StaticsLoaded() { return templatesBought.size() >= 10; }

  static void ResetStatics() {
    templatesBought.clear();
    templateEquipped = -1;
  }
};
