/*
 * Test doubles that answer from public fields a test sets and note what they were asked to do in
 * other public fields. A non-empty error text makes the calls that look at it throw
 * std::runtime_error before they change or record anything.
 */
#pragma once
// In-memory stand-ins for the desktop services the general commands use.
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/autostart.h"
#include "platform/desktop.h"
#include "platform/printing.h"
#include "platform/work_area.h"

namespace vantorel::platform {

// The mutex orders show_items and spawn against each other only; tests reach the public fields
// without it, so they should do so while no other thread is calling.
class FakeDesktop : public Desktop {
 public:
  bool file_manager_present = false;
  std::string spawn_error;  // when set, spawn throws with it
  std::vector<std::string> shown_uris;
  std::vector<std::vector<std::string>> spawned;

  bool show_items(const std::string& uri) override {
    std::lock_guard lock(mutex_);
    if (!file_manager_present) return false;
    shown_uris.push_back(uri);
    return true;
  }
  void spawn(const std::vector<std::string>& argv) override {
    std::lock_guard lock(mutex_);
    if (!spawn_error.empty()) throw std::runtime_error(spawn_error);
    spawned.push_back(argv);
  }

 private:
  std::mutex mutex_;
};

class FakeAutostart : public Autostart {
 public:
  bool enabled = false;
  std::string error;
  // The comma runs check() first, so with an error set the flag keeps its old value.
  void enable() override { check(), enabled = true; }
  void disable() override { check(), enabled = false; }
  bool is_enabled() override { return check(), enabled; }

 private:
  void check() {
    if (!error.empty()) throw std::runtime_error(error);
  }
};

class FakeWorkArea : public WorkAreaQuery {
 public:
  std::optional<WorkArea> area;
  bool maximizes = false;
  // The label is ignored: every window gets the same area.
  std::optional<WorkArea> work_area_of(const std::string&) override { return area; }
  bool full_screen_rule = false;
  bool window_manager_maximizes() override { return maximizes; }
  bool monitor_size_means_full_screen() override { return full_screen_rule; }
};

class FakePrinter : public Printer {
 public:
  std::string error;
  std::vector<std::string> printed;
  void print_page(const std::string& label) override {
    if (!error.empty()) throw std::runtime_error(error);
    printed.push_back(label);
  }
};

}  // namespace vantorel::platform
