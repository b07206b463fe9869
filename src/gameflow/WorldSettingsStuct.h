// The heights of the three lanes, in world units.
#pragma once

struct WorldSettingsStuct {
  static constexpr float LEVEL1HEIGHT = -1.03f;
  static constexpr float LEVEL2HEIGHT = 0.6f;
  static constexpr float LEVEL3HEIGHT = 1.17f;
};
