// SPDX-License-Identifier: MIT
// The growable byte buffer: ownership of the empty state, growth, and the
// in-place editing operations.
#include <gtest/gtest.h>

#include <string>

#include "core/strbuf.h"
#include "support/allocator_checks.h"
#include "support/counting_allocator.h"

using namespace orvel;

namespace {

// Checks the byte buffer's content, capacity and use of its allocator after each operation. The
// fixture gives every test an empty buffer on a counting allocator, and its teardown releases the
// buffer and then requires that all blocks came back. An empty buffer points at one shared static
// byte instead of owning memory, and much of the testing guards that state. The limit tests stand
// outside the fixture and set up their own buffers. Content is read by length, because it may hold
// zero bytes.
std::string content(const orvel_strbuf &buf) {
  return std::string(reinterpret_cast<const char *>(buf.bytes), static_cast<size_t>(buf.length));
}

// Storage obtained with orvel_strbuf_take no longer belongs to buf, so a test that takes it must
// release it itself or the teardown check fails.
class StrbufTest : public ::testing::Test {
 protected:
  void SetUp() override {
    counting_allocator_reset();
    orvel_strbuf_setup(counting_allocator(), &buf, 0);
  }
  void TearDown() override {
    orvel_strbuf_release(&buf);
    EXPECT_ALL_BLOCKS_RETURNED();
  }
  void set(const std::string &s) { orvel_strbuf_assign(&buf, reinterpret_cast<const unsigned char *>(s.data()), (int32_t)s.size()); }
  // The terminator lies just past the counted length. The check also works on an empty buffer,
  // where it reads the shared byte.
  void expect_terminated() { EXPECT_EQ(buf.bytes[buf.length], 0); }

  orvel_strbuf buf;
};

TEST_F(StrbufTest, EmptyBufferOwnsNothingAndTakeAllocatesEmptyString) {
  EXPECT_EQ(buf.length, 0);
  EXPECT_EQ(buf.capacity, 0);
  EXPECT_EQ(buf.bytes, shared_empty_byte);
  EXPECT_EQ(counting_allocator_stats().allocations, 0);

  orvel_strbuf_release(&buf);  // nothing to free
  EXPECT_EQ(counting_allocator_stats().releases, 0);

  // The caller will release what it takes, and the shared byte must never reach an allocator.
  // Taking from an empty buffer therefore allocates a block for the empty string.
  unsigned char *taken = orvel_strbuf_take(&buf);
  ASSERT_NE(taken, shared_empty_byte);
  EXPECT_EQ(taken[0], 0);
  EXPECT_EQ(counting_allocator_stats().live, 1);
  counting_allocator()->release(taken);
}

TEST_F(StrbufTest, GrowthFollowsOneAndAHalfPlusEight) {
  orvel_strbuf_append_byte(&buf, 'x');
  EXPECT_EQ(buf.capacity, 8);
  struct {
    // The expected capacities equal one and a half times the target, rounded down to a multiple of
    // eight, plus eight. For 255 that is 382, then 376, then 384; for 256 it is 384, then 392.
    int32_t target, capacity;
  } cases[] = {{255, 384}, {256, 392}, {1000, 1504}};
  for (auto c : cases) {
    orvel_strbuf fresh;
    orvel_strbuf_setup(counting_allocator(), &fresh, 0);
    orvel_strbuf_grow(&fresh, c.target);
    EXPECT_EQ(fresh.capacity, c.capacity) << c.target;
    orvel_strbuf_release(&fresh);
    // A reservation made at setup is what was asked for, with room for the
    // terminator, not half again as much.
    orvel_strbuf_setup(counting_allocator(), &fresh, c.target);
    EXPECT_EQ(fresh.capacity, (c.target & ~7) + 8) << c.target;
    orvel_strbuf_release(&fresh);
  }
  // A target equal to the capacity still grows: the terminator needs room.
  int32_t cap = buf.capacity;
  // With a capacity of 8, a target of 7 still leaves a byte for the terminator and changes
  // nothing, while 8 does not.
  orvel_strbuf_grow(&buf, cap - 1);
  EXPECT_EQ(buf.capacity, cap);
  orvel_strbuf_grow(&buf, cap);
  EXPECT_GT(buf.capacity, cap);
  EXPECT_EQ(content(buf), "x");
}

TEST_F(StrbufTest, ReleaseLeavesBufferReusable) {
  set("abc");
  orvel_strbuf_release(&buf);
  EXPECT_EQ(buf.capacity, 0);
  EXPECT_EQ(buf.bytes, shared_empty_byte);
  orvel_strbuf_append_cstr(&buf, "de");
  EXPECT_EQ(content(buf), "de");
  expect_terminated();
}

TEST_F(StrbufTest, TakeHandsOverStorageWithoutCopying) {
  set("hello");
  unsigned char *storage = buf.bytes;
  long allocations = counting_allocator_stats().allocations;
  unsigned char *taken = orvel_strbuf_take(&buf);
  EXPECT_EQ(taken, storage);
  EXPECT_STREQ(reinterpret_cast<char *>(taken), "hello");
  EXPECT_EQ(counting_allocator_stats().allocations, allocations);
  // The buffer has let go of the block, so the release here and the one in teardown do not free it
  // twice.
  EXPECT_EQ(buf.capacity, 0);
  counting_allocator()->release(taken);
}

// Appending or assigning the buffer's own bytes, while no growth is needed.
TEST_F(StrbufTest, SourceInsideOwnStorage) {
  set("abcdefg");
  // Doubling seven bytes takes 14 plus a terminator. With less room the append would have to grow,
  // and the source pointer could be left pointing into the old block.
  ASSERT_GT(buf.capacity, 14);
  orvel_strbuf_append(&buf, buf.bytes, buf.length);
  EXPECT_EQ(content(buf), "abcdefgabcdefg");
  orvel_strbuf_assign(&buf, buf.bytes, 3);  // own bytes: only the length changes
  EXPECT_EQ(content(buf), "abc");
  expect_terminated();
}

TEST_F(StrbufTest, ContentMayHoldZeroBytes) {
  // The length is passed explicitly, since a string function would stop at the zero in the middle.
  const unsigned char bytes[] = {'a', 0, 'b'};
  orvel_strbuf_append(&buf, bytes, 3);
  EXPECT_EQ(content(buf), std::string("a\0b", 3));
  expect_terminated();
}

struct EditCase {
  const char *name;
  std::string input;
  // A plain function pointer takes both the library's one-argument routines and lambdas without
  // captures, which supply the extra argument for the others.
  void (*edit)(orvel_strbuf *);
  std::string expected;
};

TEST_F(StrbufTest, InPlaceEdits) {
  // Counts out of range are clamped: shortening "abc" to 5 keeps it, to -1 empties it, and
  // dropping 9 bytes from the front empties it too. Collapsing leaves one space at each end rather
  // than trimming. Backslash removal is a single pass: in \\\* the first pair gives a backslash
  // and the second an asterisk, and the resulting \* is not read again.
  const EditCase cases[] = {
      {"shorten past end", "abc", [](orvel_strbuf *b) { orvel_strbuf_shorten(b, 5); }, "abc"},
      {"shorten to 1", "abc", [](orvel_strbuf *b) { orvel_strbuf_shorten(b, 1); }, "a"},
      {"shorten negative", "abc", [](orvel_strbuf *b) { orvel_strbuf_shorten(b, -1); }, ""},
      {"drop front 1", "abc", [](orvel_strbuf *b) { orvel_strbuf_drop_front(b, 1); }, "bc"},
      {"drop front all", "abc", [](orvel_strbuf *b) { orvel_strbuf_drop_front(b, 9); }, ""},
      {"drop front 0", "abc", [](orvel_strbuf *b) { orvel_strbuf_drop_front(b, 0); }, "abc"},
      {"trim both", "  a b \n", orvel_strbuf_trim_both, "a b"},
      {"trim both blank", " \t\n\v\f\r ", orvel_strbuf_trim_both, ""},
      {"trim end keeps front", " a \n", orvel_strbuf_trim_end, " a"},
      {"collapse", " a \t\n b ", orvel_strbuf_collapse_spaces, " a b "},
      {"collapse vertical tab", "a\v\fb", orvel_strbuf_collapse_spaces, "a b"},
      {"backslashes", "\\*a\\b\\\\", orvel_strbuf_remove_backslashes, "*a\\b\\"},
      {"lone trailing backslash", "a\\", orvel_strbuf_remove_backslashes, "a\\"},
      {"double backslash then punct", "\\\\\\*", orvel_strbuf_remove_backslashes, "\\*"},
      {"backslash before utf8", "\\\xC3\xA9", orvel_strbuf_remove_backslashes, "\\\xC3\xA9"},
      {"reset", "abc", orvel_strbuf_reset, ""},
  };
  for (const EditCase &c : cases) {
    set(c.input);
    c.edit(&buf);
    EXPECT_EQ(content(buf), c.expected) << c.name;
    expect_terminated();
  }
}

TEST_F(StrbufTest, EditsOnEmptyBufferTouchNothing) {
  void (*edits[])(orvel_strbuf *) = {orvel_strbuf_trim_end, orvel_strbuf_trim_both, orvel_strbuf_collapse_spaces,
                                      orvel_strbuf_remove_backslashes, orvel_strbuf_reset};
  for (auto edit : edits) {
    edit(&buf);
    EXPECT_EQ(buf.bytes, shared_empty_byte);
    // Even writing a terminator would go into memory that all empty buffers share, so the byte is
    // checked after every edit.
    EXPECT_EQ(shared_empty_byte[0], 0);
  }
  orvel_strbuf_drop_front(&buf, 3);
  orvel_strbuf_shorten(&buf, 0);
  // A null source counts as empty whatever length comes with it, so nothing is read or allocated.
  orvel_strbuf_assign(&buf, nullptr, 4);
  EXPECT_EQ(buf.bytes, shared_empty_byte);
  EXPECT_EQ(counting_allocator_stats().allocations, 0);
}

TEST(StrbufLimitTest, GrowBeyondMaximumAborts) {
  orvel_strbuf buf;
  orvel_strbuf_setup(counting_allocator(), &buf, 0);
  // The death test runs the call in a child process, so the abort does not end the test run. The
  // pattern must match the whole message, including its newline.
  EXPECT_DEATH(orvel_strbuf_grow(&buf, ORVEL_STRBUF_MAX_SIZE + 1),
               "^\\[orvel\\] orvel_strbuf_grow requests buffer with size > 1073741823, aborting\n$");
}

TEST(StrbufLimitTest, GrowToMaximumIsAccepted) {
  // Reserves about 1.5 GiB of address space; only the first pages are touched.
  orvel_strbuf buf;
  orvel_strbuf_setup(orvel_get_default_mem_allocator(), &buf, 0);
  orvel_strbuf_grow(&buf, ORVEL_STRBUF_MAX_SIZE);
  // One and a half times the maximum is about 1.61 billion, which still fits in a signed 32-bit
  // integer.
  EXPECT_GT(buf.capacity, ORVEL_STRBUF_MAX_SIZE);
  orvel_strbuf_append_byte(&buf, 'z');
  EXPECT_EQ(buf.length, 1);
  orvel_strbuf_release(&buf);
}

TEST(VersionTest, NumberAndString) {
  // The number packs the three parts into bytes: 0, 30 and 2 give 30 * 256 + 2 = 7682.
  EXPECT_EQ(orvel_version(), 7682);
  EXPECT_STREQ(orvel_version_string(), "0.30.2");
}

}  // namespace
