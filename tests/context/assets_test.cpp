/*
 * Checks the front-end files built into the program, the rules that turn a request into one of
 * them, and the generated application configuration. AssetTable::get accepts exact keys only;
 * serve sits on top of it and adds the fallbacks, then reports the key, bytes and content type of
 * the file it chose. The embedded table is compared with the build's dist directory, so that
 * directory must exist and match when the tests run.
 */
#include "context/app_context.h"
#include "context/assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace vantorel::context {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings untouched. A file that cannot be opened yields an empty vector,
// not an error.
std::vector<std::uint8_t> read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedAssetsTest, EveryFileRoundTripsByteForByte) {
  const fs::path dist = VANTOREL_FRONTEND_DIST;
  const AssetTable table = AssetTable::embedded();
  std::set<std::string> on_disk;
  for (const auto& e : fs::recursive_directory_iterator(dist)) {
    if (!e.is_regular_file()) continue;
    // Keys start with a slash and use forward slashes on every platform, which generic_string
    // provides.
    on_disk.insert("/" + fs::relative(e.path(), dist).generic_string());
  }
  std::set<std::string> embedded;
  for (const auto& entry : table.entries()) {
    embedded.insert(std::string(entry.key));
    auto bytes = table.get(entry.key);
    ASSERT_TRUE(bytes.has_value()) << entry.key;
    // The leading slash has to go: joining a path with an absolute one would discard dist.
    EXPECT_EQ(*bytes, read_bytes(dist / std::string(entry.key).substr(1))) << entry.key;
  }
  // The loop above proves that each embedded file matches the disk; comparing the sets also finds
  // files on disk that were not embedded.
  EXPECT_EQ(embedded, on_disk);
  // Keeps two empty sets from passing as equal.
  EXPECT_GE(embedded.size(), 9u);
}

TEST(EmbeddedAssetsTest, ExactKeysOnly) {
  const AssetTable table = AssetTable::embedded();
  EXPECT_TRUE(table.get("/index.html").has_value());
  EXPECT_FALSE(table.get("/index.htm").has_value());
  // A missing leading slash is not forgiven here, though serve accepts such a request.
  EXPECT_FALSE(table.get("index.html").has_value());
}

TEST(EmbeddedAssetsTest, ScriptHashesCoverEveryScript) {
  std::size_t scripts = 0;
  // The length test comes first because size() - 3 would wrap around for shorter keys and make
  // substr throw.
  for (const auto& e : asset_entries())
    if (e.key.size() > 3 && e.key.substr(e.key.size() - 3) == ".js") ++scripts;
  const auto hashes = script_hashes_for_page("/index.html");
  EXPECT_EQ(hashes.size(), scripts);
  // Each page gets the hashes of all scripts, not just of those it loads.
  EXPECT_EQ(script_hashes_for_page("/color-toast.html").size(), scripts);
  for (const auto& h : hashes) {
    // The opening quote and "sha256-" take 8 characters, the base64 of a 32-byte digest 44, and
    // the closing quote 1.
    EXPECT_EQ(h.value.size(), 53u) << h.key;
    EXPECT_EQ(h.value.substr(0, 8), "'sha256-");
  }
}

TEST(ServingTest, PathFallbacksAndQueries) {
  const AssetTable table = AssetTable::embedded();
  struct Case {
    const char* request;
    const char* served;
  };
  // Queries and fragments are dropped, a missing leading slash is added, and a name without its
  // extension finds the .html file. Whatever still matches nothing gets index.html, even an icon
  // request.
  const Case cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/color-toast", "/color-toast.html"},
      {"webcam-bubble.html?rx=10&ry=20&rw=300&rh=200&sz=160", "/webcam-bubble.html"},
      {"/annotation-overlay.html?x=1&y=2&w=3&h=4#top", "/annotation-overlay.html"},
      {"/favicon.ico", "/index.html"},
      {"/no/such/page", "/index.html"},
      {"/eyedropper.html", "/eyedropper.html"},
      {"/app_logo.svg", "/app_logo.svg"},
  };
  for (const auto& c : cases) {
    auto served = serve(table, c.request);
    ASSERT_TRUE(served.has_value()) << c.request;
    EXPECT_EQ(served->key, c.served) << c.request;
    // Compares the contents too, since a correct key alone would not show that its bytes were
    // returned.
    EXPECT_EQ(*served->bytes, *table.get(c.served)) << c.request;
  }
}

TEST(ServingTest, ContentTypeComesFromTheServedFile) {
  const AssetTable table = AssetTable::embedded();
  EXPECT_EQ(serve(table, "/color-toast")->content_type, "text/html");
  // The type describes the index.html sent in reply, not the .ico that was asked for.
  EXPECT_EQ(serve(table, "/favicon.ico")->content_type, "text/html");
  EXPECT_EQ(serve(table, "/app_logo.svg")->content_type, "image/svg+xml");
}

TEST(ContentTypeTest, Table) {
  const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0};
  const std::vector<std::uint8_t> woff2 = {'w', 'O', 'F', '2', 0, 1};
  const std::vector<std::uint8_t> woff = {'w', 'O', 'F', 'F', 0, 1};
  // Carries no known signature, so the name decides the type.
  const std::vector<std::uint8_t> text = {'x'};
  EXPECT_EQ(content_type_for("/a.svg", text), "image/svg+xml");
  EXPECT_EQ(content_type_for("/button_icons/blur.png", png), "image/png");
  EXPECT_EQ(content_type_for("/assets/inter-latin-400-normal.woff2", woff2), "application/font-woff");
  EXPECT_EQ(content_type_for("/assets/inter-latin-400-normal.woff", woff), "application/font-woff");
  EXPECT_EQ(content_type_for("/index.html", text), "text/html");
  EXPECT_EQ(content_type_for("/assets/main.js", text), "text/javascript");
  EXPECT_EQ(content_type_for("/assets/globals.css", text), "text/css");
  EXPECT_EQ(content_type_for("/data.bin", text), "application/octet-stream");
  // The leading bytes win over a misleading name.
  EXPECT_EQ(content_type_for("/image.js", png), "image/png");
}

TEST(AppContextTest, ConfigurationOfTheMainWindow) {
  const AppContext ctx = make_app_context();
  EXPECT_EQ(ctx.config.product_name, "Vantorel");
  EXPECT_EQ(ctx.config.identifier, "com.vantorel.app");
  EXPECT_EQ(ctx.package.version.major, 2u);
  EXPECT_EQ(ctx.package.version.minor, 0u);
  EXPECT_EQ(ctx.package.version.patch, 0u);
  EXPECT_TRUE(ctx.package.version.pre.empty());
  // Must stop the test on failure, because the next line indexes the first window.
  ASSERT_EQ(ctx.config.windows.size(), 1u);
  const auto& main = ctx.config.windows[0];
  EXPECT_EQ(main.label, "main");
  // Has no leading slash, so it must be resolved through serve and not by an exact lookup.
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.width, 524);
  EXPECT_EQ(main.height, 110);
  EXPECT_FALSE(main.visible);
  EXPECT_FALSE(main.resizable);
  EXPECT_FALSE(main.decorations);
  EXPECT_TRUE(main.transparent);
  EXPECT_TRUE(main.center);
  EXPECT_EQ(ctx.config.updater_pubkey.size(), 152u);
  EXPECT_EQ(ctx.icon_rgba.size(), 1024u);
}

TEST(SemVerTest, ParsesAndRefuses) {
  // The pre-release part runs from the hyphen to the plus sign and keeps its own dots; the build
  // part is what follows the plus.
  const SemVer v = parse_semver("2.0.0-beta.1+build.5");
  EXPECT_EQ(v.major, 2u);
  EXPECT_EQ(v.pre, "beta.1");
  EXPECT_EQ(v.build, "build.5");
  // Exactly three numeric parts are required: too few, too many, non-numeric and empty text are
  // all refused.
  for (const char* bad : {"2", "2.0", "2.0.x", "a.b.c", "2.0.0.0", ""})
    EXPECT_THROW(parse_semver(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace vantorel::context
