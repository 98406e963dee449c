/*
 * Answers a request path with decoded bytes and a content type. serve resolves the path to a table
 * entry, fetches that entry's bytes through the cache, and labels them by the entry's key rather
 * than by the requested path. Copies of a table share one cache through a shared pointer, and a
 * mutex guards its slots.
 */
#include "context/assets.h"

#include <brotli/decode.h>

#include <algorithm>

namespace vantorel::context {

AssetTable::AssetTable(std::span<const AssetEntry> entries, std::span<const unsigned char> blob)
    : entries_(entries), blob_(blob), cache_(std::make_shared<DecodedCache>()) {
  // One empty slot per entry, so a slot's index is the entry's index.
  cache_->slots.resize(entries_.size());
}

SharedBytes AssetTable::get_shared(const AssetEntry& entry) const {
  // The index comes from the address, so entry must be an element of this table's own span; a
  // copied AssetEntry will not do.
  const auto index = static_cast<std::size_t>(&entry - entries_.data());
  {
    std::lock_guard lock(cache_->mutex);
    if (const auto& hit = cache_->slots.at(index)) return hit;
  }
  // Decoded without holding the lock, so a slow file does not hold up requests for others. Two
  // threads may decode the same file at once.
  auto bytes = get(entry.key);
  if (!bytes) return nullptr;
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
  std::lock_guard lock(cache_->mutex);
  // The first result stored wins, and a thread that finishes later returns that one, so callers
  // share a single buffer.
  if (!cache_->slots[index]) cache_->slots[index] = shared;
  return cache_->slots[index];
}

const AssetEntry* AssetTable::find(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  if (it == entries_.end() || it->key != key) return nullptr;
  return &*it;
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
  const AssetEntry* entry = find(key);
  if (entry == nullptr) return std::nullopt;
  std::vector<std::uint8_t> out(entry->decoded_size);
  std::size_t decoded = out.size();
  const auto in = compressed(*entry);
  // decoded goes in as the buffer's capacity and comes back as the bytes written. A longer stream
  // fails in the decoder; a shorter one is caught by the size comparison.
  if (BrotliDecoderDecompress(in.size(), in.data(), &decoded, out.data()) != BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != entry->decoded_size) {
    return std::nullopt;
  }
  return out;
}

namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool starts_with_bytes(std::span<const std::uint8_t> b, std::string_view magic) {
  return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin(), [](char m, std::uint8_t c) {
           return static_cast<std::uint8_t>(m) == c;
         });
}

}  // namespace

std::string content_type_for(std::string_view key, std::span<const std::uint8_t> bytes) {
  if (ends_with(key, ".svg")) return "image/svg+xml";
  if (starts_with_bytes(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts_with_bytes(bytes, "wOFF") || starts_with_bytes(bytes, "wOF2")) return "application/font-woff";
  if (ends_with(key, ".html")) return "text/html";
  if (ends_with(key, ".js") || ends_with(key, ".mjs")) return "text/javascript";
  if (ends_with(key, ".css")) return "text/css";
  return "application/octet-stream";
}

const AssetEntry* resolve_request(const AssetTable& table, std::string_view path) {
  // With neither mark present the search gives npos, and substr keeps the whole path.
  path = path.substr(0, path.find_first_of("?#"));
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::string base = path.empty() ? std::string("index.html") : std::string(path);
  // "/help?x=1" tries "/help", "/help.html", "/help/index.html" and last "/index.html", so an
  // unknown path still gets the start page if the table has one.
  const std::string candidates[] = {"/" + base, "/" + base + ".html", "/" + base + "/index.html", "/index.html"};
  for (const auto& key : candidates) {
    if (const AssetEntry* e = table.find(key)) return e;
  }
  return nullptr;
}

std::optional<ServedAsset> serve(const AssetTable& table, std::string_view path) {
  const AssetEntry* entry = resolve_request(table, path);
  if (entry == nullptr) return std::nullopt;
  auto bytes = table.get_shared(*entry);
  if (!bytes) return std::nullopt;
  ServedAsset served;
  served.key = std::string(entry->key);
  // Must come before the next line, which moves the pointer out of bytes.
  served.content_type = content_type_for(entry->key, *bytes);
  served.bytes = std::move(bytes);
  return served;
}

std::vector<ScriptHash> script_hashes_for_page(std::string_view) {
  auto all = script_hashes();
  return {all.begin(), all.end()};
}

}  // namespace vantorel::context
