// The compact mesh formats (byte-triplet vertex and face tables), the rule
// that turns a table byte into object units, and the axis maps of copies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "data/meshes.h"

namespace meshes {

/// A vertex table: entries() triplets x, y, z of signed 8-bit two's-complement
/// values (the byte 0xFF is -1), entry k (1-based) at bytes 3(k-1) .. 3(k-1)+2.
struct MeshVertexTable {
    std::span<const std::uint8_t> bytes;

    /// Number of entries (bytes / 3).
    constexpr std::uint16_t entries() const {
        return static_cast<std::uint16_t>(bytes.size() / data::meshEntryBytes);
    }
    /// Coordinate `axis` (0 x, 1 y, 2 z) of 1-based entry k, as the signed byte it stores.
    constexpr std::int8_t value(std::uint16_t k, std::size_t axis) const {
        return static_cast<std::int8_t>(bytes[(k - 1u) * data::meshEntryBytes + axis]);
    }
};

/// A face table: entries() triplets of unsigned 8-bit vertex numbers, 1-based
/// and relative to the piece's own vertex table.
struct MeshFaceTable {
    std::span<const std::uint8_t> bytes;

    /// Number of entries (bytes / 3).
    constexpr std::uint16_t entries() const {
        return static_cast<std::uint16_t>(bytes.size() / data::meshEntryBytes);
    }
    /// Corner c (0..2) of 1-based entry k, read unsigned (0xFF is 255).
    constexpr std::uint8_t corner(std::uint16_t k, std::size_t c) const {
        return bytes[(k - 1u) * data::meshEntryBytes + c];
    }
};

/// The bytes of a vertex table of data/meshes.h, viewed as one.
template <std::size_t byteCount>
constexpr MeshVertexTable vertexTable(const std::array<std::uint8_t, byteCount>& bytes) {
    return {bytes};
}

/// The bytes of a face table of data/meshes.h, viewed as one.
template <std::size_t byteCount>
constexpr MeshFaceTable faceTable(const std::array<std::uint8_t, byteCount>& bytes) {
    return {bytes};
}

/// How a table byte b becomes a coordinate: (b * numerator) / denominator,
/// truncated toward zero. An integer scale s is {s, 1}.
struct VertexScale {
    std::int16_t numerator;
    std::int16_t denominator;
};

/// An integer scale (4, 5, 23, 30 are in use).
constexpr VertexScale scaleBy(std::int16_t s) {
    return {s, 1};
}

/// The one real factor in use, 14.48: b * 14.48 truncated equals (b * 362) / 25
/// truncated for every byte value, so it is done exactly in integers.
inline constexpr VertexScale realFactor1448{362, 25};

/// A table byte in object units. The product is at most 127 * 362 in magnitude,
/// so it is formed in 32 bits; for the integer scales it equals the 16-bit
/// product widened with its sign.
constexpr std::int32_t scaleByte(std::int8_t b, VertexScale s) {
    return (static_cast<std::int32_t>(b) * s.numerator) / s.denominator;
}

/// Axis codes for AxisMap: +X means old x, -Y means old y negated, and so on.
inline constexpr std::int8_t X = 1;
inline constexpr std::int8_t Y = 2;
inline constexpr std::int8_t Z = 3;

/// A signed permutation of the axes, written as it reads:
/// AxisMap{-Y, X, Z} is (-y, x, z), new x = -(old y), new y = old x, new z = old z.
struct AxisMap {
    std::array<std::int8_t, 3> from;
};

}  // namespace meshes
