// The builder steps. Vertex and face numbers are 1-based; number n is
// element n - 1 of its buffer.
#include "meshes/builder_steps.h"

#include "common/int_rules.h"

namespace meshes {

// Each code's size picks an old axis and its sign says whether to negate, so codes must be -3..-1
// or 1..3. The map {-X, Z, Y} turns (1, 2, 3) into (-1, 3, 2).
render3d::Vec3 applyAxisMap(const render3d::Vec3& v, AxisMap map) {
    const std::int32_t old[3] = {v.x, v.y, v.z};
    std::int32_t out[3];
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const std::int8_t code = map.from[axis];
        const std::int32_t value = old[(code < 0 ? -code : code) - 1];
        out[axis] = code < 0 ? common::sub32(0, value) : value;
    }
    return {out[0], out[1], out[2]};
}

void loadVertexBlock(MeshVertexTable table, std::uint16_t first, VertexScale scale) {
    for (std::uint16_t k = 1; k <= table.entries(); ++k) {
        // Both first and k count from 1, hence the 2: first 1 and k 1 reach element 0. A first of
        // 0 would wrap the index.
        render3d::modelVertices[first + k - 2u] = {scaleByte(table.value(k, 0), scale),
                                                   scaleByte(table.value(k, 1), scale),
                                                   scaleByte(table.value(k, 2), scale)};
    }
}

// Copies in rising order, so the target must not begin inside the source block after its first
// vertex, or later reads would meet vertices already mapped.
void copyVertexBlock(std::uint16_t source, std::uint16_t first, std::uint16_t count, AxisMap map) {
    for (std::uint16_t k = 1; k <= count; ++k) {
        render3d::modelVertices[first + k - 2u] =
            applyAxisMap(render3d::modelVertices[source + k - 2u], map);
    }
}

void loadFaceBlock(MeshFaceTable table, std::uint16_t first, std::uint16_t offset) {
    for (std::uint16_t k = 1; k <= table.entries(); ++k) {
        render3d::meshFaces[first + k - 2u] = {common::wrap16(table.corner(k, 0) + offset),
                                               common::wrap16(table.corner(k, 1) + offset),
                                               common::wrap16(table.corner(k, 2) + offset)};
    }
}

// The source faces already hold final vertex numbers, so delta is the distance between the two
// vertex blocks: the final object's top hub uses 242 - 1 = 241, which takes corner 1 to 242.
void copyFaceBlock(std::uint16_t source, std::uint16_t first, std::uint16_t count,
                   std::uint16_t delta) {
    for (std::uint16_t k = 1; k <= count; ++k) {
        const render3d::Face& f = render3d::meshFaces[source + k - 2u];
        render3d::meshFaces[first + k - 2u] = {common::wrap16(f.corner1 + delta),
                                               common::wrap16(f.corner2 + delta),
                                               common::wrap16(f.corner3 + delta)};
    }
}

void buildPiece(MeshVertexTable vertices, MeshFaceTable faces, std::uint16_t vertexFirst,
                std::uint16_t faceFirst, VertexScale scale, std::initializer_list<AxisMap> copies) {
    const std::int32_t vertexCount = vertices.entries(), faceCount = faces.entries();
    loadVertexBlock(vertices, vertexFirst, scale);
    std::int32_t copy = 1;
    for (const AxisMap& map : copies) {
        // Every copy is made from the first block, not from the copy before it, so each map is
        // relative to the piece as loaded.
        copyVertexBlock(vertexFirst, common::wrap16(vertexFirst + copy * vertexCount),
                        vertices.entries(), map);
        ++copy;
    }
    // Table numbers start at 1, so a piece at vertex 333 is raised by 332 and its number 1 becomes
    // 333.
    loadFaceBlock(faces, faceFirst, static_cast<std::uint16_t>(vertexFirst - 1));
    // Faces need only the copy's number, not its map. For a piece of 10 vertices, copy 2 has its
    // corners raised by 20, matching where the loop above put its vertices.
    for (copy = 1; copy <= static_cast<std::int32_t>(copies.size()); ++copy) {
        copyFaceBlock(faceFirst, common::wrap16(faceFirst + copy * faceCount), faces.entries(),
                      common::wrap16(copy * vertexCount));
    }
}

}  // namespace meshes
