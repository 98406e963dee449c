// Sessions on the real detection model and on small synthetic models.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "ocr_engine/runtime/model_session.h"
#include "tests/ocr_engine/test_support.h"
#include "tests/support/temp_dir.h"

namespace vantorel::ocr {
namespace {

TEST(ModelSession, RealDetectionModelOnZeros) {
  // Opened without a name, so the session reports "unknown_model" rather than something taken from
  // the path; the error texts below show the same name.
  auto session = open_model_session(test::detection_model());
  ASSERT_TRUE(session.ok()) << session.error().text();
  EXPECT_EQ(session->input_name, "x");
  EXPECT_EQ(session->model_name, "unknown_model");
  EXPECT_EQ(session->sessions.size(), 1u);

  // The buffer has to hold as many values as the shape multiplies out to, here 18432. Height and
  // width differ so that swapped axes would show in the output shape.
  std::vector<float> zeros(1 * 3 * 64 * 96, 0.0f);
  auto outputs = run_inference(session.value(), ModelInput::contiguous(zeros.data(), {1, 3, 64, 96}));
  ASSERT_TRUE(outputs.ok()) << outputs.error().text();
  ASSERT_EQ(outputs->size(), 1u);
  const ModelOutput& out = outputs->front();
  EXPECT_EQ(out.kind, ElementKind::Float32);
  EXPECT_EQ(out.shape, (std::vector<std::int64_t>{1, 1, 64, 96}));
  EXPECT_EQ(session->call_counter->load(), 1u);

  auto map = output_to_array4(out);
  ASSERT_TRUE(map.ok());
  EXPECT_EQ(map->shape, (std::array<std::size_t, 4>{1, 1, 64, 96}));
}

TEST(ModelSession, RunFailureNamesModelShapeAndKeepsSessionUsable) {
  auto session = open_model_session(test::detection_model());
  ASSERT_TRUE(session.ok());
  std::vector<float> values(3 * 32 * 32, 0.0f);
  // The same 3072 values are passed, but the shape lacks the batch axis, so it is the runtime that
  // refuses the run and its message becomes the cause.
  auto failed = run_inference(session.value(), ModelInput::contiguous(values.data(), {3, 32, 32}));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind(), ErrorKind::ModelInference);
  EXPECT_EQ(failed.error().text(),
            "model 'unknown_model' inference failed: forward_pass on batch[0] with input shape [3, 32, 32]");
  ASSERT_NE(failed.error().cause(), nullptr);
  EXPECT_NE(failed.error().cause()->text().find("Invalid rank"), std::string::npos);

  auto again = run_inference(session.value(), ModelInput::contiguous(values.data(), {1, 3, 32, 32}));
  EXPECT_TRUE(again.ok());
  // The failed run counts as well: the counter records attempts, not successes. An error reported
  // by the runtime also leaves the session usable, unlike an exception thrown under its lock.
  EXPECT_EQ(session->call_counter->load(), 2u);
}

TEST(ModelSession, MissingModelFileIsAModelLoadError) {
  auto plain = open_model_session("/nonexistent/model.onnx");
  ASSERT_FALSE(plain.ok());
  EXPECT_EQ(plain.error().kind(), ErrorKind::ModelLoad);
  EXPECT_EQ(plain.error().text(),
            "model load failed for '/nonexistent/model.onnx': failed to create ONNX session; suggested fix: verify "
            "model path and compatibility with selected execution providers");
  ASSERT_NE(plain.error().cause(), nullptr);

  // Passing options, even default ones, changes the advice in the message from checking the model
  // path to checking the device configuration. The start of the text is the same.
  auto with_options = open_model_session("/nonexistent/model.onnx", ModelSessionOptions{});
  ASSERT_FALSE(with_options.ok());
  EXPECT_EQ(with_options.error().text(),
            "model load failed for '/nonexistent/model.onnx': failed to create ONNX session; suggested fix: check "
            "device/EP configuration and model file");
}

// The model is read like a dictionary: a FIFO without a writer, a folder or a device fails at once
// with a model-load error instead of holding the runtime.
TEST(ModelSession, ModelsThatAreNotRegularFilesFailAtOnce) {
  const vantorel::testing::TempDir dir("vantorel-model");
  const std::string folder = dir.str();
  const std::string fifo = folder + "/model.onnx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, so one without a writer would hang the
  // test instead of failing it. It carries a model's file name to show that the kind of file
  // decides, not its name.
  for (const std::string& path : {fifo, folder, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    auto opened = open_model_session(path);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.error().kind(), ErrorKind::ModelLoad);
    EXPECT_NE(opened.error().text().find(path), std::string::npos) << opened.error().text();
  }
}

TEST(ModelSession, OutputTypesThroughSyntheticModels) {
  auto session = open_model_session(test::synthetic_model("three_outputs.onnx"));
  ASSERT_TRUE(session.ok()) << session.error().text();
  std::vector<float> values(2 * 3 * 4 * 5, 1.5f);
  auto outputs = run_inference(session.value(), ModelInput::contiguous(values.data(), {2, 3, 4, 5}));
  ASSERT_TRUE(outputs.ok()) << outputs.error().text();
  ASSERT_EQ(outputs->size(), 3u);
  EXPECT_EQ((*outputs)[0].name, "as_float");
  EXPECT_EQ((*outputs)[0].kind, ElementKind::Float32);
  EXPECT_EQ((*outputs)[1].name, "as_int64");
  EXPECT_EQ((*outputs)[1].kind, ElementKind::Int64);
  EXPECT_EQ((*outputs)[2].name, "as_int32");
  // 32-bit integers are widened to 64 bits, so code that takes outputs has two kinds to handle,
  // floats and 64-bit integers. The values here are the input's shape.
  EXPECT_EQ((*outputs)[2].kind, ElementKind::Int64);
  EXPECT_EQ(std::get<std::vector<std::int64_t>>((*outputs)[2].data), (std::vector<std::int64_t>{2, 3, 4, 5}));

  auto first = run_inference_first_output(session.value(), ModelInput::contiguous(values.data(), {2, 3, 4, 5}));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->shape, (std::vector<std::int64_t>{2, 3, 4, 5}));
  EXPECT_EQ(first->data.size(), values.size());

  // Integer data is refused rather than converted, so a caller expecting scores cannot take a
  // shape or an index list for them.
  auto int_view = output_to_array4((*outputs)[1]);
  ASSERT_FALSE(int_view.ok());
  EXPECT_EQ(int_view.error().text(), "invalid input: Expected f32 tensor, got i64");
}

TEST(ModelSession, UnsupportedAndNonFloatOutputs) {
  std::vector<float> values(3 * 2 * 2, -1.0f);
  auto with_bool = open_model_session(test::synthetic_model("bool_output.onnx"));
  ASSERT_TRUE(with_bool.ok());
  // A single output of an unsupported type fails the whole run, and the message names the tensor.
  auto outputs = run_inference(with_bool.value(), ModelInput::contiguous(values.data(), {1, 3, 2, 2}));
  ASSERT_FALSE(outputs.ok());
  EXPECT_EQ(outputs.error().text(),
            "invalid input: Model 'unknown_model': Unsupported output type for tensor "
            "'positive'. Only f32, i64, and i32 are supported.");

  auto int_first = open_model_session(test::synthetic_model("int64_first.onnx"));
  ASSERT_TRUE(int_first.ok());
  auto first = run_inference_first_output(int_first.value(), ModelInput::contiguous(values.data(), {1, 3, 2, 2}));
  ASSERT_FALSE(first.ok());
  // Searching backwards from position 0 can match just at the start, so this checks the prefix and
  // leaves the detail after the colon open.
  EXPECT_EQ(first.error().text().rfind("invalid input: Model 'unknown_model': failed to extract f32 first output: ", 0),
            0u)
      << first.error().text();
}

TEST(ModelSession, InputContiguity) {
  std::vector<float> values(2 * 3 * 4 * 4, 0.0f);
  ModelInput strided = ModelInput::contiguous(values.data(), {1, 3, 4, 2});
  // Dense strides for {1, 3, 4, 2} are {24, 8, 2, 1}. A last stride of 2 would skip every other
  // value, while the tensor needs its values side by side, so the input is refused instead of
  // being read wrongly.
  strided.strides.back() = 2;
  auto refused = make_input_tensor(strided);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "invalid input: Array4 tensor is not contiguous in memory");

  ModelInput three = ModelInput::contiguous(values.data(), {3, 4, 2});
  // The dense stride here would be 2. The message follows the rank: Array3 for three axes, Array4
  // for four.
  three.strides[1] = 7;
  EXPECT_EQ(make_input_tensor(three).error().text(), "invalid input: Array3 tensor is not contiguous in memory");

  // A shape containing a zero has no elements, so its strides do not matter and odd ones are
  // accepted.
  ModelInput empty = ModelInput::contiguous(values.data(), {0, 3, 32, 32});
  empty.strides = {5, 9, 1, 2};
  EXPECT_TRUE(make_input_tensor(empty).ok());

  ModelInput unit_axis = ModelInput::contiguous(values.data(), {1, 3, 4, 4});
  // An axis of length 1 is not stepped along, so its stride says nothing about the layout and must
  // not lead to a refusal.
  unit_axis.strides[0] = 12345;
  EXPECT_TRUE(make_input_tensor(unit_axis).ok());
}

TEST(ModelSession, OutputToArray4Checks) {
  ModelOutput out;
  out.shape = {1, 1, 32, 32};
  out.data = std::vector<float>(1024, 0.5f);
  EXPECT_TRUE(output_to_array4(out).ok());

  out.data = std::vector<float>(1000, 0.5f);
  EXPECT_EQ(output_to_array4(out).error().text(), "invalid input: Data length mismatch: expected 1024, got 1000");

  // The data still has 1000 values where this shape needs 1024, so both checks would fail; the
  // message shows that the number of axes is checked before the length.
  out.shape = {1, 32, 32};
  EXPECT_EQ(output_to_array4(out).error().text(), "invalid input: Expected 4D tensor, got 3D with shape [1, 32, 32]");
}

TEST(ModelSessionOptions, ProvidersAndLevels) {
  ModelSessionOptions cpu_then_cuda;
  // The CPU comes first and could run the model, yet the list is refused because of the second
  // entry. A provider that is not built in is an error, not a silent fallback.
  cpu_then_cuda.execution_providers = {{ExecutionProviderKind::Cpu, ExecutionProviderKind::Cuda}};
  auto refused = open_model_session(test::detection_model(), cpu_then_cuda);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind(), ErrorKind::Session);
  EXPECT_EQ(refused.error().text(), "CUDA execution provider requested but cuda feature is not enabled");

  ModelSessionOptions all;
  all.execution_providers = {{ExecutionProviderKind::Cpu}};
  all.intra_op_threads = 2;
  all.inter_op_threads = 1;
  all.parallel_execution = false;
  all.graph_optimization_level = 4;
  // ONNX Runtime's own severities end at 4, and opening must still succeed with a larger number.
  all.log_severity = 7;
  all.log_verbosity = 0;
  all.memory_pattern = false;
  all.config_entries = {{{"session.intra_op.allow_spinning", "0"}}};
  auto opened = open_model_session(test::detection_model(), all, std::string("det"));
  ASSERT_TRUE(opened.ok()) << opened.error().text();
  EXPECT_EQ(opened->model_name, "det");
  std::vector<float> zeros(3 * 32 * 32, 0.0f);
  EXPECT_TRUE(run_inference(opened.value(), ModelInput::contiguous(zeros.data(), {1, 3, 32, 32})).ok());

  // An empty provider list is accepted like a missing one; it does not mean that nothing may run
  // the model.
  ModelSessionOptions empty_list;
  empty_list.execution_providers = std::vector<ExecutionProviderKind>{};
  EXPECT_TRUE(open_model_session(test::detection_model(), empty_list).ok());

  ModelSessionOptions nul_key;
  // The explicit length of 7 keeps the zero byte inside the key. Passed on as a C string the key
  // would end after "bad" and set another entry, so it has to be refused.
  nul_key.config_entries = {{{std::string("bad\0key", 7), "1"}}};
  auto nul = open_model_session(test::detection_model(), nul_key);
  ASSERT_FALSE(nul.ok());
  EXPECT_EQ(nul.error().text().rfind("Attempted to pass invalid string to C: ", 0), 0u);
}

// The variable is set when the model name contains FormulaNet and a GPU provider such as TensorRT
// is asked for; either condition alone leaves it unset. The environment and the once-only step
// belong to the process, so this test relies on no earlier test having triggered that step, and it
// leaves the variable at "0".
TEST(ModelSessionOptions, FormulaNetSetsCudaLaunchBlockingOnce) {
  ::unsetenv("CUDA_LAUNCH_BLOCKING");
  ModelSessionOptions cpu_only;
  cpu_only.execution_providers = {{ExecutionProviderKind::Cpu}};
  ASSERT_TRUE(open_model_session(test::detection_model(), cpu_only, std::string("FormulaNet-L")).ok());
  EXPECT_EQ(std::getenv("CUDA_LAUNCH_BLOCKING"), nullptr);

  ModelSessionOptions trt;
  trt.execution_providers = {{ExecutionProviderKind::TensorRt}};
  auto other = open_model_session(test::detection_model(), trt, std::string("det"));
  EXPECT_EQ(std::getenv("CUDA_LAUNCH_BLOCKING"), nullptr);
  EXPECT_EQ(other.error().text(), "TensorRT execution provider requested but tensorrt feature is not enabled");

  auto formula = open_model_session(test::detection_model(), trt, std::string("my_FormulaNet"));
  ASSERT_FALSE(formula.ok());
  EXPECT_EQ(formula.error().text(), "TensorRT execution provider requested but tensorrt feature is not enabled");
  // The variable is set although opening failed, so this step comes before the provider is
  // refused.
  ASSERT_NE(std::getenv("CUDA_LAUNCH_BLOCKING"), nullptr);
  EXPECT_STREQ(std::getenv("CUDA_LAUNCH_BLOCKING"), "1");

  // Once per process: a later change is not overwritten.
  ::setenv("CUDA_LAUNCH_BLOCKING", "0", 1);
  (void)open_model_session(test::detection_model(), trt, std::string("formulanet"));
  EXPECT_STREQ(std::getenv("CUDA_LAUNCH_BLOCKING"), "0");
}

TEST(ModelSession, BrokenLockRefusesEveryLaterRun) {
  auto session = open_model_session(test::detection_model());
  ASSERT_TRUE(session.ok());
  // An exception thrown while the lock is held reaches the caller and leaves the session marked as
  // broken, since its state can no longer be relied on.
  EXPECT_THROW(session->sessions[0]->locked([](ort::OrtSession*) -> int { throw std::runtime_error("abort"); }),
               std::runtime_error);
  std::vector<float> zeros(3 * 32 * 32, 0.0f);
  // Two runs show that the refusal lasts: the first one does not reset the lock. In the message,
  // 0/1 is session index 0 out of one session.
  for (int i = 0; i < 2; ++i) {
    auto run = run_inference(session.value(), ModelInput::contiguous(zeros.data(), {1, 3, 32, 32}));
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(run.error().text(),
              "invalid input: Model 'unknown_model': Failed to acquire session lock for session 0/1");
  }
}

TEST(ModelSession, ConcurrentRunsQueueOnTheSession) {
  auto session = open_model_session(test::detection_model());
  ASSERT_TRUE(session.ok());
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int t = 0; t < 4; ++t) {
    // The threads share one session but each has its own input buffer, so what they compete for is
    // the session's lock. They hold references to locals of this test and must be joined before it
    // ends.
    threads.emplace_back([&] {
      std::vector<float> zeros(3 * 64 * 64, 0.0f);
      if (run_inference(session.value(), ModelInput::contiguous(zeros.data(), {1, 3, 64, 64})).ok()) ++good;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good.load(), 4);
  // Exactly 4 shows that no count was lost between threads raising the counter at the same time.
  EXPECT_EQ(session->call_counter->load(), 4u);
}

}  // namespace
}  // namespace vantorel::ocr
