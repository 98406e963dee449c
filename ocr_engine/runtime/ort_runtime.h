// The ONNX Runtime library, loaded once per process with dlopen from the program's own folder
// (falling back to the loader's search path), its function table, the process-wide
// environment, and owner types for every handle the engine takes from it.
#pragma once

#include <memory>
#include <string>

#include "ocr_engine/result.h"
#include "ocr_engine/runtime/ort_api.h"

namespace vantorel::ocr::ort {

inline constexpr const char* kLibraryName = "libonnxruntime.so.1";

class Runtime {
 public:
  // Loads the library and creates the environment on the first successful call; a failed
  // load is reported as a Session error and tried again by the next call.
  static Result<const Runtime*> get();

  template <class S>
  typename S::type fn() const {
    return reinterpret_cast<typename S::type>(const_cast<void*>(table_[S::index]));
  }

  OrtEnv* env() const { return env_; }
  OrtAllocator* default_allocator() const { return allocator_; }
  const std::string& version() const { return version_; }

  // Turns a returned status into a cause (null when the call succeeded), releasing it.
  Cause take(OrtStatus* status) const;

 private:
  Runtime() = default;
  const void* const* table_ = nullptr;
  OrtEnv* env_ = nullptr;
  OrtAllocator* allocator_ = nullptr;
  std::string version_;
};

// The runtime once loaded; only valid after Runtime::get() succeeded.
const Runtime& loaded_runtime();

template <class T, class ReleaseSlot>
struct Releaser {
  void operator()(T* handle) const {
    if (handle) loaded_runtime().fn<ReleaseSlot>()(handle);
  }
};

using SessionPtr = std::unique_ptr<OrtSession, Releaser<OrtSession, slot::ReleaseSession>>;
using SessionOptionsPtr = std::unique_ptr<OrtSessionOptions, Releaser<OrtSessionOptions, slot::ReleaseSessionOptions>>;
using ValuePtr = std::unique_ptr<OrtValue, Releaser<OrtValue, slot::ReleaseValue>>;
using MemoryInfoPtr = std::unique_ptr<OrtMemoryInfo, Releaser<OrtMemoryInfo, slot::ReleaseMemoryInfo>>;
using TensorInfoPtr = std::unique_ptr<OrtTensorTypeAndShapeInfo,
                                      Releaser<OrtTensorTypeAndShapeInfo, slot::ReleaseTensorTypeAndShapeInfo>>;

}  // namespace vantorel::ocr::ort
