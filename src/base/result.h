// Errors as values: a Result holds either a value or an error text.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace base {

struct Error {
  std::string text;
};

inline Error err(std::string text) { return Error{std::move(text)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error e) : v_(std::in_place_index<1>, std::move(e)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const std::string& error() const { return std::get<1>(v_).text; }

  template <class U>
  T value_or(U&& fallback) const& {
    return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
  }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error e) : error_(std::move(e.text)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

using Status = Result<void>;

}  // namespace base

// Forwarding a failure to the caller.
//   QB_TRY(r, make());      declares r = make() and returns r's error from the enclosing function
//                           when it failed; r is then the successful Result.
//   QB_TRY_OK(check());     returns the error of a failed Status or Result, and discards a value.
#define QB_TRY(name, ...)   \
  auto name = (__VA_ARGS__); \
  if (!name) return ::base::err(name.error())

#define QB_TRY_OK(...)                                  \
  do {                                                  \
    if (auto qb_try_result_ = (__VA_ARGS__); !qb_try_result_) \
      return ::base::err(qb_try_result_.error());       \
  } while (false)
