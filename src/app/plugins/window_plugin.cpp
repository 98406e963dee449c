/*
 * Registers the window commands a page can call. One shared wrapper picks the target window's
 * label and turns a missing window into a command error; the handlers passed to it unpack their
 * arguments and call ctx.app.windows. Handlers that only act answer with a JSON null, while
 * queries answer with a bare value or a small object. No state is kept here between calls.
 */
#include "src/app/plugins/window_plugin.h"

namespace vantorel {

namespace {

// Shared by set_size and set_min_size, so both accept the same shape: {"width": 800, "height":
// 600} becomes LogicalSize{800, 600}.
platform::LogicalSize read_size(const nlohmann::json& v) {
  return {read_field<double>(v, "width"), read_field<double>(v, "height")};
}

}  // namespace

void register_window_plugin(CommandRegistry& plugins) {
  // Every operation works on the calling window unless the page names another by `label`.
  auto op = [&plugins](const char* name, std::function<nlohmann::ordered_json(CommandContext&, const std::string&)> f) {
    // The name is joined to the prefix, so "show" is registered as "plugin:window|show". The
    // stored lambda owns `f` and does not capture `plugins`, so it holds no reference to this
    // function's locals once registration is over.
    plugins.add({std::string("plugin:window|") + name, CommandMode::Sync, [f = std::move(f)](CommandContext& ctx) {
                   std::string label = ctx.request.window_label;
                   // A raw payload is not searched for a label, so such a call acts on the calling
                   // window.
                   if (!ctx.args.raw_payload()) {
                     if (auto target = ctx.args.optional<std::string>("label")) label = *target;
                   }
                   // Only WindowNotFound is translated. Anything else thrown, such as by reading
                   // an argument inside `f`, leaves the wrapper unchanged.
                   try {
                     return f(ctx, label);
                   } catch (const platform::WindowNotFound&) {
                     throw CommandError("window not found");
                   }
                 }});
  };
  // The comma operator makes the window call first and then yields a null JSON value, which gives
  // the lambda the return type that `op` expects.
  op("show",
     [](CommandContext& ctx, const std::string& l) { return ctx.app.windows.show(l), nlohmann::ordered_json(); });
  op("hide",
     [](CommandContext& ctx, const std::string& l) { return ctx.app.windows.hide(l), nlohmann::ordered_json(); });
  op("close",
     [](CommandContext& ctx, const std::string& l) { return ctx.app.windows.close(l), nlohmann::ordered_json(); });
  op("set_focus",
     [](CommandContext& ctx, const std::string& l) { return ctx.app.windows.set_focus(l), nlohmann::ordered_json(); });
  op("center",
     [](CommandContext& ctx, const std::string& l) { return ctx.app.windows.center(l), nlohmann::ordered_json(); });
  op("maximize",
     [](CommandContext& ctx, const std::string& l) { return ctx.app.windows.maximize(l), nlohmann::ordered_json(); });
  op("unmaximize",
     [](CommandContext& ctx, const std::string& l) { return ctx.app.windows.unmaximize(l), nlohmann::ordered_json(); });
  op("minimize",
     [](CommandContext& ctx, const std::string& l) { return ctx.app.windows.minimize(l), nlohmann::ordered_json(); });
  op("toggle_maximize", [](CommandContext& ctx, const std::string& l) {
    auto& w = ctx.app.windows;
    // The state is read at the time of the call, so the page need not track it or ask is_maximized
    // first.
    w.is_maximized(l) ? w.unmaximize(l) : w.maximize(l);
    return nlohmann::ordered_json();
  });
  op("is_maximized",
     [](CommandContext& ctx, const std::string& l) { return nlohmann::ordered_json(ctx.app.windows.is_maximized(l)); });
  op("is_visible",
     [](CommandContext& ctx, const std::string& l) { return nlohmann::ordered_json(ctx.app.windows.is_visible(l)); });
  op("scale_factor",
     [](CommandContext& ctx, const std::string& l) { return nlohmann::ordered_json(ctx.app.windows.scale_factor(l)); });
  op("inner_size", [](CommandContext& ctx, const std::string& l) {
    const auto s = ctx.app.windows.inner_size(l);
    // Each inner pair starts with a string, so the JSON library builds an object, not an array;
    // ordered_json keeps width before height.
    return nlohmann::ordered_json{{"width", s.width}, {"height", s.height}};
  });
  op("outer_position", [](CommandContext& ctx, const std::string& l) {
    const auto p = ctx.app.windows.outer_position(l);
    return nlohmann::ordered_json{{"x", p.x}, {"y", p.y}};
  });
  op("set_size", [](CommandContext& ctx, const std::string& l) {
    // The size is read before set_size is entered, so if reading it throws, the window is left as
    // it was.
    ctx.app.windows.set_size(l, ctx.args.required_with("size", read_size));
    return nlohmann::ordered_json();
  });
  op("set_min_size", [](CommandContext& ctx, const std::string& l) {
    // Unlike in set_size, the size may be left out here.
    ctx.app.windows.set_min_size(l, ctx.args.optional_with("size", read_size));
    return nlohmann::ordered_json();
  });
  op("set_position", [](CommandContext& ctx, const std::string& l) {
    // Coordinates are passed on without a range check, so {"x": -40, "y": 10} becomes
    // LogicalPosition{-40, 10}.
    const auto p = ctx.args.required_with("position", [](const nlohmann::json& v) {
      return platform::LogicalPosition{read_field<double>(v, "x"), read_field<double>(v, "y")};
    });
    ctx.app.windows.set_position(l, p);
    return nlohmann::ordered_json();
  });
  op("set_always_on_top", [](CommandContext& ctx, const std::string& l) {
    // The page sends the state it wants, not a toggle, so repeating a call asks for the same state
    // again.
    ctx.app.windows.set_always_on_top(l, ctx.args.required<bool>("value"));
    return nlohmann::ordered_json();
  });
  op("set_decorations", [](CommandContext& ctx, const std::string& l) {
    ctx.app.windows.set_decorations(l, ctx.args.required<bool>("value"));
    return nlohmann::ordered_json();
  });
  op("set_resizable", [](CommandContext& ctx, const std::string& l) {
    ctx.app.windows.set_resizable(l, ctx.args.required<bool>("value"));
    return nlohmann::ordered_json();
  });
  op("start_dragging", [](CommandContext& ctx, const std::string& l) {
    return ctx.app.windows.start_dragging(l), nlohmann::ordered_json();
  });
}

}  // namespace vantorel
