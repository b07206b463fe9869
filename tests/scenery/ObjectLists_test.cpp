// The two class-wide growable lists: insertion order and exact storage, a fresh start with
// every new instance or start hook, the lone Add, shrinking, and reads outside the list.
#include "scenery/GameObjectListType.h"
#include "scenery/TransformListType.h"
#include "support/GameFixture.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class SceneryObjectLists : public GameTest {
 protected:
  template <class L>
  L& List(const char* name = "List") {
    return world.Create(name).AddComponent<L>();
  }
};

TEST_F(SceneryObjectLists, InsertKeepsOrderInStorageExactlyAsLongAsTheCount) {
  SceneObject &a = world.Create("A"), &b = world.Create("B"), &c = world.Create("C");
  auto& objects = List<GameObjectListType>();
  auto& transforms = List<TransformListType>();
  for (SceneObject* o : {&a, &b, &c}) {
    objects.Insert(o);
    transforms.Insert(&o->GetTransform());
    EXPECT_EQ(GameObjectListType::Items().size(), static_cast<size_t>(objects.GetTotalListCount()));
    EXPECT_EQ(GameObjectListType::Items().capacity(), GameObjectListType::Items().size());  // no spare room
  }
  EXPECT_EQ(objects.GetTotalListCount(), 3);
  EXPECT_EQ(objects.GetGameObject(1).Get(), &b);
  EXPECT_EQ(transforms.GetTransfrom(2).Get(), &c.GetTransform());
  EXPECT_EQ(TransformListType::Items().size(), 3u);
  // A destroyed entry stays, as an empty reference.
  world.DestroyNow(b);
  EXPECT_EQ(objects.GetTotalListCount(), 3);
  EXPECT_FALSE(objects.GetGameObject(1));
  EXPECT_EQ(objects.GetGameObject(2).Get(), &c);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SceneryObjectLists, EveryNewInstanceOrStartHookStartsTheClassListAfresh) {
  SceneObject &a = world.Create("A"), &b = world.Create("B"), &c = world.Create("C");
  auto& first = List<GameObjectListType>();
  first.Insert(&a);
  first.Insert(&b);
  auto& second = List<GameObjectListType>("Second");  // shares the list, and resets it
  EXPECT_EQ(first.GetTotalListCount(), 0);
  second.Insert(&c);
  ASSERT_EQ(GameObjectListType::Items().size(), 1u);
  EXPECT_EQ(GameObjectListType::Items()[0].Get(), &c);
  EXPECT_EQ(first.GetGameObject(0).Get(), &c);

  first.Insert(&a);
  Step();  // both start hooks run
  EXPECT_EQ(first.GetTotalListCount(), 0);

  // The other class keeps its own list.
  auto& transforms = List<TransformListType>();
  transforms.Insert(&a.GetTransform());
  second.Insert(&b);
  second.Insert(&c);
  EXPECT_EQ(transforms.GetTotalListCount(), 1);
  EXPECT_EQ(second.GetTotalListCount(), 2);
}

TEST_F(SceneryObjectLists, AddAloneGrowsByAnEmptySlotAndTheNextInsertReplacesIt) {
  SceneObject &a = world.Create("A"), &x = world.Create("X");
  auto& list = List<GameObjectListType>();
  list.Insert(&a);
  list.Add();
  EXPECT_EQ(list.GetTotalListCount(), 1);
  ASSERT_EQ(GameObjectListType::Items().size(), 2u);
  EXPECT_FALSE(GameObjectListType::Items()[1]);
  list.Insert(&x);
  EXPECT_EQ(GameObjectListType::Items().size(), 2u);
  EXPECT_EQ(list.GetGameObject(1).Get(), &x);
}

TEST_F(SceneryObjectLists, ShrinkingDropsTheLastEntry) {
  SceneObject &a = world.Create("A"), &b = world.Create("B"), &c = world.Create("C"), &d = world.Create("D");
  auto& objects = List<GameObjectListType>();
  std::vector<lh::Ref<SceneObject>> array = {a, b, c};
  objects.DecreaseObjArraySize(array);
  EXPECT_EQ(array, (std::vector<lh::Ref<SceneObject>>{a, b}));
  std::vector<lh::Ref<SceneObject>> none;
  objects.DecreaseObjArraySize(none);
  EXPECT_TRUE(none.empty());

  // Remove lowers the count with the storage, so what comes after reads only real entries.
  auto& transforms = List<TransformListType>();
  for (SceneObject* o : {&a, &b, &c}) transforms.Insert(&o->GetTransform());
  transforms.Remove();
  EXPECT_EQ(transforms.GetTotalListCount(), 2);
  ASSERT_EQ(TransformListType::Items().size(), 2u);
  EXPECT_EQ(TransformListType::Items()[1].Get(), &b.GetTransform());
  transforms.Insert(&d.GetTransform());
  EXPECT_EQ(TransformListType::Items().size(), 3u);
  EXPECT_EQ(transforms.GetTransfrom(2).Get(), &d.GetTransform());
  for (int i = 0; i < 5; ++i) transforms.Remove();  // past empty: nothing more happens
  EXPECT_EQ(transforms.GetTotalListCount(), 0);
  EXPECT_TRUE(TransformListType::Items().empty());
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SceneryObjectLists, ReadingOutsideTheListGivesAnEmptyReferenceAndAnErrorLine) {
  SceneObject &a = world.Create("A"), &b = world.Create("B");
  auto& objects = List<GameObjectListType>();
  auto& transforms = List<TransformListType>();
  objects.Insert(&a);
  objects.Insert(&b);
  transforms.Insert(&a.GetTransform());
  transforms.Insert(&b.GetTransform());
  objects.Add();  // a slot in storage beyond the count is still outside the list
  for (int index : {-1, 2, 3, 1000}) {
    SCOPED_TRACE(index);
    log.Clear();
    EXPECT_FALSE(objects.GetGameObject(index));
    EXPECT_FALSE(transforms.GetTransfrom(index));
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find("GameObjectListType: index " + std::to_string(index)), std::string::npos);
    EXPECT_NE(log.Errors()[1].find("TransformListType: index " + std::to_string(index)), std::string::npos);
  }
}

}  // namespace
}  // namespace lhtest
