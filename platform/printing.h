#pragma once
// Printing a window's page through the web view's own print dialog.
#include <string>

namespace vantorel::platform {

class Printer {
 public:
  virtual ~Printer() = default;
  // Hands the request to the window's page and returns without waiting for the dialog.
  // Throws std::runtime_error with the shell's text when the request cannot be handed over.
  virtual void print_page(const std::string& label) = 0;
};

}  // namespace vantorel::platform
