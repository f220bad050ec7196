// The integer rules every fixed-point routine follows, in one place: 32-bit
// products keep their low 32 bits, sums wrap modulo 2^32, signed right shifts
// floor, divisions truncate toward zero. Done in unsigned types so that
// wrap-around is defined behaviour, never signed overflow.
#pragma once

#include <cstdint>

namespace common {

/// a * b keeping the low 32 bits of the product (two's complement).
constexpr std::int32_t mul32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

/// a + b modulo 2^32.
constexpr std::int32_t add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

/// a - b modulo 2^32.
constexpr std::int32_t sub32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

/// a shifted left by n bits (0..31) in 32 bits, dropping what leaves the top.
constexpr std::int32_t shl32(std::int32_t a, unsigned n) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (n & 31u));
}

/// a >> n (0..31) as an arithmetic shift: divides by 2^n rounding toward minus infinity.
constexpr std::int32_t sar32(std::int32_t a, unsigned n) {
    // C++20 defines >> on negative values as arithmetic; spelled out for readers.
    return a >> (n & 31u);
}

/// a / b truncating toward zero; b must not be 0. INT32_MIN / -1 wraps to INT32_MIN.
constexpr std::int32_t div32(std::int32_t a, std::int32_t b) {
    if (b == -1) return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
    return a / b;
}

/// The low 16 bits of v, as an unsigned 16-bit number (wrap modulo 65536).
constexpr std::uint16_t wrap16(std::int32_t v) {
    return static_cast<std::uint16_t>(v);
}

/// The low 16 bits of v, read as a signed 16-bit number.
constexpr std::int16_t wrapS16(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

/// The low 8 bits of v (wrap modulo 256).
constexpr std::uint8_t wrap8(std::int32_t v) {
    return static_cast<std::uint8_t>(v);
}

}  // namespace common
