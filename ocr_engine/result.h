// Result of an engine operation: the value, or the OcrEngineError that stopped it.
#pragma once

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

#include "ocr_engine/errors.h"

namespace vantorel::ocr {

// Both constructors are implicit, so a function can return a bare value or a bare error. Test ok()
// before calling value(), error() or the operators, because they assert it; with asserts compiled
// out, std::get throws std::bad_variant_access on the wrong alternative.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(OcrEngineError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  // Chosen for std::move(r).value(): the value can be moved out. The Result then holds a
  // moved-from value and still reports ok().
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  OcrEngineError& error() & {
    assert(!ok());
    return std::get<1>(state_);
  }
  const OcrEngineError& error() const& {
    assert(!ok());
    return std::get<1>(state_);
  }
  OcrEngineError&& error() && {
    assert(!ok());
    return std::get<1>(std::move(state_));
  }

 private:
  std::variant<T, OcrEngineError> state_;
};

// An operation that yields nothing but may fail.
class [[nodiscard]] Status {
 public:
  // A default-constructed Status means success, which is why functions can end with return {}.
  Status() = default;
  Status(OcrEngineError error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  OcrEngineError& error() & {
    assert(!ok());
    // The optional is dereferenced without a check of its own, so ok() must be false here.
    return *error_;
  }
  const OcrEngineError& error() const& {
    assert(!ok());
    return *error_;
  }
  OcrEngineError&& error() && {
    assert(!ok());
    return std::move(*error_);
  }

 private:
  std::optional<OcrEngineError> error_;
};

}  // namespace vantorel::ocr
