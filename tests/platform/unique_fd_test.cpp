// The descriptor owner closes what it holds exactly once and never what it has handed on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "platform/unique_fd.h"

namespace vantorel::platform {
namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int fresh() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(UniqueFd, ClosesOnceWhenItGoesAndNeverWhatItHandedOn) {
  int held = fresh();
  { UniqueFd owner(held); }
  EXPECT_FALSE(is_open(held));

  held = fresh();
  UniqueFd first(held);
  UniqueFd second(std::move(first));
  EXPECT_FALSE(first);
  EXPECT_EQ(second.get(), held);
  EXPECT_TRUE(is_open(held));

  const int other = fresh();
  second.reset(other);  // the old one closes, the new one is held
  EXPECT_FALSE(is_open(held));
  EXPECT_TRUE(is_open(other));

  UniqueFd third;
  third = std::move(second);
  EXPECT_TRUE(is_open(other));
  const int given = third.release();
  EXPECT_FALSE(third);
  third.reset();
  EXPECT_TRUE(is_open(given));
  ::close(given);
}

TEST(UniqueFd, ResettingToTheSameDescriptorKeepsItOpen) {
  const int fd = fresh();
  UniqueFd owner(fd);
  owner.reset(fd);
  EXPECT_TRUE(is_open(fd));
}

}  // namespace
}  // namespace vantorel::platform
