// Vertex normals: the sign pattern of the accumulated cross products, the
// truncating scale, and which normals are left alone.
#include "render3d/normals.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace render3d;

// Feeds small hand-written meshes to computeVertexNormals and compares the vectors it leaves,
// exactly, with literal expected values. normalsOf allocates the output, takes both counts from
// the mesh's own vectors and returns the result. Faces name their corners from 1, so {1, 2, 3}
// means vertices[0] to vertices[2]. The last test calls the function directly so that it can pass
// a null face pointer.
struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<Face> faces;
};

// The spare entries follow the counted vertices and are left out of the count passed on, so a
// write just past the end changes a preset value the caller can check instead of landing outside
// the vector.
std::vector<Vec3> normalsOf(const Mesh& mesh, std::uint16_t length, std::size_t spare = 0,
                            Vec3 preset = {0, 0, 0}) {
    std::vector<Vec3> normals(mesh.vertices.size() + spare, preset);
    computeVertexNormals(mesh.vertices.data(), mesh.faces.data(), normals.data(),
                         static_cast<std::uint16_t>(mesh.vertices.size()),
                         static_cast<std::uint16_t>(mesh.faces.size()), length);
    return normals;
}

// With e1 and e2 the edges from a face's first corner, y and z follow e1 x e2 and x is its
// negative: edges (0, 100, 0) and (0, 0, 100) have the cross product (10000, 0, 0) and expect x =
// -64.
TEST(VertexNormals, Cases) {
    struct Case {
        const char* what;
        Mesh mesh;
        std::uint16_t length;
        std::vector<Vec3> normals;
    };
    const Case cases[] = {
        {"face in the xy plane",
         {{{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, {{1, 2, 3}}},
         64,
         {{0, 0, 64}, {0, 0, 64}, {0, 0, 64}}},
        {"face in the yz plane: x is the negated cross product",
         {{{0, 0, 0}, {0, 100, 0}, {0, 0, 100}}, {{1, 2, 3}}},
         64,
         {{-64, 0, 0}, {-64, 0, 0}, {-64, 0, 0}}},
        {"face in the zx plane",
         {{{0, 0, 0}, {0, 0, 100}, {100, 0, 0}}, {{1, 2, 3}}},
         64,
         {{0, 64, 0}, {0, 64, 0}, {0, 64, 0}}},
        {"other length",
         {{{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, {{1, 2, 3}}},
         60,
         {{0, 0, 60}, {0, 0, 60}, {0, 0, 60}}},
        // The sum (30000, 40000, 0) scales to (38.4, 51.2, 0), truncated.
        {"truncated positive",
         {{{0, 0, 0}, {0, 0, 1}, {40000, 30000, 0}}, {{1, 2, 3}}},
         64,
         {{38, 51, 0}, {38, 51, 0}, {38, 51, 0}}},
        {"truncated toward zero when negative",
         {{{0, 0, 0}, {40000, 30000, 0}, {0, 0, 1}}, {{1, 2, 3}}},
         64,
         {{-38, -51, 0}, {-38, -51, 0}, {-38, -51, 0}}},
        // The shared corner sums (0, 0, 10000) and (-10000, 0, 0): 64 / sqrt 2 = 45.25.
        {"shared corner sums its faces",
         {{{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}}, {{1, 2, 3}, {1, 3, 4}}},
         64,
         {{-45, 0, 45}, {0, 0, 64}, {-45, 0, 45}, {-64, 0, 0}}},
        {"unused vertex stays zero",
         {{{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {5, 5, 5}}, {{1, 2, 3}}},
         64,
         {{0, 0, 64}, {0, 0, 64}, {0, 0, 64}, {0, 0, 0}}},
        {"opposite faces cancel to zero",
         {{{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, {{1, 2, 3}, {1, 3, 2}}},
         64,
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        // 50000 * 50000 keeps its low 32 bits, a negative number: the normal flips.
        {"cross product wraps",
         {{{0, 0, 0}, {50000, 0, 0}, {0, 50000, 0}}, {{1, 2, 3}}},
         64,
         {{0, 0, -64}, {0, 0, -64}, {0, 0, -64}}},
    };
    for (const Case& c : cases) EXPECT_EQ(normalsOf(c.mesh, c.length), c.normals) << c.what;
}

TEST(VertexNormals, LeavesNormalsBeyondTheVertexCountAlone) {
    const Mesh mesh{{{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, {{1, 2, 3}}};
    const auto normals = normalsOf(mesh, 64, 2, {7, 7, 7});
    EXPECT_EQ(normals[3], (Vec3{7, 7, 7}));
    EXPECT_EQ(normals[4], (Vec3{7, 7, 7}));
}

TEST(VertexNormals, NoFacesClearsEveryNormal) {
    const Mesh mesh{{{0, 0, 0}, {100, 0, 0}}, {}};
    // Starting from 9 shows that old contents are cleared and not added to, which a start from 0
    // could not tell. With a face count of 0 the null face pointer must not be read.
    std::vector<Vec3> normals(2, Vec3{9, 9, 9});
    computeVertexNormals(mesh.vertices.data(), nullptr, normals.data(), 2, 0, 64);
    EXPECT_EQ(normals, (std::vector<Vec3>{{0, 0, 0}, {0, 0, 0}}));
}

}  // namespace
