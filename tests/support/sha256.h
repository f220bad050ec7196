// SHA-256 (FIPS 180-4), for the expected-output digests: small, dependency-free
// and the same digest `sha256sum` prints for a file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace testing_support {

class Sha256 {
  public:
    Sha256();
    /// Appends bytes to the message.
    void update(std::span<const std::uint8_t> bytes);
    /// Ends the message: 64 lower-case hex digits. The object is spent afterwards.
    std::string hex();

  private:
    void compress(const std::uint8_t* block);
    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingBytes_ = 0;
    std::uint64_t totalBytes_ = 0;
};

/// The SHA-256 of bytes, as 64 hex digits.
std::string sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace testing_support
