#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace vantorel::ocr {

// Reads the whole of a regular file of at most `limit` bytes. Only regular files are read: a
// directory, a device that never ends or a FIFO without a writer must fail, not abort or hang.
// nullopt with `error` set on failure.
std::optional<std::string> read_bounded_file(const std::string& path, std::size_t limit, std::string& error);

}  // namespace vantorel::ocr
