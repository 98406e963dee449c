// The allocator tunables handed to the web processes keep whatever the person running the app set.
#include "platform/linux/gtk_host.h"

#include <gtest/gtest.h>

namespace vantorel::platform {
namespace {

TEST(WebProcessTunables, AddsAFixedThresholdAndKeepsTheHostsOwn) {
  const struct {
    const char* host;
    const char* expected;
  } cases[] = {
      {nullptr, "glibc.malloc.mmap_threshold=131072"},
      {"", "glibc.malloc.mmap_threshold=131072"},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.mmap_threshold=131072"},
      // A threshold chosen by hand is the person's to keep.
      {"glibc.malloc.mmap_threshold=65536", "glibc.malloc.mmap_threshold=65536"},
      {"glibc.malloc.tcache_count=0:glibc.malloc.mmap_threshold=4096",
       "glibc.malloc.tcache_count=0:glibc.malloc.mmap_threshold=4096"},
  };
  for (const auto& c : cases) EXPECT_EQ(web_process_tunables(c.host), c.expected) << (c.host ? c.host : "(unset)");
}

}  // namespace
}  // namespace vantorel::platform
