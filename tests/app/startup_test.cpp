/*
 * Checks that the context is built on a thread with a large enough stack, that an exception thrown
 * there becomes a result and a line on stderr, and that the development URL follows the
 * environment only where the build allows it.
 */
#include "src/app/startup.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vantorel {
namespace {

TEST(ContextThreadTest, RunsOnAnEightMebibyteStack) {
  std::size_t stack = 0;
  EXPECT_EQ(build_on_context_thread([&] {
              pthread_attr_t attr;
              // Asks for the running thread's real attributes, so the callback has to do it from
              // inside.
              pthread_getattr_np(pthread_self(), &attr);
              pthread_attr_getstacksize(&attr, &stack);
              pthread_attr_destroy(&attr);
            }),
            ContextBuild::Ok);
  EXPECT_GE(stack, kContextThreadStack);
}

TEST(ContextThreadTest, FailureMeansExitCode101) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(build_on_context_thread([] { throw std::runtime_error("bad literal"); }), ContextBuild::Failed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "the generated context failed during creation: bad literal\n");
  EXPECT_EQ(kExitContextFailed, 101);
}

TEST(DevServerTest, TheEnvironmentRedirectsOnlyADevelopmentBuild) {
  ::setenv("VANTOREL_DEV_URL", "http://127.0.0.1:5173", 1);
  // Kept in a variable so that the environment is restored before anything is checked.
  const std::string url = dev_url_from_environment();
  ::unsetenv("VANTOREL_DEV_URL");
  EXPECT_EQ(url, dev_server_allowed() ? "http://127.0.0.1:5173" : "");
#ifndef VANTOREL_DEV_SERVER
  EXPECT_FALSE(dev_server_allowed());
#endif
}

}  // namespace
}  // namespace vantorel
