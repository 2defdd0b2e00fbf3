// The error every media operation raises: its message names the cause (the
// file, the step and FFmpeg's own error text).
#pragma once

#include <stdexcept>
#include <string>

class EMediaError : public std::runtime_error {
 public:
  explicit EMediaError(const std::string& message) : std::runtime_error(message) {}
};
