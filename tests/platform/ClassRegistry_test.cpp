// The registry: one registration per class brings its reset of class-wide values with it.
#include <gtest/gtest.h>

#include "platform/ClassRegistry.h"

namespace {

struct Counted : lh::Behaviour {
  static inline int value = 0;
  static void ResetStatics() { value = 0; }
};
struct DerivedWithoutReset : Counted {};
struct Plain : lh::Behaviour {};
struct AbstractBase : lh::Behaviour {
  static inline int value = 0;
  static void ResetStatics() { value = 0; }
  virtual void Hook() = 0;
};

TEST(PlatformClassRegistry, AddingAClassRegistersItsResetOnceAndAbstractBasesByTheirStatics) {
  lh::ClassRegistry registry;
  registry.Add<Counted>("Counted");
  registry.Add<DerivedWithoutReset>("Derived");  // inherits Counted's reset: not a second entry
  registry.Add<Plain>("Plain");
  registry.AddStatics<AbstractBase>();

  Counted::value = 5;
  AbstractBase::value = 7;
  registry.ResetStatics();
  EXPECT_EQ(Counted::value, 0);
  EXPECT_EQ(AbstractBase::value, 0);

  // Registered once: a reset that counted its calls would be called once per ResetStatics.
  static int calls = 0;
  struct CountsCalls : lh::Behaviour {
    static void ResetStatics() { ++calls; }
  };
  registry.Add<CountsCalls>("CountsCalls");
  registry.Add<CountsCalls>("CountsCalls");
  registry.ResetStatics();
  EXPECT_EQ(calls, 1);
}

}  // namespace
