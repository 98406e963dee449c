#pragma once
// The front end's files as stored in the executable, and how the app's scheme serves them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel::context {

struct AssetEntry {
  std::string_view key;  // URL path, "/index.html"
  std::size_t offset;    // into asset_blob()
  std::size_t size;      // compressed bytes: one brotli stream
  std::size_t decoded_size;
};

struct ScriptHash {
  std::string_view key;
  std::string_view value;  // 'sha256-<base64>'
};

// Generated at build time; sorted by key.
std::span<const AssetEntry> asset_entries();
std::span<const ScriptHash> script_hashes();
std::span<const unsigned char> asset_blob();

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

class AssetTable {
 public:
  AssetTable(std::span<const AssetEntry> entries, std::span<const unsigned char> blob);
  static AssetTable embedded() { return AssetTable(asset_entries(), asset_blob()); }

  const AssetEntry* find(std::string_view key) const;
  // The decoded bytes of exactly that key; nothing when the key is missing or the stream is damaged.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
  // The same bytes, decoded once and kept: pages ask for the same files again and again, and a
  // brotli decode of a large script takes milliseconds.
  SharedBytes get_shared(const AssetEntry& entry) const;
  std::span<const unsigned char> compressed(const AssetEntry& entry) const {
    return blob_.subspan(entry.offset, entry.size);
  }
  std::span<const AssetEntry> entries() const { return entries_; }

 private:
  struct DecodedCache {
    std::mutex mutex;
    std::vector<SharedBytes> slots;
  };

  std::span<const AssetEntry> entries_;
  std::span<const unsigned char> blob_;
  std::shared_ptr<DecodedCache> cache_;
};

struct ServedAsset {
  std::string key;  // the record that answered
  std::string content_type;
  SharedBytes bytes;
};

// Strips query and fragment and tries the path, path.html, path/index.html, then index.html.
const AssetEntry* resolve_request(const AssetTable& table, std::string_view path);
std::optional<ServedAsset> serve(const AssetTable& table, std::string_view path);

// The type of the record that is actually served: by name for SVG, by leading bytes for PNG and
// fonts, by extension for pages, scripts and style sheets.
std::string content_type_for(std::string_view key, std::span<const std::uint8_t> bytes);

// Script hashes of a page: the global list; no page has inline-script hashes of its own.
std::vector<ScriptHash> script_hashes_for_page(std::string_view page_key);

}  // namespace vantorel::context
