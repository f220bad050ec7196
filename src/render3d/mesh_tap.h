// The seam through which an inspector sees each mesh draw once it is done: the
// buffers it wrote (transformedVertices, rotatedNormals, sortList, the target
// block) still hold that draw. With no tap set (the default) a draw costs one
// pointer test more, nothing per face or per pixel.
#pragma once

#include <cstdint>

#include "render3d/geometry.h"
#include "video/formats.h"

namespace render3d {

/// One finished mesh draw, as its renderer was called.
struct MeshDraw {
    bool shaded;                 ///< drawShadedMesh (depth shades) rather than drawMappedMesh
    const Face* faces;           ///< the face array drawn from
    std::uint16_t vertexCount;   ///< vertices transformed into transformedVertices
    std::uint16_t faceCount;     ///< faces tested
    std::int16_t visible;        ///< sortList[0..visible-1]: the faces drawn, back to front
    unsigned shift;              ///< projection shift
    Pose pose;                   ///< as passed (the shaded draw widens its offsets unsigned)
    const video::Block* target;  ///< the block the faces were filled into
};

/// Told of every mesh draw; it may read the geometry buffers but must change none.
class MeshTap {
  public:
    virtual ~MeshTap() = default;
    virtual void meshDrawn(const MeshDraw& draw) = 0;
};

/// The tap in use, or nullptr (nothing is told).
extern MeshTap* meshTap;

}  // namespace render3d
