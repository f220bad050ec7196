// What the three object scenes do alike: build the object with its normals and
// face attributes, turn pieces of it between frames, rock it, and draw it at
// the shared pose.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "effects/atlas.h"
#include "meshes/objects.h"
#include "render3d/geometry.h"
#include "scenes/object_scene_rules.h"

namespace scenes {

/// One run of consecutive faces given the same attributes.
struct AttrRun {
    std::int16_t count;           ///< faces in the run
    std::uint16_t textureOrigin;  ///< the window's top-left: effects::quadrantBase0, 1 or 2
    std::uint8_t mapMode;         ///< render3d::environmentMap or render3d::planarMap
    std::uint8_t depthBias;       ///< added, times 256, to each face's depth key
};

/// True when runs follow the builder's face layout run for run: as many runs, each
/// as long as the builder's. Checked at compile time by each scene.
template <std::size_t n, std::size_t m>
constexpr bool followsFaceLayout(const std::array<AttrRun, n>& runs,
                                 const std::array<meshes::Run, m>& layout) {
    if (n != m) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (runs[i].count != layout[i].count) return false;
    }
    return true;
}

/// Builds an object scene's object from empty geometry buffers: meshVertexCount and
/// meshFaceCount set to 0, build() run, normals of normalLength (object units) computed,
/// then faceAttrTotal set to 0 and attrRuns assigned in order from face 1.
void buildObject(void (*build)(), std::uint16_t normalLength, std::span<const AttrRun> attrRuns);

/// vertexMapCoords (x = u, y = v) of every built vertex from mapCoordOf(its position);
/// z is never read and is left as it is.
void setMapCoords(MapCoord (*mapCoordOf)(const render3d::Vec3&));

/// Copies vertices `piece` of modelVertices into rest (piece.count vertices).
void savePiece(const meshes::Run& piece, render3d::Vec3* rest);

/// Vertices `piece` of modelVertices become rest (piece.count vertices) turned by
/// angleZ (1/1024 turn) about the z axis. transformedVertices serves as scratch:
/// it is free between mesh draws.
void turnPiece(const render3d::Vec3* rest, const meshes::Run& piece, std::int16_t angleZ);

/// The rocking about z of the greetings and final objects: a phase and an amplitude
/// that grows to its limit, both stepped by the refreshes that passed.
struct Rocking {
    std::int16_t limit;                                    ///< amplitude limit
    std::int16_t (*angleOf)(std::uint16_t, std::int16_t);  ///< (phase, amplitude) to angle
    std::uint16_t phase = 0;                               ///< 0..1023
    std::int16_t amplitude = 0;                            ///< 0..limit
    /// Advances phase and amplitude by delta refreshes; returns the rocking angle (1/1024 turn).
    std::int16_t step(std::uint16_t delta);
};

/// Each object scene's object as its scene sets it up, in the geometry buffers: built,
/// with its normals, map coordinates and face attributes (the mesh previews draw these).
void setUpGreetingsObject();
void setUpTwinObjects();
void setUpFinalObject();

/// drawMappedMesh of the whole object in the geometry buffers at the shared pose,
/// projected with shift, into *video::workBufferA.
void drawObject(unsigned shift);

}  // namespace scenes
