/*
 * Validates a path and a time text and converts seconds to integer ticks; the functions share no
 * state, and refusal comes back as false or nullopt.
 */
#include "src/annotated_encoder/export_inputs.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace vantorel::annotated_encoder {

namespace fs = std::filesystem;

bool in_recordings_folder(const std::string& path, const fs::path& temp_folder) {
  if (path.empty() || path.find('\0') != std::string::npos || temp_folder.empty()) return false;
  const fs::path p(path);
  if (!p.is_absolute()) return false;
  std::error_code ec;
  // Links and ".." are resolved first, so the folder and name tests below see the real target; the
  // file need not exist yet.
  const fs::path resolved = fs::weakly_canonical(p, ec).lexically_normal();
  if (ec) return false;
  const fs::path folder = fs::weakly_canonical(temp_folder, ec).lexically_normal();
  if (ec || resolved.parent_path() != folder) return false;
  const std::string name = resolved.filename().string();
  const bool ours = name.rfind("recording_", 0) == 0 || name.rfind("annotated_", 0) == 0;
  // The length test keeps size() - 4 from wrapping on short names.
  const auto ends_with = [&](const char* ext) { return name.size() > 4 && name.compare(name.size() - 4, 4, ext) == 0; };
  return ours && (ends_with(".mp4") || ends_with(".gif"));
}

std::optional<double> parse_timestamp(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (unsigned char c : text)
    if (!((c >= 32 && c <= 126) || c == '\t')) return std::nullopt;
  // Whole-text decimal only: no surrounding blanks, no hexadecimal forms strtod would take.
  if (std::isspace(static_cast<unsigned char>(text.front())) || std::isspace(static_cast<unsigned char>(text.back())))
    return std::nullopt;
  if (text.find_first_of("xXpP") != std::string_view::npos) return std::nullopt;
  const std::string s(text);
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot use: "1.5s" leaves end at "s" and is refused.
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

std::int64_t seconds_to_hns(double seconds) {
  // NaN would fail both range tests below and reach the cast, which is undefined for it.
  if (std::isnan(seconds)) return 0;
  const double hns = std::trunc(seconds * 1e7);
  // The bound is 2^63, one above the int64 maximum, so equality must saturate too.
  if (hns >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (hns <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(hns);
}

}  // namespace vantorel::annotated_encoder
