// Window and web-view label patterns: "*" stands for any run of characters (none included),
// every other character for itself; matched case-sensitively against the whole label.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace context {

class LabelPattern {
 public:
  // Fails for an empty pattern, which no label could be meant by.
  static base::Result<LabelPattern> compile(std::string_view pattern);

  bool matches(std::string_view label) const;
  const std::string& text() const { return text_; }

 private:
  LabelPattern() = default;

  std::string text_;
  std::vector<std::string> literals_;  // the runs between stars
  bool leading_star_ = false;
  bool trailing_star_ = false;
};

}  // namespace context
