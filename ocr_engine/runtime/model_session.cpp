/*
 * Opens ONNX models through the C interface of ONNX Runtime and runs them on float tensors.
 * open_model_session prepares the options, reads the model into memory and creates one or more
 * sessions from it. Both inference functions go through locked_run, which picks a session, runs it
 * under its lock and lets a callback copy the outputs out before the runtime's values are
 * released. The runtime's calls return a status; rt.take turns it into a Cause, and a non-null
 * Cause ends the operation with an OcrEngineError. The stage functions at the end add the stage's
 * name to errors and convert the first output to a 4D array.
 */
#include "ocr_engine/runtime/model_session.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "ocr_engine/runtime/bounded_file.h"

namespace vantorel::ocr {
namespace {

using namespace ort;

// Far above any recogniser or detector we ship (the largest is about 11 MB).
constexpr std::size_t kMaxModelBytes = std::size_t{512} << 20;

// The first text goes with an open without options, the second with one that has them.
constexpr const char* kPlainOpenSuggestion = "verify model path and compatibility with selected execution providers";
constexpr const char* kOptionsOpenSuggestion = "check device/EP configuration and model file";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 have where char is signed.
std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Text for a provider that apply_options refuses. Cpu is the one kind it accepts, so the empty
// string is never shown from there.
const char* provider_message(ExecutionProviderKind kind) {
  switch (kind) {
    case ExecutionProviderKind::Cuda:
      return "CUDA execution provider requested but cuda feature is not enabled";
    case ExecutionProviderKind::DirectML:
      return "DirectML execution provider requested but directml feature is not enabled";
    case ExecutionProviderKind::OpenVino:
      return "OpenVINO execution provider requested but openvino feature is not enabled";
    case ExecutionProviderKind::TensorRt:
      return "TensorRT execution provider requested but tensorrt feature is not enabled";
    case ExecutionProviderKind::CoreMl:
      return "CoreML execution provider requested but coreml feature is not enabled";
    case ExecutionProviderKind::WebGpu:
      return "WebGPU execution provider requested but webgpu feature is not enabled";
    case ExecutionProviderKind::Cpu:
      break;
  }
  return "";
}

// Levels above 4 are not refused; they are treated like 3 and 4.
int optimization_level(std::uint8_t level) {
  switch (level) {
    case 0:
      return kDisableAll;
    case 1:
      return kEnableBasic;
    case 2:
      return kEnableExtended;
    default:
      return kEnableLayout;  // 3 and 4; the full level is never requested
  }
}

// Applies the options in their fixed order; the first rejection ends the open.
Status apply_options(const Runtime& rt, OrtSessionOptions* so, const ModelSessionOptions& o) {
  // Turns a runtime status into a Status, so each option below can be applied and tested in one
  // line.
  auto check = [&](OrtStatus* status) -> Status {
    if (Cause c = rt.take(status)) return OcrEngineError::session(std::move(c));
    return {};
  };
  // Thread counts are unsigned here but int in the runtime: 4294967295 is passed as 2147483647
  // instead of turning into −1.
  auto clamp_int = [](unsigned v) { return static_cast<int>(std::min<unsigned>(v, 0x7fffffff)); };
  // An unset option makes no call at all, which leaves the runtime's own default in force; the
  // same holds for the options that follow.
  if (o.intra_op_threads) {
    if (auto s = check(rt.fn<slot::SetIntraOpNumThreads>()(so, clamp_int(*o.intra_op_threads))); !s) return s;
  }
  if (o.inter_op_threads) {
    if (auto s = check(rt.fn<slot::SetInterOpNumThreads>()(so, clamp_int(*o.inter_op_threads))); !s) return s;
  }
  if (o.parallel_execution) {
    const int mode = *o.parallel_execution ? kParallel : kSequential;
    if (auto s = check(rt.fn<slot::SetSessionExecutionMode>()(so, mode)); !s) return s;
  }
  if (o.graph_optimization_level) {
    const int level = optimization_level(*o.graph_optimization_level);
    if (auto s = check(rt.fn<slot::SetSessionGraphOptimizationLevel>()(so, level)); !s) return s;
  }
  if (o.log_severity) {
    // 4 (fatal) is the runtime's highest severity, so a larger value is lowered to it.
    const int level = static_cast<int>(std::min(*o.log_severity, 4u));
    if (auto s = check(rt.fn<slot::SetSessionLogSeverityLevel>()(so, level)); !s) return s;
  }
  if (o.log_verbosity) {
    if (auto s = check(rt.fn<slot::SetSessionLogVerbosityLevel>()(so, *o.log_verbosity)); !s) return s;
  }
  if (o.memory_pattern) {
    auto status = *o.memory_pattern ? rt.fn<slot::EnableMemPattern>()(so) : rt.fn<slot::DisableMemPattern>()(so);
    if (auto s = check(status); !s) return s;
  }
  if (o.config_entries && !o.config_entries->empty()) {
    for (const auto& [key, value] : *o.config_entries) {
      // The runtime receives C strings, which end at the first nul byte, so a key or value
      // containing one would be cut short. It is refused with the byte's position instead: 2 for
      // the bytes a, b, nul, c.
      for (const std::string* text : {&key, &value}) {
        if (auto nul = text->find('\0'); nul != std::string::npos) {
          return OcrEngineError::session(
              make_cause("Attempted to pass invalid string to C: nul byte found in provided data at position: " +
                         std::to_string(nul)));
        }
      }
      if (auto s = check(rt.fn<slot::AddSessionConfigEntry>()(so, key.c_str(), value.c_str())); !s) return s;
    }
  }
  if (o.execution_providers) {
    bool cpu = false;
    for (ExecutionProviderKind kind : *o.execution_providers) {
      // One provider other than the CPU refuses the whole open, even if the CPU is listed beside
      // it. An empty list changes nothing.
      if (kind != ExecutionProviderKind::Cpu) return OcrEngineError::session(make_cause(provider_message(kind)));
      cpu = true;
    }
    // The CPU provider is always present; registering it means running it without its arena.
    if (cpu) {
      if (auto s = check(rt.fn<slot::DisableCpuMemArena>()(so)); !s) return s;
    }
  }
  return {};
}

// Returns the output names in the session's own order. That order matters: locked_run requests the
// outputs by this list, and run_inference pairs names[i] with values[i].
Result<std::vector<std::string>> declared_output_names(const Runtime& rt, OrtSession* session) {
  std::size_t count = 0;
  if (Cause c = rt.take(rt.fn<slot::SessionGetOutputCount>()(session, &count)))
    return OcrEngineError::session(std::move(c));
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char* name = nullptr;
    if (Cause c = rt.take(rt.fn<slot::SessionGetOutputName>()(session, i, rt.default_allocator(), &name))) {
      return OcrEngineError::session(std::move(c));
    }
    // The runtime allocated this string, so it is copied first and then given back to the same
    // allocator.
    names.emplace_back(name ? name : "");
    (void)rt.take(rt.fn<slot::AllocatorFree>()(rt.default_allocator(), name));
  }
  return names;
}

// Builds a ModelSession holding exactly one session; open_model_session calls this again for each
// further one. The suggestion is used only in the errors for a model that cannot be read or
// loaded.
Result<ModelSession> create_session(const Runtime& rt, const std::string& path, OrtSessionOptions* so,
                                    const char* suggestion, std::string model_name,
                                    const std::optional<std::string>& input_name) {
  // The runtime would open the path itself and wait forever on a FIFO: the model is read here with
  // the dictionaries' checks and handed over as bytes.
  std::string why;
  const auto bytes = read_bounded_file(path, kMaxModelBytes, why);
  if (!bytes) return OcrEngineError::model_load(path, suggestion, make_cause("Load model " + path + " failed: " + why));
  OrtSession* raw = nullptr;
  if (Cause c = rt.take(rt.fn<slot::CreateSessionFromArray>()(rt.env(), bytes->data(), bytes->size(), so, &raw))) {
    return OcrEngineError::model_load(path, suggestion, std::move(c));
  }
  // Ownership passes to the smart pointer here, so the error return after the name query needs no
  // release of its own.
  SessionPtr session(raw);
  auto names = declared_output_names(rt, session.get());
  if (!names) return std::move(names).error();

  ModelSession result;
  result.sessions.push_back(std::make_unique<GuardedSession>(std::move(session), std::move(names).value()));
  result.input_name = input_name.value_or(kDefaultInputName);
  result.model_path = path;
  result.model_name = std::move(model_name);
  return result;
}

// The caller must hold the returned pointer as long as it creates sessions, since create_session
// receives the options as a raw pointer.
Result<SessionOptionsPtr> new_session_options(const Runtime& rt) {
  OrtSessionOptions* raw = nullptr;
  if (Cause c = rt.take(rt.fn<slot::CreateSessionOptions>()(&raw))) return OcrEngineError::session(std::move(c));
  return SessionOptionsPtr(raw);
}

// Used only in error texts; a rank other than 2 or 3 is reported as Array4.
const char* array_name(std::size_t rank) {
  switch (rank) {
    case 2:
      return "Array2";
    case 3:
      return "Array3";
    default:
      return "Array4";
  }
}

// Creates the CPU memory description on the first call and shares it from then on, with call_once
// covering concurrent first calls. A failed attempt is not repeated: info stays null, and each
// later caller gets a new Cause made from the saved text.
const OrtMemoryInfo* cpu_memory_info(const Runtime& rt, Cause& failure) {
  static std::once_flag once;
  static OrtMemoryInfo* info = nullptr;
  static std::string error;
  std::call_once(once, [&] {
    if (Cause c = rt.take(rt.fn<slot::CreateCpuMemoryInfo>()(kDeviceAllocator, kMemTypeDefault, &info))) {
      error = c->text();
    }
  });
  if (!info) failure = make_cause(error);
  return info;
}

Shape input_shape(const ModelInput& input) { return Shape(input.dims.begin(), input.dims.end()); }

// Copies one output value out of the runtime.
Result<ModelOutput> copy_output(const Runtime& rt, const ModelSession& model, const std::string& name,
                                OrtValue* value) {
  OrtTensorTypeAndShapeInfo* raw_info = nullptr;
  if (Cause c = rt.take(rt.fn<slot::GetTensorTypeAndShape>()(value, &raw_info)))
    return OcrEngineError::session(std::move(c));
  // The shape description is an object separate from the value, so it needs its own owner to cover
  // the early returns below.
  TensorInfoPtr info(raw_info);
  int type = 0;
  std::size_t rank = 0;
  std::size_t count = 0;
  if (Cause c = rt.take(rt.fn<slot::GetTensorElementType>()(info.get(), &type)))
    return OcrEngineError::session(std::move(c));
  // Tested before any data is fetched, because the casts below rely on the element type being one
  // of these three.
  if (type != kElementFloat && type != kElementInt64 && type != kElementInt32) {
    return OcrEngineError::invalid_input("Model '" + model.model_name + "': Unsupported output type for tensor '" +
                                         name + "'. Only f32, i64, and i32 are supported.");
  }
  if (Cause c = rt.take(rt.fn<slot::GetDimensionsCount>()(info.get(), &rank)))
    return OcrEngineError::session(std::move(c));
  ModelOutput out;
  out.name = name;
  out.shape.resize(rank);
  if (Cause c = rt.take(rt.fn<slot::GetDimensions>()(info.get(), out.shape.data(), rank))) {
    return OcrEngineError::session(std::move(c));
  }
  if (Cause c = rt.take(rt.fn<slot::GetTensorShapeElementCount>()(info.get(), &count))) {
    return OcrEngineError::session(std::move(c));
  }
  // For an output without elements the pointer stays null, and the vectors below are built from an
  // empty range.
  void* data = nullptr;
  if (count > 0) {
    if (Cause c = rt.take(rt.fn<slot::GetTensorMutableData>()(value, &data)))
      return OcrEngineError::session(std::move(c));
  }
  if (type == kElementFloat) {
    out.kind = ElementKind::Float32;
    const float* p = static_cast<const float*>(data);
    out.data = std::vector<float>(p, p + count);
  } else if (type == kElementInt64) {
    out.kind = ElementKind::Int64;
    const std::int64_t* p = static_cast<const std::int64_t*>(data);
    out.data = std::vector<std::int64_t>(p, p + count);
  } else {
    // 32-bit integers are widened, so a reader of ModelOutput meets just two kinds of data, float
    // and int64.
    out.kind = ElementKind::Int64;
    const std::int32_t* p = static_cast<const std::int32_t*>(data);
    out.data = std::vector<std::int64_t>(p, p + count);
  }
  return out;
}

// Holds the raw output values of one run and hands each to a short-lived ValuePtr at the end of
// the scope, so they are released on success and on every early return alike.
struct RawOutputs {
  std::vector<OrtValue*> values;
  ~RawOutputs() {
    for (OrtValue* v : values) ValuePtr owner(v);
  }
};

// Steps shared by both run forms: pick a session, lock it, build the input and run.
// `consume` reads the outputs while the lock is held.
template <class T, class Consume>
Result<T> locked_run(const ModelSession& model, const ModelInput& input, bool need_outputs, Consume consume) {
  auto runtime = ort::Runtime::get();
  if (!runtime) return std::move(runtime).error();
  const Runtime& rt = *runtime.value();

  const Shape shape = input_shape(input);
  const std::string context = "ONNX Runtime inference failed with inputs: " + model.input_name;
  const std::size_t count = model.sessions.size();
  // The shared counter sends successive runs round the sessions: with three sessions, counter
  // values 4, 5 and 6 start at 1, 2 and 0. The test of count avoids a division by zero before the
  // error return below.
  std::size_t index = count ? model.call_counter->fetch_add(1) % count : 0;
  if (count == 0) {
    return OcrEngineError::invalid_input("Model '" + model.model_name +
                                         "': Failed to acquire session lock for session 0/0");
  }
  // Runs going side by side finish out of turn: the session whose turn it is may still be
  // busy while another stands idle, and waiting for it would leave a core unused.
  for (std::size_t k = 0, turn = index; k < count; ++k) {
    // busy() is just a hint, since another run can take the session between this test and the
    // lock; the lock is what keeps runs apart. From turn 2 of three sessions the order tried is 2,
    // 0, 1. If all are busy, index keeps its turn and the run uses that session.
    if (!model.sessions[(turn + k) % count]->busy()) {
      index = (turn + k) % count;
      break;
    }
  }
  GuardedSession& guarded = *model.sessions[index];
  // Building the tensor, running and reading the outputs all happen inside this call. The outputs
  // die when the lambda returns, so consume has to copy whatever it wants to keep.
  auto outcome = guarded.locked([&](OrtSession* session) -> Result<T> {
    const auto& names = guarded.output_names();
    // run_inference_first_output sets need_outputs because it reads values[0] without a further
    // test.
    if (need_outputs && names.empty()) {
      return OcrEngineError::invalid_input("Model '" + model.model_name + "': no declared outputs");
    }
    auto tensor = make_input_tensor(input);
    if (!tensor) return std::move(tensor).error();

    // These pointers borrow from the session's name list, so that list must not change before Run
    // returns.
    std::vector<const char*> output_names;
    output_names.reserve(names.size());
    for (const auto& n : names) output_names.push_back(n.c_str());
    const char* input_name = model.input_name.c_str();
    const OrtValue* inputs[] = {tensor.value().get()};
    RawOutputs outputs;
    // Null entries ask the runtime to allocate the outputs itself; it writes their pointers back
    // into this vector, where RawOutputs picks them up.
    outputs.values.assign(names.size(), nullptr);
    if (Cause c = rt.take(rt.fn<slot::Run>()(session, nullptr, &input_name, inputs, 1, output_names.data(),
                                             output_names.size(), outputs.values.data()))) {
      return OcrEngineError(
          OcrEngineError::ModelInference{model.model_name, "forward_pass", 0, shape, context, std::move(c)});
    }
    return consume(rt, names, outputs.values);
  });
  // There are two layers of failure. An empty outcome is reported as a lock that could not be
  // taken; otherwise it holds the lambda's own Result, which may itself be an error.
  if (!outcome) {
    return OcrEngineError::invalid_input("Model '" + model.model_name +
                                         "': Failed to acquire session lock for session " + std::to_string(index) +
                                         "/" + std::to_string(count));
  }
  return std::move(*outcome);
}

}  // namespace

// Describes a densely packed row-major array without copying it, so the data must outlive the
// ModelInput. Strides count elements, not bytes: dims 2, 3, 48, 320 give strides 46080, 15360,
// 320, 1.
ModelInput ModelInput::contiguous(const float* data, std::vector<std::size_t> dims) {
  ModelInput input;
  input.data = data;
  input.strides.assign(dims.size(), 1);
  std::ptrdiff_t stride = 1;
  for (std::size_t i = dims.size(); i-- > 0;) {
    input.strides[i] = stride;
    stride *= static_cast<std::ptrdiff_t>(dims[i]);
  }
  // Moved last, because the loop above still reads dims.
  input.dims = std::move(dims);
  return input;
}

// A value already in the environment wins: it is tested first, and the final 0 tells setenv not to
// overwrite.
void ensure_cuda_launch_blocking() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!std::getenv("CUDA_LAUNCH_BLOCKING")) ::setenv("CUDA_LAUNCH_BLOCKING", "1", 0);
  });
}

// Without options, log severity is set to errors, a single session is opened and the model gets
// the default name, whatever model_name says. With options, they are applied once and the same
// options object serves every session.
Result<ModelSession> open_model_session(const std::string& model_path,
                                        const std::optional<ModelSessionOptions>& options,
                                        const std::optional<std::string>& model_name,
                                        const std::optional<std::string>& input_name) {
  // Applies when the name contains "formulanet" in any letter case and the provider list has CUDA
  // or TensorRT. It comes before the runtime is fetched because CUDA reads the variable when it
  // initialises.
  if (options && model_name && !model_name->empty() && lowered(*model_name).find("formulanet") != std::string::npos &&
      options->execution_providers) {
    const auto& eps = *options->execution_providers;
    if (std::any_of(eps.begin(), eps.end(), [](ExecutionProviderKind k) {
          return k == ExecutionProviderKind::Cuda || k == ExecutionProviderKind::TensorRt;
        })) {
      ensure_cuda_launch_blocking();
    }
  }

  auto runtime = ort::Runtime::get();
  if (!runtime) return std::move(runtime).error();
  const Runtime& rt = *runtime.value();

  auto so = new_session_options(rt);
  if (!so) return std::move(so).error();

  if (!options) {
    if (Cause c = rt.take(rt.fn<slot::SetSessionLogSeverityLevel>()(so.value().get(), kLogError))) {
      return OcrEngineError::session(std::move(c));
    }
    return create_session(rt, model_path, so.value().get(), kPlainOpenSuggestion, kDefaultModelName, input_name);
  }
  if (auto applied = apply_options(rt, so.value().get(), *options); !applied) return std::move(applied).error();
  auto opened = create_session(rt, model_path, so.value().get(), kOptionsOpenSuggestion,
                               model_name.value_or(kDefaultModelName), input_name);
  if (!opened) return opened;
  // The first session is already open, so an unset value, 0 and 1 all leave one session, and 3
  // opens two more. Each round reads the model file again. If one fails, the whole open fails and
  // the sessions made so far are dropped.
  for (unsigned extra = 1; extra < options->parallel_sessions.value_or(1); ++extra) {
    auto another = create_session(rt, model_path, so.value().get(), kOptionsOpenSuggestion,
                                  model_name.value_or(kDefaultModelName), input_name);
    if (!another) return std::move(another).error();
    // Only the session itself is taken over; the path and names in another are the same as those
    // already stored.
    opened.value().sessions.push_back(std::move(another.value().sessions.front()));
  }
  return opened;
}

// Wraps the caller's floats in a runtime tensor without copying them, so input.data must stay
// valid for as long as the tensor is used. Because of that, the data has to be densely packed,
// which is checked first.
Result<ort::ValuePtr> make_input_tensor(const ModelInput& input) {
  const std::size_t rank = input.dims.size();
  const bool empty = std::any_of(input.dims.begin(), input.dims.end(), [](std::size_t d) { return d == 0; });
  // With a zero dimension there are no elements to step over, so the strides do not matter.
  if (!empty) {
    std::ptrdiff_t expected = 1;
    for (std::size_t i = rank; i-- > 0;) {
      // A dimension of 1 is never stepped along, so its stride may be anything: for 1, 3, 48, 320
      // only the last three strides must be 15360, 320 and 1.
      if (input.dims[i] == 1) continue;
      if (input.strides[i] != expected) {
        return OcrEngineError::invalid_input(std::string(array_name(rank)) + " tensor is not contiguous in memory");
      }
      expected *= static_cast<std::ptrdiff_t>(input.dims[i]);
    }
  }
  auto runtime = ort::Runtime::get();
  if (!runtime) return std::move(runtime).error();
  const Runtime& rt = *runtime.value();

  // Gives failures of the runtime calls below one wording, with the rank in it.
  auto refused = [&](const std::string& why) {
    return OcrEngineError::invalid_input("Failed to create " + std::string(array_name(rank)) + " TensorRef: " + why);
  };
  Cause failure;
  const OrtMemoryInfo* memory = cpu_memory_info(rt, failure);
  if (!memory) return refused(failure->text());

  std::vector<std::int64_t> shape(input.dims.begin(), input.dims.end());
  // Starting from 1 makes the product right for a zero dimension too, which gives a length of 0
  // bytes.
  std::size_t elements = 1;
  for (std::size_t d : input.dims) elements *= d;
  OrtValue* value = nullptr;
  // The interface takes a mutable pointer even for a tensor that is used as an input, hence the
  // const_cast. The length is in bytes, not elements.
  if (Cause c = rt.take(rt.fn<slot::CreateTensorWithDataAsOrtValue>()(memory, const_cast<float*>(input.data),
                                                                      elements * sizeof(float), shape.data(),
                                                                      shape.size(), kElementFloat, &value))) {
    return refused(c->text());
  }
  return ValuePtr(value);
}

// Copies all outputs while the session is still locked. The first one that cannot be copied fails
// the call, and the copies already made are dropped.
Result<std::vector<ModelOutput>> run_inference(const ModelSession& session, const ModelInput& input) {
  return locked_run<std::vector<ModelOutput>>(session, input, false,
                                              [&](const Runtime& rt, const std::vector<std::string>& names,
                                                  std::vector<OrtValue*>& values) -> Result<std::vector<ModelOutput>> {
                                                std::vector<ModelOutput> outputs;
                                                outputs.reserve(values.size());
                                                for (std::size_t i = 0; i < values.size(); ++i) {
                                                  auto copied = copy_output(rt, session, names[i], values[i]);
                                                  if (!copied) return std::move(copied).error();
                                                  outputs.push_back(std::move(copied).value());
                                                }
                                                return outputs;
                                              });
}

// Converts the first output alone, which must be float32, though the run still computes all
// declared outputs. The scores go into a FloatBuffer through copy_into_buffer, which spreads a
// large copy over the pool.
Result<FirstOutput> run_inference_first_output(const ModelSession& session, const ModelInput& input) {
  return locked_run<FirstOutput>(
      session, input, true,
      [&](const Runtime& rt, const std::vector<std::string>&, std::vector<OrtValue*>& values) -> Result<FirstOutput> {
        // Unlike copy_output, which passes runtime failures on as session errors, this reports
        // each one as invalid input, with the model's name.
        auto fail = [&](const std::string& why) {
          return OcrEngineError::invalid_input("Model '" + session.model_name +
                                               "': failed to extract f32 first output: " + why);
        };
        OrtTensorTypeAndShapeInfo* raw_info = nullptr;
        if (Cause c = rt.take(rt.fn<slot::GetTensorTypeAndShape>()(values[0], &raw_info))) return fail(c->text());
        TensorInfoPtr info(raw_info);
        int type = 0;
        std::size_t rank = 0;
        std::size_t count = 0;
        if (Cause c = rt.take(rt.fn<slot::GetTensorElementType>()(info.get(), &type))) return fail(c->text());
        if (type != kElementFloat) {
          return fail("data type mismatch: expected float32 elements, found element type " + std::to_string(type));
        }
        if (Cause c = rt.take(rt.fn<slot::GetDimensionsCount>()(info.get(), &rank))) return fail(c->text());
        FirstOutput out;
        out.shape.resize(rank);
        if (Cause c = rt.take(rt.fn<slot::GetDimensions>()(info.get(), out.shape.data(), rank))) return fail(c->text());
        if (Cause c = rt.take(rt.fn<slot::GetTensorShapeElementCount>()(info.get(), &count))) return fail(c->text());
        // An output without elements is not an error: the caller gets its shape and an empty
        // buffer.
        if (count > 0) {
          void* data = nullptr;
          if (Cause c = rt.take(rt.fn<slot::GetTensorMutableData>()(values[0], &data))) return fail(c->text());
          const float* p = static_cast<const float*>(data);
          copy_into_buffer(p, count, out.data);
        }
        return out;
      });
}

// model_name appears in the error texts and has no influence on the run. A failed run is wrapped
// with the batch shape, and the original error is kept inside.
Result<std::vector<ModelOutput>> run_stage_batch(const ModelSession& session, const Array4f& batch,
                                                 const std::string& model_name) {
  const Shape shape(batch.shape.begin(), batch.shape.end());
  auto outputs = run_inference(session, ModelInput::contiguous(batch.data.data(), shape));
  if (!outputs) {
    return OcrEngineError::inference(model_name, "failed to run inference on batch with shape " + format_shape(shape),
                                     boxed(std::move(outputs).error()));
  }
  // This guarantees at least one output on success, which lets run_stage_batch_array4 call front()
  // untested.
  if (outputs.value().empty()) return OcrEngineError::invalid_input(model_name + ": no output returned from inference");
  return outputs;
}

Result<Array4f> run_stage_batch_array4(const ModelSession& session, const Array4f& batch,
                                       const std::string& model_name) {
  auto outputs = run_stage_batch(session, batch, model_name);
  if (!outputs) return std::move(outputs).error();
  // The first output is moved out, not copied; any others are dropped with the list.
  auto array = output_to_array4(std::move(outputs.value().front()));
  if (!array) {
    return OcrEngineError::inference(model_name, "failed to convert output to 4D array",
                                     boxed(std::move(array).error()));
  }
  return array;
}

// Takes the output by value so that its floats can be moved into the array. Kind, rank, signs and
// element count are all checked before that move.
Result<Array4f> output_to_array4(ModelOutput output) {
  // 32-bit integer outputs end here as well, since copy_output stores them as Int64, so the
  // message says i64 for both. Past this test, std::get finds the float vector.
  if (output.kind == ElementKind::Int64) return OcrEngineError::invalid_input("Expected f32 tensor, got i64");
  if (output.shape.size() != 4) {
    Shape shape;
    // Negative dimensions are shown as 0 in the message, because Shape holds unsigned sizes.
    for (auto d : output.shape) shape.push_back(static_cast<std::size_t>(std::max<std::int64_t>(d, 0)));
    return OcrEngineError::invalid_input("Expected 4D tensor, got " + std::to_string(output.shape.size()) +
                                         "D with shape " + format_shape(shape));
  }
  auto& values = std::get<std::vector<float>>(output.data);
  Array4f array;
  std::size_t product = 1;
  for (std::size_t i = 0; i < 4; ++i) {
    if (output.shape[i] < 0) {
      return OcrEngineError(OcrEngineError::Tensor{make_cause("negative dimension in output shape")});
    }
    array.shape[i] = static_cast<std::size_t>(output.shape[i]);
    product *= array.shape[i];
  }
  // The shape must account for exactly the values present: 1, 1, 640, 640 needs 409600 of them.
  if (product != values.size()) {
    return OcrEngineError::invalid_input("Data length mismatch: expected " + std::to_string(product) + ", got " +
                                         std::to_string(values.size()));
  }
  array.data = std::move(values);
  return array;
}

}  // namespace vantorel::ocr
