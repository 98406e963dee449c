/*
 * Loads the ONNX Runtime library on first use and keeps one process-wide Runtime holding its
 * function table, environment and default allocator. Runtime::get does the work under a lock: it
 * opens the library, asks for the table, then creates the environment and fetches the allocator.
 * Only a complete Runtime is published, so a failed attempt leaves nothing cached and the next
 * call tries again.
 */
#include "ocr_engine/runtime/ort_runtime.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

namespace vantorel::ocr::ort {
namespace {

std::mutex g_load_mutex;
const Runtime* g_runtime = nullptr;

// Empty when the link cannot be read, which makes open_library skip the folder lookup.
std::string program_folder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

void* open_library(std::string& failure) {
  const std::string beside = program_folder();
  if (!beside.empty()) {
    const std::string path = beside + "/" + kLibraryName;
    if (::access(path.c_str(), F_OK) == 0) {
      // A copy beside the program wins. If it exists but fails to load, the error is returned
      // without trying the system search path.
      if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
      failure = ::dlerror();
      return nullptr;
    }
  }
  if (void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL)) return handle;
  failure = ::dlerror();
  return nullptr;
}

}  // namespace

// Consumes the status: null means success and yields a null Cause, so callers can test the result
// directly.
Cause Runtime::take(OrtStatus* status) const {
  if (!status) return nullptr;
  // Copied before the release, since the text belongs to the status.
  std::string message = fn<slot::GetErrorMessage>()(status);
  fn<slot::ReleaseStatus>()(status);
  return make_cause(std::move(message));
}

Result<const Runtime*> Runtime::get() {
  std::lock_guard lock(g_load_mutex);
  if (g_runtime) return g_runtime;

  std::string failure;
  // The library stays loaded for the rest of the process; sessions and the environment
  // outlive every caller.
  void* handle = open_library(failure);
  if (!handle)
    return OcrEngineError::session(make_cause("failed to load " + std::string(kLibraryName) + ": " + failure));
  auto get_base = reinterpret_cast<GetApiBaseFn>(::dlsym(handle, "OrtGetApiBase"));
  if (!get_base) return OcrEngineError::session(make_cause("OrtGetApiBase not found in " + std::string(kLibraryName)));
  const ApiBase* base = get_base();
  const void* const* table = base ? base->GetApi(kApiVersion) : nullptr;
  if (!table) {
    const char* version = base ? base->GetVersionString() : "unknown";
    return OcrEngineError::session(make_cause("ONNX Runtime " + std::string(version) + " does not offer API version " +
                                              std::to_string(kApiVersion)));
  }

  auto runtime = std::unique_ptr<Runtime>(new Runtime());
  runtime->table_ = table;
  runtime->version_ = base->GetVersionString();
  if (Cause c = runtime->take(runtime->fn<slot::CreateEnv>()(kLogWarning, "vantorel", &runtime->env_))) {
    return OcrEngineError::session(std::move(c));
  }
  if (Cause c = runtime->take(runtime->fn<slot::GetAllocatorWithDefaultOptions>()(&runtime->allocator_))) {
    return OcrEngineError::session(std::move(c));
  }
  // Ownership passes to the global, which is never freed.
  g_runtime = runtime.release();
  return g_runtime;
}

// Takes no lock and does not load; Runtime::get must have succeeded first, or this dereferences
// null.
const Runtime& loaded_runtime() { return *g_runtime; }

}  // namespace vantorel::ocr::ort
