// The app:// scheme: pages and assets from the host's table, and the invoke channel to the commands.
#include "platform/linux/gtk_shell_impl.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

namespace vantorel::platform {

namespace {

GBytes* bytes_of(std::string body) {
  auto* holder = new std::string(std::move(body));
  return g_bytes_new_with_free_func(
      holder->data(), holder->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, holder);
}

// Asset bytes are shared with the table's cache: the response keeps them alive, nothing is copied.
GBytes* bytes_of(const HostConfig::AssetBytes& shared) {
  auto* holder = new HostConfig::AssetBytes(shared);
  return g_bytes_new_with_free_func((*holder)->data(), (*holder)->size(),
                                    [](gpointer p) { delete static_cast<HostConfig::AssetBytes*>(p); }, holder);
}

// The web engine's UI process crashes when it reads a request body holding a Blob, and the page's
// guard cannot reach into workers: a page may start workers only from the app's own scripts (the
// text-recognition tile encoder), never from a blob: or data: address it made up. No page of the
// app shows a frame or a plug-in: none may load, so no frame holds a document the app did not make.
constexpr const char* kPagePolicy = "frame-src 'none'; child-src 'none'; object-src 'none'; worker-src 'self'";

void finish_request(WebKitURISchemeRequest* request, int status, const char* reason, GBytes* bytes,
                    const std::string& content_type, bool allow_dev_origin, const std::string& dev_origin,
                    bool page_asset = false) {
  const gsize size = g_bytes_get_size(bytes);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), reason);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  if (page_asset) soup_message_headers_append(headers, "Content-Security-Policy", kPagePolicy);
  if (allow_dev_origin && !dev_origin.empty())
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", dev_origin.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void GtkShell::Impl::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  static_cast<Impl*>(data)->handle_scheme(request);
}

void GtkShell::Impl::handle_scheme(WebKitURISchemeRequest* request) {
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const char* raw_path = webkit_uri_scheme_request_get_path(request);
  const std::string path = raw_path ? raw_path : "/";
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const std::string label = view ? label_of(view) : std::string();
  if (uri.rfind(std::string(kOrigin) + "/", 0) != 0 || label.empty()) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "Request refused");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  if (path.rfind(kInvokePathPrefix, 0) == 0) {
    handle_invoke(request, path.substr(sizeof(kInvokePathPrefix) - 1), label);
    return;
  }
  auto served = config.serve_asset ? config.serve_asset(path) : std::nullopt;
  if (!served) {
    GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Asset could not be loaded");
    webkit_uri_scheme_request_finish_error(request, err);
    g_error_free(err);
    return;
  }
  finish_request(request, 200, "OK", bytes_of(served->bytes), served->content_type, false, {}, true);
}

void GtkShell::Impl::refuse(WebKitURISchemeRequest* request, const InvokeRefusal& refusal) {
  finish_request(request, refusal.status, refusal.reason.c_str(), bytes_of(refusal.text), "text/plain; charset=utf-8",
                 true, dev_origin());
}

std::optional<std::size_t> GtkShell::Impl::stream_size(GInputStream* stream) {
  if (!G_IS_SEEKABLE(stream) || !g_seekable_can_seek(G_SEEKABLE(stream))) return std::nullopt;
  GSeekable* seekable = G_SEEKABLE(stream);
  const goffset start = g_seekable_tell(seekable);
  if (!g_seekable_seek(seekable, 0, G_SEEK_END, nullptr, nullptr)) return std::nullopt;
  const goffset end = g_seekable_tell(seekable);
  if (!g_seekable_seek(seekable, start, G_SEEK_SET, nullptr, nullptr) || end < start) return std::nullopt;
  return static_cast<std::size_t>(end - start);
}

void GtkShell::Impl::handle_invoke(WebKitURISchemeRequest* request, const std::string& encoded_name,
                                   const std::string& label) {
  std::map<std::string, std::string, CaseInsensitiveLess> headers;
  if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        h,
        [](const char* name, const char* value, gpointer data) {
          (*static_cast<decltype(headers)*>(data))[name] = value;
        },
        &headers);
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (auto refusal = check_invoke_request(method ? method : "", headers)) {
    refuse(request, *refusal);
    return;
  }
  // The cap is known before a byte is read, and the read stops as soon as the body passes it,
  // whatever length the request claims.
  const std::size_t cap = body_cap(percent_decode(encoded_name), headers);
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) {
    dispatch_invoke(request, parse_invoke(encoded_name, std::move(headers), {}, label));
    return;
  }
  // A short body is read and parsed here at once. A longer one (an export's pixels take seconds
  // to copy on a busy machine) is read and parsed on a thread of its own, so every window keeps
  // drawing and other calls keep answering meanwhile; the command goes on from the UI thread.
  // The first bytes are read here all the same, since only reading tells how long a body is.
  std::vector<std::uint8_t> head(kParseOnUiThreadBytes + 1);
  std::size_t got = 0;
  bool ended = false;
  while (got < head.size()) {
    const gssize n = g_input_stream_read(stream, head.data() + got, head.size() - got, nullptr, nullptr);
    if (n <= 0) {
      ended = true;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  head.resize(got);
  if (ended) {
    g_object_unref(stream);
    static_assert(kParseOnUiThreadBytes < kMaxEventBodyBytes, "a short body is under every cap");
    answer_settled(request, settle_body(encoded_name, std::move(headers), std::move(head), label, cap));
    return;
  }
  auto hint = stream_size(stream);
  if (!hint) hint = announced_length(headers);
  if (hint && *hint < head.size()) hint.reset();
  // A part is never longer than a part, whatever the body as a whole may be.
  const std::size_t read_cap = part_of(headers) ? std::min(cap, kMaxPartBytes) : cap;
  if (read_cap != cap && hint && *hint > read_cap) hint.reset();
  g_object_ref(request);
  std::thread([this, request, stream, head = std::move(head), hint, cap, read_cap, name = encoded_name,
               headers = std::move(headers), label]() mutable {
    auto settled = std::make_shared<SettledBody>(InvokeRefusal{});
    try {
      // What was read on the UI thread comes first, then the rest of the stream.
      std::size_t served = 0;
      auto read = read_body(
          [&](std::uint8_t* into, std::size_t n) -> std::ptrdiff_t {
            if (served < head.size()) {
              const std::size_t take = std::min(n, head.size() - served);
              std::memcpy(into, head.data() + served, take);
              served += take;
              return static_cast<std::ptrdiff_t>(take);
            }
            return g_input_stream_read(stream, into, n, nullptr, nullptr);
          },
          hint, read_cap);
      std::vector<std::uint8_t>().swap(head);
      if (auto* refusal = std::get_if<InvokeRefusal>(&read)) {
        *settled = std::move(*refusal);
      } else {
        *settled =
            settle_body(name, std::move(headers), std::move(std::get<std::vector<std::uint8_t>>(read)), label, cap);
      }
    } catch (const std::exception& e) {
      *settled =
          InvokeRefusal{500, "Internal Server Error", std::string("The request body could not be read: ") + e.what()};
    }
    // The engine's stream and request are let go where they came from.
    owner->post_to_ui([this, request, stream, settled] {
      g_object_unref(stream);
      answer_settled(request, std::move(*settled));
      g_object_unref(request);
    });
  }).detach();
}

GtkShell::Impl::SettledBody GtkShell::Impl::settle_body(const std::string& encoded_name,
                                                        std::map<std::string, std::string, CaseInsensitiveLess> headers,
                                                        std::vector<std::uint8_t> body, const std::string& label,
                                                        std::size_t cap) {
  if (auto part = part_of(headers)) {
    auto added = parted_bodies.add(label + '\n' + part->upload, part->index, part->last, std::move(body), cap);
    if (std::holds_alternative<PartedBodies::MoreToCome>(added)) return std::nullopt;
    if (auto* refusal = std::get_if<InvokeRefusal>(&added)) return std::move(*refusal);
    body = std::move(std::get<std::vector<std::uint8_t>>(added));
  }
  return parse_invoke(encoded_name, std::move(headers), std::move(body), label);
}

void GtkShell::Impl::answer_settled(WebKitURISchemeRequest* request, SettledBody settled) {
  if (!settled) {
    finish_request(request, 200, "OK", bytes_of(std::string("null")), "application/json", true, dev_origin());
    return;
  }
  dispatch_invoke(request, std::move(*settled));
}

void GtkShell::Impl::dispatch_invoke(WebKitURISchemeRequest* request,
                                     std::variant<CommandRequest, InvokeRefusal> parsed) {
  if (auto* refusal = std::get_if<InvokeRefusal>(&parsed)) {
    refuse(request, *refusal);
    return;
  }
  CommandRequest cmd = std::move(std::get<CommandRequest>(parsed));

  const bool plugin = cmd.name.rfind("plugin:", 0) == 0;
  g_object_ref(request);
  auto respond = [this, request](CommandReply reply) {
    owner->post_to_ui([this, request, reply = std::move(reply)]() mutable {
      finish_request(request, reply.ok ? 200 : 400, reply.ok ? "OK" : "Command Failed", bytes_of(std::move(reply.body)),
                     reply.ok ? "application/json" : "text/plain; charset=utf-8", true, dev_origin());
      g_object_unref(request);
    });
  };
  if (plugin) {
    // Event commands are plug-in commands like any other: only the granted windows may send.
    if (gate) {
      if (auto refusal = gate(cmd)) {
        respond({false, *refusal});
        return;
      }
    }
    if (handle_event_plugin(cmd, respond)) return;
  }
  const std::string name = cmd.name;
  CommandSink& sink = plugin ? plugin_commands : app_commands;
  if (!sink || !sink(std::move(cmd), respond)) respond({false, "Command " + name + " not found"});
}

std::string GtkShell::Impl::dev_origin() const {
  return options.dev_url.empty() ? std::string() : origin_of(options.dev_url);
}

bool GtkShell::Impl::handle_event_plugin(const CommandRequest& cmd, const Responder& respond) {
  if (cmd.name != "plugin:event|emit" && cmd.name != "plugin:event|emit_to") return false;
  if (cmd.is_raw || !cmd.json.is_object() || !cmd.json.contains("event") || !cmd.json["event"].is_string()) {
    respond({false, "invalid args `event` for command `" + cmd.name.substr(7) + "`: missing event name"});
    return true;
  }
  const std::string event = cmd.json["event"];
  const nlohmann::json payload = cmd.json.value("payload", nlohmann::json());
  if (cmd.name == "plugin:event|emit") {
    owner->emit(event, payload);
    notify_listeners(event, payload);
  } else {
    if (!cmd.json.contains("target") || !cmd.json["target"].is_string()) {
      respond({false, "invalid args `target` for command `event|emit_to`: missing target"});
      return true;
    }
    owner->emit_to(cmd.json["target"], event, payload);
    notify_listeners(event, payload);
  }
  respond({true, "null"});
  return true;
}

}  // namespace vantorel::platform
