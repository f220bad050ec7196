// The registry of mutable state. A scene reads what earlier scenes left only
// through these: the displayed frame and palette, the working palettes and
// level, the two work blocks that hold tables or pictures, the pose, the
// renderer's counters and depth limit, the names' random rows. The atlas is
// written once at set-up, the geometry buffers are rebuilt by every scene that
// draws from them, renderTarget is set by every scene before it draws, and the
// clock's refresh is zeroed as a run begins and made afresh by the first wait
// of the replay that follows a seek's restore, so none of those is listed. The
// geometry is taken in too where a scene is replayed in the middle of another,
// which goes on drawing its own object afterwards.
#include "driver/run_state.h"

#include <cstring>
#include <span>

#include "effects/lookup_renderers.h"
#include "render3d/geometry.h"
#include "scenes/object_scene_rules.h"
#include "scenes/pose.h"
#include "video/fade.h"
#include "video/screen.h"

namespace driver {

namespace {

// Fixed pieces first, then the blocks, which exist only between set-up and shutdown, then
// the geometry of the scene being played where the extent takes it in.
std::vector<std::span<std::uint8_t>> pieces(StateExtent extent = StateExtent::run) {
    std::vector<std::span<std::uint8_t>> list;
    const auto add = [&](void* at, std::size_t bytes) {
        list.emplace_back(static_cast<std::uint8_t*>(at), bytes);
    };
    add(&video::videoMemory, sizeof video::videoMemory);
    add(&video::loadedPalette, sizeof video::loadedPalette);
    add(&video::workPalette, sizeof video::workPalette);
    add(&video::auxPalette, sizeof video::auxPalette);
    add(&video::fadeLevel, sizeof video::fadeLevel);
    add(&render3d::depthLimit, sizeof render3d::depthLimit);
    add(&render3d::meshVertexCount, sizeof render3d::meshVertexCount);
    add(&render3d::meshFaceCount, sizeof render3d::meshFaceCount);
    add(&render3d::faceAttrTotal, sizeof render3d::faceAttrTotal);
    add(&scenes::pose, sizeof scenes::pose);
    add(&scenes::randomSeed, sizeof scenes::randomSeed);
    add(&effects::twistTable, sizeof effects::twistTable);
    for (video::Block* block : {video::workBufferA, video::workBufferB}) {
        if (block != nullptr) add(block->data(), block->size());
    }
    if (extent == StateExtent::runAndScene) {
        for (render3d::VertexBuffer* b :
             {&render3d::modelVertices, &render3d::modelNormals, &render3d::transformedVertices,
              &render3d::rotatedNormals, &render3d::vertexMapCoords})
            add(b, sizeof *b);
        add(&render3d::meshFaces, sizeof render3d::meshFaces);
        add(&render3d::sortList, sizeof render3d::sortList);
        add(&render3d::faceAttrs, sizeof render3d::faceAttrs);
    }
    return list;
}

}  // namespace

void saveRunState(StateSnapshot& snapshot, StateExtent extent) {
    snapshot.bytes.clear();
    snapshot.extent = extent;
    for (const auto piece : pieces(extent))
        snapshot.bytes.insert(snapshot.bytes.end(), piece.begin(), piece.end());
}

void restoreRunState(const StateSnapshot& snapshot) {
    std::size_t at = 0;
    for (const auto piece : pieces(snapshot.extent)) {
        if (at + piece.size() > snapshot.bytes.size()) return;
        std::memcpy(piece.data(), snapshot.bytes.data() + at, piece.size());
        at += piece.size();
    }
}

std::size_t runStateBytes() {
    std::size_t total = 0;
    for (const auto piece : pieces()) total += piece.size();
    return total;
}

}  // namespace driver
