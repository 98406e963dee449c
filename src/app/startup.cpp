/*
 * Runs a build step to its end on a dedicated thread with a larger stack, gets the outcome back
 * through a record on the caller's own stack, and answers whether pages may come from a
 * development server.
 */
#include "src/app/startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace vantorel {

namespace {
struct ThreadJob {
  const std::function<void()>* build;
  bool ok = false;
};

void* context_thread_main(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
  try {
    (*job->build)();
    // Set only once build has returned, so both catch branches leave it false and the caller gets
    // Failed.
    job->ok = true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "the generated context failed during creation: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "the generated context failed during creation\n");
  }
  return nullptr;
}
}  // namespace

ContextBuild build_on_context_thread(const std::function<void()>& build) {
  ThreadJob job{&build};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, &context_thread_main, &job);
  pthread_attr_destroy(&attr);
  // pthread_create returns its error code instead of setting errno, hence strerror(rc) below.
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    std::exit(1);
  }
  pthread_setname_np(thread, "create-context");
  // The join keeps job and build alive for as long as the thread uses them, and makes the read of
  // job.ok below free of a race.
  pthread_join(thread, nullptr);
  return job.ok ? ContextBuild::Ok : ContextBuild::Failed;
}

}  // namespace vantorel

namespace vantorel {

bool dev_server_allowed() {
#ifdef VANTOREL_DEV_SERVER
  return true;
#else
  return false;
#endif
}

std::string dev_url_from_environment() {
  if (!dev_server_allowed()) return {};
  const char* dev = std::getenv("VANTOREL_DEV_URL");
  return dev != nullptr ? std::string(dev) : std::string();
}

}  // namespace vantorel
