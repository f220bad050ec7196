// Renderer speed: the textured filler in pixels per second, the mapped mesh at
// the final object's size, the shaded mesh at the twin knot's size, each beside
// a copy of one 64,000-byte screen (the bound set by memory) so the figures read
// as ratios to it and to the 14.27 ms refresh period.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "render3d/fill_textured.h"
#include "render3d/geometry.h"
#include "render3d/mapped_mesh.h"
#include "render3d/normals.h"
#include "render3d/shaded_mesh.h"
#include "support/work_blocks.h"
#include "video/screen.h"

namespace {

using namespace render3d;
using video::Block;

// Work blocks of the benchmark's own (the tests' fixture, which puts video's
// pointers back when it ends): the filler's target is workBufferA, drawn into
// as renderTarget too, over a patterned atlas.
struct BenchBlocks {
    testing_blocks::ScopedWorkBlocks blocks;
    Block* target = video::workBufferA;
    BenchBlocks() {
        blocks.patternAtlas();
        video::renderTarget = target;
    }
    std::int64_t coveredPixels() const {
        return std::count_if(target->begin(), target->begin() + video::screenBytes,
                             [](auto b) { return b != 0; });
    }
};

// A fixed-seed linear congruential sequence: the same triangles on every run.
struct Lcg {
    std::uint32_t state;
    std::int32_t below(std::int32_t n) {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::int32_t>((state >> 8) % static_cast<std::uint32_t>(n));
    }
};

void CopyScreen(benchmark::State& state) {
    BenchBlocks blocks;
    Block source{};
    source.fill(7);
    for (auto _ : state) {
        std::memcpy(blocks.target->data(), source.data(), video::screenBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(video::screenBytes));
}
BENCHMARK(CopyScreen);

// 256 triangles of 8 to 72 pixels a side anywhere on screen, the size of the
// objects' faces; the counter is textured pixels per second.
void FillTexturedTriangle(benchmark::State& state) {
    BenchBlocks blocks;
    Lcg random{12345};
    std::vector<Corners> triangles;
    for (int k = 0; k < 256; ++k) {
        const std::int32_t x = random.below(300), y = random.below(190);
        const std::int32_t size = 8 + random.below(64);
        const std::int32_t u = random.below(128), v = random.below(128);
        triangles.push_back({FillVertex{x, y, u, v, 0},
                             FillVertex{x + size, y + random.below(size / 2), u + 40, v, 0},
                             FillVertex{x + random.below(size), y + size, u, v + 40, 0}});
    }
    const auto area = [](const Corners& c) {
        return planeNumerator(c[0].x, c[1].x, c[2].x, c[0].y, c[1].y, c[2].y);
    };
    std::int64_t pixels = 0;
    for (const Corners& c : triangles) {
        blocks.target->fill(0);
        fillTexturedTriangle(c, area(c), 0);
        pixels += blocks.coveredPixels();
    }
    for (auto _ : state) {
        for (const Corners& c : triangles) fillTexturedTriangle(c, area(c), 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["pixels_per_pass"] = static_cast<double>(pixels);
}
BENCHMARK(FillTexturedTriangle);

// A square grid of (steps + 1)^2 vertices and 2 steps^2 faces, through the
// corners origin, origin + a and origin + b, appended to the mesh buffers;
// each face's cross product points along a x b.
void appendGrid(Vec3 origin, Vec3 a, Vec3 b, int steps) {
    const auto first = meshVertexCount;
    for (int i = 0; i <= steps; ++i) {
        for (int j = 0; j <= steps; ++j) {
            modelVertices[meshVertexCount++] = {origin.x + (a.x * i + b.x * j) / steps,
                                                origin.y + (a.y * i + b.y * j) / steps,
                                                origin.z + (a.z * i + b.z * j) / steps};
        }
    }
    const auto at = [&](int i, int j) {
        return static_cast<std::uint16_t>(first + 1 + i * (steps + 1) + j);
    };
    for (int i = 0; i < steps; ++i) {
        for (int j = 0; j < steps; ++j) {
            meshFaces[meshFaceCount++] = {at(i, j), at(i + 1, j), at(i, j + 1)};
            meshFaces[meshFaceCount++] = {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
        }
    }
}

// Draws one frame per iteration with draw(frame), counting the mesh's size and,
// every 64 frames outside the timing, the share of the screen it covers.
template <typename Draw>
void drawFrames(benchmark::State& state, BenchBlocks& blocks, Draw draw) {
    std::int16_t frame = 0;
    std::int64_t covered = 0, frames = 0;
    for (auto _ : state) {
        ++frame;
        draw(frame);
        benchmark::ClobberMemory();
        if (frame % 64 == 0) {
            state.PauseTiming();
            covered += blocks.coveredPixels();
            ++frames;
            blocks.target->fill(0);
            state.ResumeTiming();
        }
    }
    state.counters["vertices"] = meshVertexCount;
    state.counters["faces"] = meshFaceCount;
    if (frames > 0) {
        state.counters["coverage"] =
            static_cast<double>(covered) / static_cast<double>(frames) / video::screenBytes;
    }
}

// The final scene's load: a box with walls 3735 units from its centre, seen
// from inside, each wall a 17 x 17 grid (1944 vertices, 3468 faces), plus a
// double-sided 8 x 8 plate (81 vertices, 256 faces) and 25 loose vertices:
// 2050 vertices and 3724 faces. Walls take planar coordinates, the plate the
// normals; normals of length 64; depth limit 280.
void buildFinalSizedObject() {
    initGeometry();
    meshVertexCount = 0;
    meshFaceCount = 0;
    constexpr std::int32_t h = 3735;
    constexpr std::int32_t w = 2 * h;
    // Cross products point outward, away from a viewer inside the box: that
    // is what puts a wall's corners clockwise on screen when it faces him.
    appendGrid({-h, -h, -h}, {0, w, 0}, {w, 0, 0}, 17);  // z = -h, facing -z
    appendGrid({-h, -h, h}, {w, 0, 0}, {0, w, 0}, 17);   // z = +h, facing +z
    appendGrid({-h, -h, -h}, {0, 0, w}, {0, w, 0}, 17);  // x = -h
    appendGrid({h, -h, -h}, {0, w, 0}, {0, 0, w}, 17);   // x = +h
    appendGrid({-h, -h, -h}, {w, 0, 0}, {0, 0, w}, 17);  // y = -h
    appendGrid({-h, h, -h}, {0, 0, w}, {w, 0, 0}, 17);   // y = +h
    const std::uint16_t wallFaces = meshFaceCount;
    const auto plateFirst = meshFaceCount;
    appendGrid({-1500, -1500, 0}, {3000, 0, 0}, {0, 3000, 0}, 8);
    for (std::uint16_t f = plateFirst, end = meshFaceCount; f < end; ++f) {
        const Face& front = meshFaces[f];
        meshFaces[meshFaceCount++] = {front.corner1, front.corner3, front.corner2};
    }
    while (meshVertexCount < 2050) modelVertices[meshVertexCount++] = {0, 0, 0};
    computeVertexNormals(modelVertices.data(), meshFaces.data(), modelNormals.data(),
                         meshVertexCount, meshFaceCount, 64);
    for (std::uint16_t n = 0; n < meshVertexCount; ++n) {
        const Vec3& p = modelVertices[n];
        vertexMapCoords[n] = {p.x / 40 + p.z / 40 + 64, p.y / 40 + p.z / 40 + 64, 0};
    }
    faceAttrTotal = 0;
    assignFaceAttrs(0, static_cast<std::int16_t>(wallFaces), 1, 8);
    assignFaceAttrs(128, static_cast<std::int16_t>(meshFaceCount - wallFaces), 0, 0);
    depthLimit = 280;
}

void DrawMappedMesh(benchmark::State& state) {
    BenchBlocks blocks;
    buildFinalSizedObject();
    drawFrames(state, blocks, [](std::int16_t frame) {
        // The final scene's tumble: both angles advance one unit per refresh.
        drawMappedMesh(modelVertices.data(), meshFaces.data(), modelNormals.data(), meshVertexCount,
                       meshFaceCount, 7,
                       {static_cast<std::int16_t>(1024 + 7 * frame),
                        static_cast<std::int16_t>(346 + 7 * frame), 0, 0, 0, 2500});
    });
}
BENCHMARK(DrawMappedMesh);

// The twin scene's knot load: a torus of 17 x 9 vertices (153) and 306 faces,
// 1200 units away behind depth limit 200.
void DrawShadedMesh(benchmark::State& state) {
    BenchBlocks blocks;
    initGeometry();
    meshVertexCount = 0;
    meshFaceCount = 0;
    constexpr int major = 17, minor = 9;
    for (int i = 0; i < major; ++i) {
        for (int j = 0; j < minor; ++j) {
            const double u = 2 * std::numbers::pi * i / major, v = 2 * std::numbers::pi * j / minor;
            const double ring = 400 + 150 * std::cos(v);
            modelVertices[meshVertexCount++] = {static_cast<std::int32_t>(ring * std::cos(u)),
                                                static_cast<std::int32_t>(ring * std::sin(u)),
                                                static_cast<std::int32_t>(150 * std::sin(v))};
        }
    }
    const auto at = [](int i, int j) {
        return static_cast<std::uint16_t>(1 + (i % major) * minor + (j % minor));
    };
    for (int i = 0; i < major; ++i) {
        for (int j = 0; j < minor; ++j) {
            meshFaces[meshFaceCount++] = {at(i, j), at(i, j + 1), at(i + 1, j)};
            meshFaces[meshFaceCount++] = {at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
        }
    }
    depthLimit = 200;
    drawFrames(state, blocks, [](std::int16_t frame) {
        drawShadedMesh(modelVertices.data(), meshFaces.data(), meshVertexCount, meshFaceCount,
                       {768, static_cast<std::int16_t>(2 * frame), static_cast<std::int16_t>(frame),
                        0, 0, 1200});
    });
}
BENCHMARK(DrawShadedMesh);

}  // namespace
