#pragma once
// The module's one exception type: carries a result code and no message.
#include <cstdint>
#include <exception>

namespace ImporterVexel {

class IVException : public std::exception {
 public:
  explicit IVException(std::int32_t code) noexcept : code(code) {}
  std::int32_t Code() const noexcept { return code; }
  const char* what() const noexcept override { return "ImporterVexel::IVException"; }

 private:
  std::int32_t code;
};

}  // namespace ImporterVexel
