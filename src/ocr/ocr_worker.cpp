#include "src/ocr/ocr_worker.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

#include "ocr_engine/pipeline/app_settings.h"
#include "ocr_engine/image/image_file.h"
#include "ocr_engine/pipeline/pipeline_run.h"
#include "src/ocr/ocr_image.h"

namespace vantorel::ocr {
namespace {

namespace fs = std::filesystem;

std::string errno_text(int code) { return std::error_code(code, std::generic_category()).message(); }

// The one temporary file of a call: created exclusively, removed when the call ends, whatever
// the outcome.
class TempImage {
 public:
  ~TempImage() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  // "" on success, else the system's error text.
  std::string create() {
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    if (ec) return ec.message();
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pick(0, 61);
    int last = EEXIST;
    for (int attempt = 0; attempt < 64 && last == EEXIST; ++attempt) {
      std::string name = ".tmp";
      for (int i = 0; i < 6; ++i) name.push_back(kChars[pick(random)]);
      const std::string path = (folder / name).string();
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd >= 0) {
        fd_ = fd;
        path_ = path;
        return {};
      }
      last = errno;
    }
    return errno_text(last);
  }

  // "" on success, else the error text with the file's path.
  std::string write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno_text(errno) + " (" + path_ + ")";
      done += static_cast<std::size_t>(n);
    }
    if (::close(fd_) != 0) {
      fd_ = -1;
      return errno_text(errno) + " (" + path_ + ")";
    }
    fd_ = -1;
    return {};
  }

  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

ResolvedResource resolve_ocr_resource(const ResourceDirectory& resources, const std::string& name) {
  std::string error;
  const std::optional<std::string> dir = resources(error);
  if (!dir) return {{}, "Unable to resolve resource directory: " + error};
  const fs::path base(*dir);
  for (const fs::path& candidate : {base / "ocr" / name, base / "resources" / "ocr" / name, base / name}) {
    std::error_code ec;
    if (fs::exists(candidate, ec) && !ec) return {candidate.string(), {}};  // a file or a folder
  }
  return {{}, "OCR resource not found: " + name + " (checked under " + base.string() + ")"};
}

std::string OcrRuntime::ensure_built(const ResourceDirectory& resources) {
  std::lock_guard lock(mutex_);
  // The call that asks is about to use it: the quiet time starts again.
  last_use_ = std::chrono::steady_clock::now();
  if (pipeline_) return {};
  std::string paths[3];
  const char* names[] = {kDetectionModelFile, kRecognitionModelFile, kDictionaryFile};
  for (int i = 0; i < 3; ++i) {
    ResolvedResource found = resolve_ocr_resource(resources, names[i]);
    if (!found.error.empty()) return found.error;
    paths[i] = std::move(found.path);
  }
  try {
    auto built = build_ocr_pipeline(application_pipeline_builder(paths[0], paths[1], paths[2]));
    if (!built) return "Failed to initialize OCR models: " + built.error().text();
    pipeline_ = std::make_unique<OcrPipeline>(std::move(built).value());
    ++builds_;
    last_use_ = std::chrono::steady_clock::now();
    if (!watcher_.joinable()) watcher_ = std::thread([this] { watch(); });
    wake_.notify_all();
  } catch (const std::exception& e) {
    // Out of memory while loading and the like: this call fails, the next one builds again.
    return std::string("Failed to initialize OCR models: ") + e.what();
  }
  return {};
}

bool OcrRuntime::with_pipeline(const std::function<void(const OcrPipeline&)>& body) {
  std::lock_guard lock(mutex_);
  if (!pipeline_) return false;
  // The quiet time counts from the end of the run, whatever way the run ends.
  struct Touch {
    OcrRuntime& runtime;
    ~Touch() { runtime.last_use_ = std::chrono::steady_clock::now(); }
  } touch{*this};
  body(*pipeline_);
  return true;
}

OcrRuntime::~OcrRuntime() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

void OcrRuntime::watch() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!pipeline_) {
      wake_.wait(lock);
      continue;
    }
    const auto due = last_use_ + quiet_release_;
    if (std::chrono::steady_clock::now() < due) {
      wake_.wait_until(lock, due);
      continue;
    }
    pipeline_.reset();
    ++releases_;
    // The sessions' buffers go back to the heap; without a trim most of them stay counted
    // against the process.
    ::malloc_trim(0);
  }
}

namespace {

// The engine wraps a stage's failure in the stage's name; the reason it knows (a dictionary that
// does not fit the model, the runtime's own message) is the innermost cause.
std::string root_cause_text(const ErrorCause& error) {
  const ErrorCause* inner = &error;
  while (inner->cause() != nullptr) inner = inner->cause();
  return inner->text();
}

}  // namespace

OcrRuntime& ocr_runtime() {
  static OcrRuntime runtime;
  return runtime;
}

OcrOutcome ocr_worker(const ResourceDirectory& resources, std::string_view data_url, OcrRuntime& runtime,
                      const PartialRegions* on_partial) {
  auto fail = [](std::string text) { return OcrOutcome{std::nullopt, std::move(text)}; };
  // The models come first, so a missing model is reported whatever the image.
  if (std::string error = runtime.ensure_built(resources); !error.empty()) return fail(std::move(error));

  DataUrlBytes decoded = decode_data_url(data_url);
  if (!decoded.error.empty()) return fail(std::move(decoded.error));
  const auto format = detect_image_format(decoded.bytes);
  if (!format) return fail("Failed to read OCR image dimensions: The image format could not be determined");
  std::string error;
  const auto size = read_image_size(decoded.bytes, *format, error);
  if (!size) return fail("Failed to read OCR image dimensions: " + error);
  if (*format == ImageFormat::Jpeg && !jpeg_reaches_end(decoded.bytes))
    return fail("Failed to prepare OCR image: the JPEG data ends before the image does");

  TempImage temp;
  if (std::string e = temp.create(); !e.empty()) return fail("Failed to create temp image: " + e);
  if (std::string e = temp.write(decoded.bytes); !e.empty()) return fail("Failed to write temp OCR image: " + e);
  decoded.bytes = {};
  auto image = load_rgb_image(temp.path());
  if (!image) return fail("Failed to prepare OCR image: " + image.error().text());

  OcrOutcome outcome;
  const auto run = [&](const OcrPipeline& pipeline) {
    try {
      std::vector<RgbImage> images;
      images.push_back(std::move(image).value());
      ImageRegionsRead heard;
      if (on_partial) {
        heard = [&](std::size_t, std::vector<PipelineRegion> regions) {
          OcrResponse partial{size->width, size->height, to_ocr_regions(std::move(regions), 0)};
          for (OcrRegion& r : partial.regions) r.id.clear();
          if (!partial.regions.empty()) (*on_partial)(partial);
        };
      }
      auto results = run_ocr_pipeline(pipeline, std::move(images), on_partial ? &heard : nullptr);
      if (!results) {
        outcome.error = "OCR inference failed: " + root_cause_text(results.error());
      } else if (results.value().empty()) {
        outcome.error = "OCR returned no result";
      } else {
        outcome.response =
            OcrResponse{size->width, size->height, to_ocr_regions(std::move(results.value()[0].regions), 0)};
      }
    } catch (const std::exception& e) {
      // Only this call fails: the lock is released by its guard and the engine stays in use.
      outcome.error = std::string("OCR inference failed: ") + e.what();
    }
  };
  bool held = runtime.with_pipeline(run);
  // Released while this call decoded its image: it builds the engine again like a first call.
  if (!held && runtime.ensure_built(resources).empty()) held = runtime.with_pipeline(run);
  if (!held) return fail("OCR runtime unavailable");
  return outcome;
}

}  // namespace vantorel::ocr
