// Text as the wide calls take it, and the failures they report as texts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace win32 {

// Window handles as the interface numbers them, and back.
inline HWND to_hwnd(std::uint64_t h) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(h)); }
inline std::uint64_t from_hwnd(HWND h) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h)); }

std::wstring wide(std::string_view utf8);
std::string narrow(std::wstring_view text);
inline std::string path_text(const std::filesystem::path& p) { return narrow(std::wstring_view(p.native())); }

// "<what>: <the system's message> (<code>)".
std::string error_text(std::string_view what, DWORD code);
std::string last_error_text(std::string_view what);
std::string hresult_text(std::string_view what, HRESULT hr);

// Enters a single-threaded apartment once for the calling thread; false when COM refuses.
bool ensure_sta();

// A kernel handle closed when it goes.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  Handle(Handle&& o) noexcept : h_(o.release()) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  ~Handle() { reset(); }
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  HANDLE release() {
    HANDLE h = h_;
    h_ = nullptr;
    return h;
  }
  void reset(HANDLE h = nullptr) {
    if (h_) CloseHandle(h_);
    h_ = h;
  }

 private:
  HANDLE h_ = nullptr;
};

// A COM interface pointer released when it goes.
template <class T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  Com(Com&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  ~Com() {
    if (p_) p_->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T** put() { return &p_; }
  void** put_void() { return reinterpret_cast<void**>(&p_); }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace win32
