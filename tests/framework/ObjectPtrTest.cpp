/*
 * Pins the memory layout of ObjectPtr and its sharing rules, using a count of live objects and the
 * allocator's count of live blocks.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kiln/ObjectPtr.h"

namespace {

struct Counted {
  static int alive;
  Counted() { ++alive; }
  virtual ~Counted() { --alive; }
};
int Counted::alive = 0;

using Ptr = Kiln::ObjectPtr<Counted, Kiln::AtomicValue>;

TEST(ObjectPtr, IsTwoWordsCountThenObject) {
  static_assert(sizeof(Ptr) == 2 * sizeof(void*));
  Ptr p(new Counted);
  void* words[2];
  std::memcpy(words, &p, sizeof words);
  EXPECT_EQ(*static_cast<std::int32_t*>(words[0]), 1);
  EXPECT_EQ(words[1], p.Get());
  Ptr empty;
  std::memcpy(words, &empty, sizeof words);
  EXPECT_EQ(words[0], nullptr);
  EXPECT_EQ(words[1], nullptr);
}

TEST(ObjectPtr, LastHolderDestroysObjectAndCountBlock) {
  const long blocks = Kiln::Allocator::LiveBlocks();
  {
    Ptr a(new Counted);
    // Only the count block comes from the allocator; the object was made with plain new.
    EXPECT_EQ(Kiln::Allocator::LiveBlocks(), blocks + 1);
    Ptr b = a;
    EXPECT_EQ(a.UseCount(), 2);
    // Gives up a's share alone; b still keeps the object alive.
    a.Release();
    EXPECT_EQ(Counted::alive, 1);
    // A move hands the share over, so the count stays 1.
    Ptr c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(c.UseCount(), 1);
  }
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(Kiln::Allocator::LiveBlocks(), blocks);
}

}  // namespace
