#pragma once
// What a page hands the annotated export, checked before the back end acts on it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel::annotated_encoder {

// A path directly inside `temp_folder` named like the app's own recordings and exports.
bool in_recordings_folder(const std::string& path, const std::filesystem::path& temp_folder);

// The header's frame time: visible ASCII (or tabs) that reads wholly as a decimal number.
std::optional<double> parse_timestamp(std::string_view text);

// Seconds to 100-ns units, truncated; NaN gives 0, out-of-range values saturate.
std::int64_t seconds_to_hns(double seconds);

}  // namespace vantorel::annotated_encoder
