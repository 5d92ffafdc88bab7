#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/bitarray.h"
#include "core/debuglog.h"
#include "core/intstack.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "support/temp_log.h"

namespace {

class BitsReports : public TempLogTest {
 protected:
  BitsReports() : TempLogTest("qnd_bits") {}
};

// Creates the shared stack as the interpreter's set-up does, and releases it
// afterwards so every test starts alike.
class Stack : public BitsReports {
 protected:
  void SetUp() override {
    BitsReports::SetUp();
    ASSERT_TRUE(create_stack(8192));
  }
  void TearDown() override {
    release_stack();
    BitsReports::TearDown();
  }
};

}  // namespace

// ---- Bit arrays

TEST(Bits, FlagsCountSixteenToAnElement) {
  std::array<int32_t, 4> bits{};
  bits[1] = 0b10;     // flag 17 from element 0
  bits[2] = 1;        // flag 32
  bits[0] = 0x10000;  // bit 16 of an element is never a flag
  EXPECT_EQ(readbit(bits, 0, 17), 1);
  EXPECT_EQ(readbit(bits, 1, 1), 1);
  EXPECT_EQ(readbit(bits, 2, 0), 1);
  EXPECT_EQ(readbit(bits, 0, 32), 1);
  EXPECT_EQ(readbit(bits, 0, 16), 0);
  EXPECT_EQ(xbit_is_set(bits, 17, 0), -1);  // bit number before word number
  EXPECT_EQ(xbit_is_set(bits, 18, 0), 0);
  for (int n = 0; n < 16; ++n) EXPECT_EQ(readbit(bits, 0, n), 0) << n;

  setbit(bits, 0, 63, 5);  // any non-zero value sets
  EXPECT_EQ(bits[3], 0x8000);
  setbit(bits, 3, 15, 0);
  EXPECT_EQ(bits[3], 0);
  setbit(bits, 1, 0, -1);
  EXPECT_EQ(bits[1], 0b11);
  EXPECT_EQ(bits[0], 0x10000);  // untouched
}

TEST_F(BitsReports, BitsOutsideTheArrayReportOverflow) {
  std::array<int32_t, 2> bits{0xFFFF, 0xFFFF};
  EXPECT_EQ(readbit(bits, 0, 32), 0);
  EXPECT_TRUE(logged("readbit overflow: ub 1, wordnum 0, bitnum 32"));
  EXPECT_EQ(readbit(bits, 2, 0), 0);
  EXPECT_TRUE(logged("readbit overflow: ub 1, wordnum 2, bitnum 0"));
  // Negative numbers are outside too, never a negative shift.
  EXPECT_EQ(readbit(bits, 0, -1), 0);
  EXPECT_TRUE(logged("readbit overflow: ub 1, wordnum 0, bitnum -1"));
  EXPECT_EQ(readbit(bits, -1, 16), 0);
  EXPECT_TRUE(logged("readbit overflow: ub 1, wordnum -1, bitnum 16"));
  EXPECT_EQ(readbit(std::span<const int32_t>{}, 0, 0), 0);
  EXPECT_TRUE(logged("readbit overflow: ub -1, wordnum 0, bitnum 0"));

  setbit(bits, 1, 16, 0);
  EXPECT_TRUE(logged("setbit overflow: ub 1, wordnum 1, bitnum 16, v 0"));
  setbit(bits, 0, -3, 1);
  EXPECT_TRUE(logged("setbit overflow: ub 1, wordnum 0, bitnum -3, v 1"));
  EXPECT_EQ(bits[0], 0xFFFF);
  EXPECT_EQ(bits[1], 0xFFFF);
  // The numbers come from game data: an error of the game, not a program bug.
  EXPECT_FALSE(logged("(BUG)")) << log();
  EXPECT_TRUE(logged("ERROR: readbit overflow"));
}

TEST(Bits, RecordBitset) {
  std::array<int32_t, 32> equip_by{};
  equip_by[31] = 0x8000;  // hero 511
  equip_by[0] = 0b100;    // hero 2
  EXPECT_EQ(record_bitset_readbit(equip_by, 511), -1);
  EXPECT_EQ(record_bitset_readbit(equip_by, 2), -1);
  EXPECT_EQ(record_bitset_readbit(equip_by, 3), 0);
}

TEST_F(BitsReports, ReadBlockInsideOutsideAndWithoutDefault) {
  // 3 wide, 2 high, row by row.
  const uint8_t cells[] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(readblock(cells, 3, 2, 0, 0, 0), 1);
  EXPECT_EQ(readblock(cells, 3, 2, 2, 1, 0), 6);
  EXPECT_EQ(readblock(cells, 3, 2, 1, 1), 5);
  EXPECT_EQ(readblock(cells, 3, 2, 3, 0, 77), 77);
  EXPECT_EQ(readblock(cells, 3, 2, 0, -1, 77), 77);
  EXPECT_EQ(readblock(nullptr, 0, 0, 0, 0, 9), 9);
  EXPECT_FALSE(logged("illegal readblock call"));

  EXPECT_EQ(readblock(cells, 3, 2, 3, 0), 0);
  EXPECT_EQ(readblock(cells, 3, 2, 3, 0), 0);
  EXPECT_EQ(readblock(cells, 3, 2, -1, 5), 0);
  EXPECT_EQ(times_logged("illegal readblock call 3 0"), 1);  // once per distinct message
  EXPECT_EQ(times_logged("illegal readblock call -1 5"), 1);
}

// ---- The shared integer stack

TEST_F(Stack, PushPopInOrder) {
  EXPECT_EQ(stackpos(), 0);
  for (int v : {5, -1, 70000}) pushstack(v);
  EXPECT_EQ(stackpos(), 3);
  EXPECT_EQ(popstack(), 70000);
  EXPECT_EQ(popstack(), -1);
  EXPECT_EQ(popstack(), 5);
  EXPECT_EQ(stackpos(), 0);
}

TEST_F(Stack, UnderflowReportsOncePerPop) {
  EXPECT_EQ(popstack(), 0);
  EXPECT_EQ(popstack(), 0);
  EXPECT_EQ(times_logged("Stack underflow"), 2);
  EXPECT_EQ(stackpos(), 0);
}

TEST_F(Stack, GrowsBy8192WhenFull) {
  EXPECT_EQ(int_stack.capacity, 8192);
  for (int i = 0; i < 8192; ++i) pushstack(i);
  EXPECT_EQ(int_stack.capacity, 8192);
  pushstack(8192);
  EXPECT_EQ(int_stack.capacity, 16384);
  for (int i = 8192; i >= 0; --i) ASSERT_EQ(popstack(), i);
}

TEST_F(Stack, ReleaseAndUseAgain) {
  pushstack(1);
  release_stack();
  EXPECT_EQ(int_stack.capacity, -1);
  EXPECT_EQ(stackpos(), 0);
  release_stack();  // twice is harmless
  EXPECT_EQ(int_stack.capacity, -1);
  // A push after release starts a new stack rather than growing from -1.
  EXPECT_EQ(popstack(), 0);
  pushstack(9);
  EXPECT_EQ(int_stack.capacity, 8192);
  EXPECT_EQ(popstack(), 9);
}

TEST(ValueStackRoom, GrowsByHalfPlusWhatIsAsked) {
  ValueStack s;
  checkstack_room(s, 10);  // empty: 0 + 10 + 0
  EXPECT_EQ(s.capacity, 10);
  ASSERT_NE(s.bottom, nullptr);
  for (int i = 0; i < 4; ++i) *s.top++ = i;
  checkstack_room(s, 5);  // 10 > 4 + 5: enough room
  EXPECT_EQ(s.capacity, 10);
  checkstack_room(s, 6);  // 10 <= 10: 10 + 6 + 5
  EXPECT_EQ(s.capacity, 21);
  EXPECT_EQ(s.top - s.bottom, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.bottom[i], i);
  checkstack_room(s, 0);
  EXPECT_EQ(s.capacity, 21);
  std::free(s.bottom);

  ValueStack empty;
  checkstack_room(empty, 0);  // nothing asked: no zero-size storage
  EXPECT_EQ(empty.capacity, 0);
  EXPECT_EQ(empty.bottom, nullptr);
}

// ---- Option bits and tags

namespace {

// The game state's bits as a loaded game has them, all off, with the normal
// tag range 0..999.
class GameBits : public BitsReports {
 protected:
  void SetUp() override {
    BitsReports::SetUp();
    saved_gen = gen;
    saved_tags = tag_bits;
    saved_onetime = onetime_bits;
    gen.assign(gen_length, 0);
    tag_bits.assign(1001, 0);
    onetime_bits.assign(1001, 0);
    ASSERT_EQ(max_stat_cap(), 999);
  }
  void TearDown() override {
    gen = saved_gen;
    tag_bits = saved_tags;
    onetime_bits = saved_onetime;
    BitsReports::TearDown();
  }
  static int flag(const std::vector<int32_t>& bits, int n) { return readbit(bits, 0, n); }
  std::vector<int32_t> saved_gen, saved_tags, saved_onetime;
};

}  // namespace

TEST_F(GameBits, PreferenceBitsComeFromTheirWords) {
  struct Case {
    int n, word, bit;
  };
  for (Case c : {Case{0, 101, 0}, Case{15, 101, 15}, Case{16, 177, 0}, Case{31, 177, 15},
                 Case{40, 178, 8}, Case{47, 178, 15}, Case{48, 222, 0}, Case{70, 223, 6}}) {
    gen.assign(gen_length, 0);
    EXPECT_EQ(preference_bit(c.n), 0) << c.n;
    gen[c.word] = 1 << c.bit;
    EXPECT_EQ(preference_bit(c.n), -1) << c.n;
    gen[c.word] = 0x7FFF0000 | (0xFFFF & ~(1 << c.bit));  // every other bit on
    EXPECT_EQ(preference_bit(c.n), 0) << c.n;
  }
}

TEST_F(GameBits, TagConditions) {
  setbit(tag_bits, 0, 5, 1);
  setbit(onetime_bits, 0, 2, 1);
  setbit(onetime_bits, 0, 5, 1);
  struct Case {
    int tag, deflt, want;
  };
  for (Case c : {Case{0, -1, -1}, Case{0, 0, 0}, Case{1, -1, 0}, Case{-1, 0, -1},
                 Case{5, 0, -1}, Case{6, -1, 0}, Case{-5, -1, 0}, Case{-6, 0, -1},
                 Case{999, -1, 0},
                 // beyond T: one-time bits, reduced by T + 1
                 Case{1000, -1, -1}, Case{1000, 0, 0},    // reduces to 0: the default
                 Case{1001, -1, 0}, Case{-1001, 0, -1},   // reduce to 1 and -1
                 Case{1002, 0, -1}, Case{1005, 0, -1}, Case{1003, 0, 0},
                 Case{-(999 + 5), 0, -1},                 // one-time bit 4 is off
                 Case{-1005, -1, 0}}) {
    EXPECT_EQ(tag_is_set(c.tag, c.deflt), c.want) << c.tag << " default " << c.deflt;
  }
  EXPECT_EQ(tag_is_on(5), -1);
  EXPECT_EQ(tag_is_on(0), 0);
  EXPECT_EQ(tag_is_set(0, 1), -1);  // a true default of another spelling is still -1
}

TEST_F(GameBits, TagsBeyondTheStoredBitsGiveTheDefault) {
  tag_bits.assign(2, 0xFFFF);  // flags 0..31
  EXPECT_EQ(tag_is_set(31, 0), -1);
  EXPECT_EQ(tag_is_set(32, 0), 0);
  EXPECT_EQ(tag_is_set(32, -1), -1);
  EXPECT_EQ(tag_is_set(-32, -1), -1);
  EXPECT_EQ(tag_is_set(-31, -1), 0);
  EXPECT_EQ(tag_is_set(1000 + 32 * 1001, -1), -1);  // past the one-time bits too
  EXPECT_FALSE(logged("overflow"));
}

TEST_F(GameBits, SetTag) {
  set_tag(5, -1);
  EXPECT_EQ(flag(tag_bits, 5), 1);
  set_tag(-5, tag_by_sign);
  EXPECT_EQ(flag(tag_bits, 5), 0);
  set_tag(-5, -1);  // a plain value sets flag |tag| whatever the sign
  EXPECT_EQ(flag(tag_bits, 5), 1);
  set_tag(5, 0);
  EXPECT_EQ(flag(tag_bits, 5), 0);
  set_tag(7, tag_by_sign);
  EXPECT_EQ(flag(tag_bits, 7), 1);
  set_tag(9, 2);
  EXPECT_EQ(flag(tag_bits, 9), 1);

  const std::vector<int32_t> before = tag_bits;
  const std::vector<int32_t> onetime_before = onetime_bits;
  for (int tag : {1, 0, -1, 1000, 1001, -1001}) set_tag(tag, -1);  // constants, also reduced
  EXPECT_EQ(tag_bits, before);
  EXPECT_EQ(onetime_bits, onetime_before);

  set_tag(1003, -1);
  EXPECT_EQ(flag(onetime_bits, 3), 1);
  set_tag(-1003, tag_by_sign);
  EXPECT_EQ(flag(onetime_bits, 3), 0);
  EXPECT_EQ(tag_bits, before);
}

TEST_F(GameBits, LargerTagRangeOption) {
  gen[178] = 1;  // option bit 32: tags up to 15999
  ASSERT_EQ(max_stat_cap(), 15999);
  tag_bits.assign(1001, 0);
  set_tag(1005, -1);
  EXPECT_EQ(flag(tag_bits, 1005), 1);
  EXPECT_EQ(tag_is_set(1005, 0), -1);
  set_tag(16003, -1);
  EXPECT_EQ(flag(onetime_bits, 3), 1);
}

TEST_F(BitsReports, TagsInGivenBits) {
  std::vector<int32_t> bits(2, 0);
  set_tag_in_bits(bits, 17, -1);
  EXPECT_EQ(bits[1], 0b10);
  EXPECT_EQ(tag_check_bits(bits, 17, 0), -1);
  EXPECT_EQ(tag_check_bits(bits, -17, 0), 0);
  EXPECT_EQ(tag_check_bits(bits, 40, -1), -1);  // beyond: the default
  EXPECT_EQ(tag_check_bits(bits, 1, -1), 0);
  // No one-time mapping on a given array: 1005 is simply flag 1005.
  EXPECT_EQ(tag_check_bits(bits, 1005, 0), 0);
  set_tag_in_bits(bits, -17, tag_by_sign);
  EXPECT_EQ(bits[1], 0);
  set_tag_in_bits(bits, 1, -1);
  set_tag_in_bits(bits, -1, -1);
  EXPECT_EQ(bits, (std::vector<int32_t>{0, 0}));
  set_tag_in_bits(bits, 40, -1);  // outside: the setbit overflow report
  EXPECT_TRUE(logged("setbit overflow: ub 1, wordnum 0, bitnum 40, v 1"));
  EXPECT_EQ(tag_check_bits(bits, INT32_MIN, -1), -1);
  set_tag_in_bits(bits, INT32_MIN, -1);
  EXPECT_EQ(bits, (std::vector<int32_t>{0, 0}));
}
