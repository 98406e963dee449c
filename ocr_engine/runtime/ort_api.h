// Our own declarations of the ONNX Runtime C API (1.24, API version 24): opaque handle types,
// the enum values, and the positions and signatures of the function-table slots this engine
// calls. The table is an array of function pointers; slot i sits at byte offset 8 × i.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorel::ocr::ort {

// Declared but never defined here, so code can only hold pointers to these and cannot copy, size
// or delete them; the library creates them and the matching Release slots free them. Separate
// types let the compiler reject, say, an OrtValue* where an OrtSession* is due.
struct OrtEnv;
struct OrtStatus;
struct OrtSessionOptions;
struct OrtSession;
struct OrtRunOptions;
struct OrtValue;
struct OrtTensorTypeAndShapeInfo;
struct OrtMemoryInfo;
struct OrtAllocator;

// Passed to GetApi, which answers null when the loaded library is too old to know this version.
// The slot positions below must hold for the table of the version asked for here.
inline constexpr std::uint32_t kApiVersion = 24;
// Slot indexes must stay below this bound; the highest one used below is 130, at byte offset 1040.
inline constexpr std::size_t kSlotCount = 415;

// Success normally arrives as a null OrtStatus*, not as a status holding kOk. GetErrorCode returns
// a plain int, so codes without a name here can still come back.
enum ErrorCode : int { kOk = 0, kFail = 1, kInvalidArgument = 2, kNoSuchFile = 3 };

// These numbers cross the C boundary as int and must match the library's. They differ from
// ElementKind, where Float32 is 0 and Int64 is 1, against 1 and 7 here, so the two need mapping,
// not a cast.
enum ElementType : int {
  kElementUndefined = 0,
  kElementFloat = 1,
  kElementUint8 = 2,
  kElementInt8 = 3,
  kElementUint16 = 4,
  kElementInt16 = 5,
  kElementInt32 = 6,
  kElementInt64 = 7,
  kElementString = 8,
  kElementBool = 9,
  kElementFloat16 = 10,
  kElementDouble = 11,
};

// A threshold: messages below the chosen level are dropped, so a lower number logs more.
enum LoggingLevel : int { kLogVerbose = 0, kLogInfo = 1, kLogWarning = 2, kLogError = 3, kLogFatal = 4 };

// The values jump from 3 to 99, so a 0 to 4 setting cannot simply be cast: 3 gives kEnableLayout,
// but 4 matches no name here.
enum GraphOptimizationLevel : int {
  kDisableAll = 0,
  kEnableBasic = 1,
  kEnableExtended = 2,
  kEnableLayout = 3,
  kEnableAll = 99,
};

// The inter-op thread count matters only under kParallel, where independent graph nodes may run
// side by side.
enum ExecutionMode : int { kSequential = 0, kParallel = 1 };
// First argument of CreateCpuMemoryInfo, with MemType as the second. Both slot parameters are int,
// so swapping them compiles without an error.
enum AllocatorType : int { kDeviceAllocator = 0, kArenaAllocator = 1 };
enum MemType : int { kMemTypeDefault = 0 };

// The two members of the API base the library's entry point hands out.
struct ApiBase {
  // Returns the function table as untyped pointers, or null for an unsupported version, so check
  // the result before reading any slot.
  const void* const* (*GetApi)(std::uint32_t version);
  // Works without a table, which lets a version mismatch be reported with the library's own
  // version.
  const char* (*GetVersionString)();
};
// Two 8-byte pointers. A 32-bit build would give 8 and stop here, before the 8-byte slot offsets
// could be wrong.
static_assert(sizeof(ApiBase) == 16);

using GetApiBaseFn = const ApiBase* (*)();

// Slot positions and signatures.
namespace slot {
// Ties a table position to the signature to call it through, both fixed at compile time. The table
// entries carry no type, so the compiler cannot notice a wrong index or parameter list; the call
// would reach another function or pass bad arguments.
template <std::size_t Index, class Fn>
struct Slot {
  // Counts table entries, not bytes: CreateEnv has index 3 and so sits at byte offset 24.
  static constexpr std::size_t index = Index;
  using type = Fn;
};

using CreateStatus = Slot<0, OrtStatus* (*)(int code, const char* message)>;
using GetErrorCode = Slot<1, int (*)(const OrtStatus*)>;
using GetErrorMessage = Slot<2, const char* (*)(const OrtStatus*)>;
using CreateEnv = Slot<3, OrtStatus* (*)(int level, const char* log_id, OrtEnv** out)>;
using CreateSession =
    Slot<7, OrtStatus* (*)(const OrtEnv*, const char* path, const OrtSessionOptions*, OrtSession** out)>;
using CreateSessionFromArray = Slot<8, OrtStatus* (*)(const OrtEnv*, const void* model_data, std::size_t length,
                                                      const OrtSessionOptions*, OrtSession** out)>;
using Run = Slot<9, OrtStatus* (*)(OrtSession*, const OrtRunOptions*, const char* const* input_names,
                                   const OrtValue* const* inputs, std::size_t input_count,
                                   const char* const* output_names, std::size_t output_count, OrtValue** outputs)>;
using CreateSessionOptions = Slot<10, OrtStatus* (*)(OrtSessionOptions** out)>;
using SetSessionExecutionMode = Slot<13, OrtStatus* (*)(OrtSessionOptions*, int mode)>;
using EnableMemPattern = Slot<16, OrtStatus* (*)(OrtSessionOptions*)>;
using DisableMemPattern = Slot<17, OrtStatus* (*)(OrtSessionOptions*)>;
using DisableCpuMemArena = Slot<19, OrtStatus* (*)(OrtSessionOptions*)>;
using SetSessionLogVerbosityLevel = Slot<21, OrtStatus* (*)(OrtSessionOptions*, int level)>;
using SetSessionLogSeverityLevel = Slot<22, OrtStatus* (*)(OrtSessionOptions*, int level)>;
using SetSessionGraphOptimizationLevel = Slot<23, OrtStatus* (*)(OrtSessionOptions*, int level)>;
using SetIntraOpNumThreads = Slot<24, OrtStatus* (*)(OrtSessionOptions*, int threads)>;
using SetInterOpNumThreads = Slot<25, OrtStatus* (*)(OrtSessionOptions*, int threads)>;
using SessionGetOutputCount = Slot<31, OrtStatus* (*)(const OrtSession*, std::size_t* out)>;
using SessionGetOutputName = Slot<37, OrtStatus* (*)(const OrtSession*, std::size_t index, OrtAllocator*, char** out)>;
using CreateTensorWithDataAsOrtValue =
    Slot<49, OrtStatus* (*)(const OrtMemoryInfo*, void* data, std::size_t bytes, const std::int64_t* shape,
                            std::size_t rank, int element_type, OrtValue** out)>;
using GetTensorMutableData = Slot<51, OrtStatus* (*)(OrtValue*, void** out)>;
using GetTensorElementType = Slot<60, OrtStatus* (*)(const OrtTensorTypeAndShapeInfo*, int* out)>;
using GetDimensionsCount = Slot<61, OrtStatus* (*)(const OrtTensorTypeAndShapeInfo*, std::size_t* out)>;
using GetDimensions =
    Slot<62, OrtStatus* (*)(const OrtTensorTypeAndShapeInfo*, std::int64_t* dims, std::size_t length)>;
using GetTensorShapeElementCount = Slot<64, OrtStatus* (*)(const OrtTensorTypeAndShapeInfo*, std::size_t* out)>;
using GetTensorTypeAndShape = Slot<65, OrtStatus* (*)(const OrtValue*, OrtTensorTypeAndShapeInfo** out)>;
using CreateCpuMemoryInfo = Slot<69, OrtStatus* (*)(int allocator_type, int mem_type, OrtMemoryInfo** out)>;
using AllocatorFree = Slot<76, OrtStatus* (*)(OrtAllocator*, void* block)>;
using GetAllocatorWithDefaultOptions = Slot<78, OrtStatus* (*)(OrtAllocator** out)>;
using ReleaseEnv = Slot<92, void (*)(OrtEnv*)>;
using ReleaseStatus = Slot<93, void (*)(OrtStatus*)>;
using ReleaseMemoryInfo = Slot<94, void (*)(OrtMemoryInfo*)>;
using ReleaseSession = Slot<95, void (*)(OrtSession*)>;
using ReleaseValue = Slot<96, void (*)(OrtValue*)>;
using ReleaseTensorTypeAndShapeInfo = Slot<99, void (*)(OrtTensorTypeAndShapeInfo*)>;
using ReleaseSessionOptions = Slot<100, void (*)(OrtSessionOptions*)>;
using AddSessionConfigEntry = Slot<130, OrtStatus* (*)(OrtSessionOptions*, const char* key, const char* value)>;
}  // namespace slot

}  // namespace vantorel::ocr::ort
