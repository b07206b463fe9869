// The buyer of the two shop screens. TypeSpendMoneyAmount pays (true) or refuses and takes
// nothing (false); a BoughtItem follows only a successful payment and takes effect at once.
#pragma once

#include <cstdint>

#include "shop/Item.h"

class IShopCustomer {
 public:
  virtual ~IShopCustomer() = default;
  virtual void BoughtItem(Item::ItemType itemType) = 0;
  virtual void BoughtItem(Item::CustomItemType itemType) = 0;
  virtual bool TypeSpendMoneyAmount(int32_t spendMoneyAmount) = 0;
};
