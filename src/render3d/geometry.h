// The renderer's records, its fixed-capacity geometry buffers, the running
// counters the mesh builders fill, and the sine and cosine tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace render3d {

/// A point, a vector, or a pair of texture coordinates (x = u, y = v); object units.
struct Vec3 {
    std::int32_t x, y, z;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

/// A triangle as three 1-based vertex numbers; corners clockwise on screen face the viewer.
struct Face {
    std::uint16_t corner1, corner2, corner3;
    friend bool operator==(const Face&, const Face&) = default;
};

/// How a face is textured and sorted.
struct FaceAttr {
    std::uint16_t textureOrigin;  ///< atlas index (row*256 + column), 128x128 window's top-left
    std::uint8_t mapMode;         ///< planarMap: u, v from vertexMapCoords; else rotatedNormals
    std::uint8_t depthBias;       ///< added, times 256, to the face's depth key
};

/// FaceAttr::mapMode values. Environment mapping takes u, v from the rotated
/// normals, so the texture stays with the viewer as the object turns; planar
/// mapping takes them from vertexMapCoords, so it stays on the object.
inline constexpr std::uint8_t environmentMap = 0;
inline constexpr std::uint8_t planarMap = 1;

/// Where an object is drawn: turned by the three angles (1/1024 turn, masked on use),
/// then moved by the offsets (object units; dz is the distance from the viewer).
struct Pose {
    std::int16_t angleX = 0, angleY = 0, angleZ = 0;
    std::int32_t dx = 0, dy = 0, dz = 0;
};

/// One visible face of a frame: its 1-based number and its key (larger drawn first).
struct SortEntry {
    std::uint16_t face;
    std::int32_t depthKey;
};

inline constexpr std::size_t maxVertices = 2100;  ///< vertex numbers 1..2100
inline constexpr std::size_t maxFaces = 3800;     ///< face numbers 1..3800
inline constexpr int angleSteps = 1024;           ///< angle units per full turn
inline constexpr int angleMask = angleSteps - 1;  ///< every table lookup masks with this
inline constexpr int trigScale = 256;             ///< table values are sin/cos times this

/// angle advanced by steps, modulo a turn: 0..1023.
constexpr std::uint16_t advanceAngle(std::uint16_t angle, int steps) {
    return static_cast<std::uint16_t>((angle + steps) & angleMask);
}

using TrigTable = std::array<std::int16_t, angleSteps>;

/// Entry i: sin (cos) of 2*pi*i/1024 times 256, truncated toward zero (-256..256).
/// Filled by initGeometry.
extern TrigTable SineTable;
extern TrigTable CosineTable;

/// Sine of an angle in 1/1024 turn (any integer, masked with 1023), times 256.
inline std::int32_t sineOf(std::int32_t angle) {
    return SineTable[angle & angleMask];
}
/// Cosine of an angle in 1/1024 turn (any integer, masked with 1023), times 256.
inline std::int32_t cosineOf(std::int32_t angle) {
    return CosineTable[angle & angleMask];
}

using VertexBuffer = std::array<Vec3, maxVertices>;
using FaceBuffer = std::array<Face, maxFaces>;

/// The geometry buffers, held for the whole run (static storage, so no mesh
/// draw ever allocates); element n-1 belongs to vertex (face) number n.
/// initGeometry zero-fills all but sortList.
extern VertexBuffer modelVertices;  ///< the object as built; scenes move parts between frames
extern VertexBuffer modelNormals;   ///< per-vertex normals from computeVertexNormals
extern FaceBuffer meshFaces;        ///< the object's triangles
/// Rotated and translated positions; after projection x, y are screen pixels, z the depth.
extern VertexBuffer transformedVertices;
extern VertexBuffer rotatedNormals;  ///< normals rotated for the frame; x, y are texture coords
extern std::array<SortEntry, maxFaces> sortList;  ///< this frame's visible faces
extern std::array<FaceAttr, maxFaces> faceAttrs;  ///< per-face texture window, map mode, bias
extern VertexBuffer vertexMapCoords;              ///< scene-supplied texture coords (x = u, y = v)

extern std::uint16_t meshVertexCount;  ///< vertices in modelVertices (0..2100)
extern std::uint16_t meshFaceCount;    ///< faces in meshFaces (0..3800)
extern std::int16_t faceAttrTotal;     ///< faces that have received attributes so far
extern std::int32_t depthLimit;        ///< faces whose largest z is below this are not drawn

inline constexpr std::int32_t screenMaxX = 319;     ///< last screen column
inline constexpr std::int32_t screenMaxY = 199;     ///< last screen row
inline constexpr std::int32_t screenCentreX = 160;  ///< projection centre column
inline constexpr std::int32_t screenCentreY = 100;  ///< projection centre row

/// Zero-fills the buffers (all but sortList), then fills the two tables.
/// Called once, between the first and second scene.
void initGeometry();

/// kept for shape: ends the geometry's lifetime at shutdown; the buffers are static, so
/// nothing is freed.
void freeGeometry();

}  // namespace render3d
