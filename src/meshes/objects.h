// The four object builders and the vertex and face layout that the scenes
// rely on (which numbers belong to which piece).
#pragma once

#include <array>
#include <cstdint>

namespace meshes {

/// A run of consecutive 1-based vertex or face numbers.
struct Run {
    std::uint16_t first;
    std::uint16_t count;
    /// The run's last number.
    constexpr std::uint16_t last() const { return static_cast<std::uint16_t>(first + count - 1); }
};

// ---- greetings object (fixed layout) ----

inline constexpr std::uint16_t greetingsVertexTotal = 1353;  ///< vertices 1..1353 once built
inline constexpr std::uint16_t greetingsFaceTotal = 2570;    ///< faces 1..2570 once built
inline constexpr Run greetCoil1Vertices{112, 192};           ///< turned each frame by the scene
inline constexpr Run greetCoil2Vertices{304, 192};           ///< never moved
inline constexpr Run greetCoil3Vertices{538, 192};           ///< turned the other way each frame

/// The greetings object's face runs in build order: hub, coil 1, coil 2, cap,
/// coil 3, first plate, second plate, four pegs, rim.
inline constexpr std::array<Run, 12> greetingsFaceRuns{{{1, 210},
                                                        {211, 380},
                                                        {591, 380},
                                                        {971, 80},
                                                        {1051, 380},
                                                        {1431, 190},
                                                        {1621, 190},
                                                        {1811, 160},
                                                        {1971, 160},
                                                        {2131, 160},
                                                        {2291, 160},
                                                        {2451, 120}}};

/// Sets render3d::meshVertexCount to 1353 and meshFaceCount to 2570 (whatever
/// they held) and writes vertices 1..1353 of modelVertices and faces 1..2570
/// of meshFaces from the greetings tables.
void buildGreetingsObject();

// ---- final object (fixed layout) ----

inline constexpr std::uint16_t finalVertexTotal = 2050;  ///< vertices 1..2050 once built
inline constexpr std::uint16_t finalFaceTotal = 3724;    ///< faces 1..3724 once built
inline constexpr Run finalCrossVertices{485, 180};       ///< spun and slid each frame by the scene
inline constexpr Run finalFirstPanelVertices{92, 25};    ///< the five other panels follow, 25 apart

/// The final object's face runs in build order: bottom end hub, six panels,
/// top end hub, four braces, cross, axle, four posts, eight bars.
inline constexpr std::array<Run, 26> finalFaceRuns{
    {{1, 170},    {171, 32},   {203, 32},   {235, 32},   {267, 32},   {299, 32},   {331, 32},
     {363, 170},  {533, 72},   {605, 72},   {677, 72},   {749, 72},   {821, 360},  {1181, 400},
     {1581, 280}, {1861, 280}, {2141, 280}, {2421, 280}, {2701, 128}, {2829, 128}, {2957, 128},
     {3085, 128}, {3213, 128}, {3341, 128}, {3469, 128}, {3597, 128}}};

/// Sets render3d::meshVertexCount to 2050 and meshFaceCount to 3724 (whatever
/// they held) and writes vertices 1..2050 and faces 1..3724 from the final tables.
void buildFinalObject();

// ---- twin objects (appending) ----

inline constexpr std::uint16_t knotVertexCount = 153;    ///< vertices the knot appends
inline constexpr std::uint16_t knotFaceCount = 306;      ///< faces the knot appends
inline constexpr std::uint16_t sphereVertexCount = 164;  ///< vertices the sphere appends
inline constexpr std::uint16_t sphereFaceCount = 324;    ///< faces the sphere appends

/// Appends the knot (scale 5) after render3d::meshVertexCount / meshFaceCount,
/// its face numbers raised by the vertex count on entry; then adds 153 and 306.
void buildTwinKnot();

/// Appends the sphere (factor 14.48) the same way; then adds 164 and 324.
void buildTwinSphere();

}  // namespace meshes
