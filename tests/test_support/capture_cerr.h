// Everything written to std::cerr while a CaptureCerr lives.
#pragma once

#include <iostream>
#include <sstream>
#include <string>

namespace test_support {

class CaptureCerr {
 public:
  CaptureCerr() : old_(std::cerr.rdbuf(out_.rdbuf())) {}
  ~CaptureCerr() { std::cerr.rdbuf(old_); }
  CaptureCerr(const CaptureCerr&) = delete;
  CaptureCerr& operator=(const CaptureCerr&) = delete;
  std::string text() const { return out_.str(); }

 private:
  std::ostringstream out_;
  std::streambuf* old_;
};

}  // namespace test_support
