// The 32 compact mesh tables that the object builders expand at scene set-up,
// made at build time by tools/meshgen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace data {

inline constexpr std::size_t meshEntryBytes = 3;  ///< one (x, y, z) or (a, b, c) entry

/// A vertex table of n entries: bytes x, y, z per entry, each a signed 8-bit
/// two's-complement value in -127..127 (table units, scaled by the builder).
template <std::size_t n>
using MeshVertexBytes = std::array<std::uint8_t, n * meshEntryBytes>;

/// A face table of n entries: three unsigned 1-based vertex numbers per entry,
/// relative to the vertex table of the same piece (1..its entry count).
template <std::size_t n>
using MeshFaceBytes = std::array<std::uint8_t, n * meshEntryBytes>;

// Greetings object: hub, three coils sharing one face table, cap, plate, peg, rim.
extern const MeshVertexBytes<70> greetRimVerts;  ///< band of 7 decagons, radius ~121.5
extern const MeshFaceBytes<120> greetRimFaces;
extern const MeshVertexBytes<88> greetPegVerts;  ///< tube about the line x = 80.5, y = 0
extern const MeshFaceBytes<160> greetPegFaces;
extern const MeshVertexBytes<101> greetPlateVerts;  ///< dish at z -25, edge down to -36
extern const MeshFaceBytes<190> greetPlateFaces;
extern const MeshVertexBytes<42> greetCapVerts;  ///< closed disc, radius 19, z 22..25
extern const MeshFaceBytes<80> greetCapFaces;
extern const MeshVertexBytes<111> greetHubVerts;  ///< stepped dome, z -24..-12
extern const MeshFaceBytes<210> greetHubFaces;
extern const MeshVertexBytes<192> greetCoilVerts1;  ///< helix tube, radius ~50
extern const MeshFaceBytes<380> greetCoilFaces;     ///< shared by the three coils
extern const MeshVertexBytes<192> greetCoilVerts2;  ///< helix tube, radius ~73
extern const MeshVertexBytes<192> greetCoilVerts3;  ///< helix tube, radius ~98

// Final object: a box of panels with end hubs, braces, a cross, an axle, posts, bars.
extern const MeshVertexBytes<72> finalBarVerts;  ///< rod along x -124..-39 at y 0, z 116
extern const MeshFaceBytes<128> finalBarFaces;
extern const MeshVertexBytes<150> finalPostVerts;  ///< rod along z at x 104.5, y -105
extern const MeshFaceBytes<280> finalPostFaces;
extern const MeshVertexBytes<38> finalBraceVerts;  ///< quarter-circle tube about x = y = -126
extern const MeshFaceBytes<72> finalBraceFaces;
extern const MeshVertexBytes<25> finalPanelVerts;  ///< 5x5 grid in the plane y = -124
extern const MeshFaceBytes<32> finalPanelFaces;
extern const MeshVertexBytes<180> finalCrossVerts;  ///< holed plus-shaped plate, z -13..8
extern const MeshFaceBytes<360> finalCrossFaces;
extern const MeshVertexBytes<210> finalAxleVerts;  ///< rod along z -110..108
extern const MeshFaceBytes<400> finalAxleFaces;
extern const MeshVertexBytes<91> finalEndVerts;  ///< raised disc at z -109, wall to -125
extern const MeshFaceBytes<170> finalEndFaces;

// Twin objects.
extern const MeshVertexBytes<153> twinKnotVerts;  ///< closed tube, 17 rings of 9
extern const MeshFaceBytes<306> twinKnotFaces;
extern const MeshVertexBytes<164> twinSphereVerts;  ///< 127..132 from the origin
extern const MeshFaceBytes<324> twinSphereFaces;    ///< wound with the front side inward

}  // namespace data
