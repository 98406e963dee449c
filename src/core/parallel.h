#pragma once
// Runs n independent jobs on a process-wide set of helper threads; the calling thread takes part.
// The helpers live as long as the process, so per-thread scratch memory (thread_local) stays warm
// from one call to the next.
#include <cstddef>
#include <functional>

namespace vantorel {

// Runs job(0) .. job(n - 1), each exactly once, and returns when all have ended. The first
// exception thrown by a job is rethrown here after the others have finished.
void parallel_for(std::size_t n, const std::function<void(std::size_t)>& job);

}  // namespace vantorel
