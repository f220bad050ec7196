// The four object builders: counters, the fixed vertex and face numbers of
// every piece and copy, the face runs the scenes give attributes by, and the
// order in which the two appending builders fill the buffers.
#include "meshes/objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "marked_buffers.h"
#include "mesh_pieces.h"
#include "meshes/builder_steps.h"

namespace {

using meshes::Run;
using meshes_test::Point;
using render3d::Face;
using render3d::Vec3;

using meshes_test::markBuffers;
using meshes_test::untouchedFace;
using meshes_test::untouchedVertex;

// Pairs a builder with the totals it must leave in the shared counters. These builders place their
// pieces at fixed numbers instead of appending.
struct FixedBuilder {
    const char* name;
    void (*build)();
    std::uint16_t vertices, faces;
};
const FixedBuilder fixedBuilders[] = {
    {"greetings", meshes::buildGreetingsObject, meshes::greetingsVertexTotal,
     meshes::greetingsFaceTotal},
    {"final", meshes::buildFinalObject, meshes::finalVertexTotal, meshes::finalFaceTotal},
};

TEST(FixedLayoutBuilders, SetTheirTotalsWhateverTheCountersHeld) {
    for (const FixedBuilder& b : fixedBuilders) {
        std::vector<Vec3> firstVertices;
        std::vector<Face> firstFaces;
        // The starting values are an empty mesh, an ordinary count and the largest 16-bit value. A
        // builder that added to the counter would end with a different total for at least two of
        // them.
        for (const std::uint16_t before :
             {std::uint16_t{0}, std::uint16_t{317}, std::uint16_t{65535}}) {
            // Marking the buffers again before each run keeps the previous run's output from
            // hiding a slot that this run failed to write.
            markBuffers();
            render3d::meshVertexCount = before;
            render3d::meshFaceCount = before;
            b.build();
            EXPECT_EQ(render3d::meshVertexCount, b.vertices) << b.name << " from " << before;
            EXPECT_EQ(render3d::meshFaceCount, b.faces) << b.name << " from " << before;
            const std::vector<Vec3> vertices(render3d::modelVertices.begin(),
                                             render3d::modelVertices.end());
            const std::vector<Face> faces(render3d::meshFaces.begin(), render3d::meshFaces.end());
            // The run from 0 serves as the reference. Whole buffers are compared, so a stray write
            // beyond the totals that depends on the counters shows up as well.
            if (firstVertices.empty()) {
                firstVertices = vertices;
                firstFaces = faces;
            }
            EXPECT_EQ(vertices, firstVertices) << b.name << " from " << before;
            EXPECT_EQ(faces, firstFaces) << b.name << " from " << before;
        }
    }
}

TEST(FixedLayoutBuilders, FillTheirNumbersWithoutGapsAndNothingBeyond) {
    for (const FixedBuilder& b : fixedBuilders) {
        markBuffers();
        b.build();
        for (std::size_t i = 0; i < render3d::maxVertices; ++i) {
            // Comparing two conditions checks both directions at once: a slot below the total must
            // have been written, and one from the total on must still hold the mark. With 2,050
            // vertices, slot 2,049 must be filled and slot 2,050 untouched.
            EXPECT_EQ(render3d::modelVertices[i] == untouchedVertex, i >= b.vertices)
                << b.name << " vertex " << i + 1;
        }
        std::uint16_t smallest = 65535, largest = 0;
        for (std::size_t i = 0; i < render3d::maxFaces; ++i) {
            const Face& f = render3d::meshFaces[i];
            EXPECT_EQ(f == untouchedFace, i >= b.faces) << b.name << " face " << i + 1;
            // Untouched faces are skipped here because the corners of the marker would distort the
            // smallest and largest numbers.
            if (i >= b.faces) continue;
            smallest = std::min({smallest, f.corner1, f.corner2, f.corner3});
            largest = std::max({largest, f.corner1, f.corner2, f.corner3});
        }
        // Corner numbers are 1-based, so together the faces must reach from vertex 1 to exactly
        // the last one built.
        EXPECT_EQ(smallest, 1) << b.name;
        EXPECT_EQ(largest, b.vertices) << b.name;
    }
}

/// A run of faces that must be a piece's face table with its vertex numbers
/// raised to the piece's vertex block.
struct PieceRun {
    Run faces;
    const char* piece;
    std::uint16_t firstVertex;
};

void expectRunsMatchTheirTables(const std::vector<PieceRun>& runs, std::uint16_t faceTotal) {
    // Holds the face number at which the next run has to begin, so the runs must follow one
    // another in order, with no gap or overlap.
    std::uint16_t next = 1;
    for (const PieceRun& r : runs) {
        const auto piece = meshes_test::pieceNamed(r.piece);
        // A failed ASSERT leaves this helper but not the test that called it. It stops here
        // because a misplaced run would make each face comparison after it fail too.
        ASSERT_EQ(r.faces.first, next) << r.piece;
        ASSERT_EQ(r.faces.count, piece.faces.entries()) << r.piece;
        for (int k = 1; k <= piece.faces.entries(); ++k) {
            // Both the run's first face and k count from 1, so two is taken off: run start 1 with
            // k = 1 is slot 0.
            const Face& f = render3d::meshFaces[static_cast<std::size_t>(r.faces.first + k - 2)];
            // A piece whose block starts at vertex 112 has its corners raised by 111, so the
            // table's corner 1 becomes 112.
            const int raise = r.firstVertex - 1;
            EXPECT_EQ(f, (Face{static_cast<std::uint16_t>(piece.corner(k, 0) + raise),
                               static_cast<std::uint16_t>(piece.corner(k, 1) + raise),
                               static_cast<std::uint16_t>(piece.corner(k, 2) + raise)}))
                << r.piece << " face " << r.faces.first + k - 1;
        }
        next = static_cast<std::uint16_t>(r.faces.first + r.faces.count);
    }
    // After the last run, next is one past its final face. This catches faces at the end that
    // belong to no run.
    EXPECT_EQ(next, faceTotal + 1);
}

TEST(GreetingsObject, FaceRunsAreTheTablesAtTheirPiecesVertices) {
    meshes::buildGreetingsObject();
    const auto& runs = meshes::greetingsFaceRuns;
    // The start vertices follow from the piece sizes: the hub's 111 vertices put coil1 at 112, and
    // the coil's 192 put coil2 at 304. Copies of the plate and the peg are held to the same face
    // table as their source, mirrored ones included.
    expectRunsMatchTheirTables({{runs[0], "hub", 1},
                                {runs[1], "coil1", 112},
                                {runs[2], "coil2", 304},
                                {runs[3], "cap", 496},
                                {runs[4], "coil3", 538},
                                {runs[5], "plate", 730},
                                {runs[6], "plate", 831},
                                {runs[7], "peg", 932},
                                {runs[8], "peg", 1020},
                                {runs[9], "peg", 1108},
                                {runs[10], "peg", 1196},
                                {runs[11], "rim", 1284}},
                               meshes::greetingsFaceTotal);
}

TEST(FinalObject, FaceRunsAreTheTablesAtTheirPiecesVertices) {
    meshes::buildFinalObject();
    const auto& runs = meshes::finalFaceRuns;
    // Each start is the previous block's start plus its size: the end piece takes 91 vertices, so
    // the panels begin at 92, and six panels of 25 put the second end at 92 + 150 = 242. The last
    // bar starts at 1475 + 7 * 72 = 1979 and closes at 2050.
    std::vector<PieceRun> expected{{runs[0], "end", 1}};
    for (int p = 0; p < 6; ++p)
        expected.push_back({runs[1 + p], "panel", static_cast<std::uint16_t>(92 + 25 * p)});
    expected.push_back({runs[7], "end", 242});
    for (int p = 0; p < 4; ++p)
        expected.push_back({runs[8 + p], "brace", static_cast<std::uint16_t>(333 + 38 * p)});
    expected.push_back({runs[12], "cross", 485});
    expected.push_back({runs[13], "axle", 665});
    for (int p = 0; p < 4; ++p)
        expected.push_back({runs[14 + p], "post", static_cast<std::uint16_t>(875 + 150 * p)});
    for (int p = 0; p < 8; ++p)
        expected.push_back({runs[18 + p], "bar", static_cast<std::uint16_t>(1475 + 72 * p)});
    expectRunsMatchTheirTables(expected, meshes::finalFaceTotal);
}

// Takes the 1-based number used in the face tables. The reference points into the shared buffer,
// so its contents change with the next build.
const Vec3& vertex(int n) {
    return render3d::modelVertices[static_cast<std::size_t>(n - 1)];
}
const Face& face(int n) {
    return render3d::meshFaces[static_cast<std::size_t>(n - 1)];
}

TEST(GreetingsObject, CopiesAreTheirSourcesWithTheAxesMapped) {
    meshes::buildGreetingsObject();
    // The table bytes are unsigned, so the cast has to come before scaling: 0xFF must count as -1
    // and give -23, not 255 * 23.
    EXPECT_EQ(vertex(1), (Vec3{static_cast<std::int8_t>(data::greetHubVerts[0]) * 23,
                               static_cast<std::int8_t>(data::greetHubVerts[1]) * 23,
                               static_cast<std::int8_t>(data::greetHubVerts[2]) * 23}));
    EXPECT_EQ(vertex(112).x, static_cast<std::int8_t>(data::greetCoilVerts1[0]) * 4);
    // Negating x and z together is a half turn about the y axis. It is a rotation, so the copied
    // faces keep their front sides.
    for (int k = 0; k < 101; ++k) {
        EXPECT_EQ(vertex(831 + k),
                  (Vec3{-vertex(730 + k).x, vertex(730 + k).y, -vertex(730 + k).z}))
            << k;
    }
    for (int k = 0; k < 88; ++k) {
        const Vec3& v = vertex(932 + k);
        // The second peg is a half turn about z, which keeps the winding's sense. The two after it
        // exchange x and y, which is a reflection and reverses that sense.
        EXPECT_EQ(vertex(1020 + k), (Vec3{-v.x, -v.y, v.z})) << k;
        EXPECT_EQ(vertex(1108 + k), (Vec3{v.y, v.x, v.z})) << k;
        EXPECT_EQ(vertex(1196 + k), (Vec3{-v.y, -v.x, v.z})) << k;
    }
}

// The front normal of a built face from modelVertices, as in mesh_pieces.h.
Point builtFrontNormal(const Face& f) {
    auto p = [](int n) {
        const Vec3& v = vertex(n);
        return Point{double(v.x), double(v.y), double(v.z)};
    };
    // The product of the two edges points away from the front under the winding used here, so the
    // result is negated. Differences are taken in doubles.
    const Point n = meshes_test::cross(p(f.corner2) - p(f.corner1), p(f.corner3) - p(f.corner1));
    return {-n.x, -n.y, -n.z};
}

TEST(GreetingsObject, TheMirroredPegsAreDrawnInsideOut) {
    // The third and fourth pegs are mirror copies whose faces keep the table's
    // winding: their front sides face their own axis line.
    meshes::buildGreetingsObject();
    struct Case {
        int firstFace;
        double axisX, axisY;
        bool outward;
    };
    constexpr double pegLine = 1850;  // 80.5 table units, roughly, times 23
    // Each peg has 160 faces, so the runs start at 1811, 1971, 2131 and 2291. The axes lie on +x,
    // -x, +y and -y, matching the order of the copies.
    for (const Case c : {Case{1811, pegLine, 0, true}, Case{1971, -pegLine, 0, true},
                         Case{2131, 0, pegLine, false}, Case{2291, 0, -pegLine, false}}) {
        for (int f = c.firstFace; f < c.firstFace + 160; ++f) {
            const Face& fc = face(f);
            // One corner is enough to tell the outward direction, and its z is left out because
            // the pegs run along z.
            const Vec3& a = vertex(fc.corner1);
            const Point out{a.x - c.axisX, a.y - c.axisY, 0};
            // The comparison with the flag is made for each face, so a reversed peg must be
            // reversed throughout and not just in part.
            EXPECT_EQ(meshes_test::dot(builtFrontNormal(fc), out) > 0, c.outward) << "face " << f;
        }
    }
}

TEST(FinalObject, CopiesLandOnTheirSidesAndEdges) {
    meshes::buildFinalObject();
    // The panel table lies at y = -124 and is scaled by 30, which puts the walls 3,720 from the
    // centre.
    constexpr std::int32_t wall = 124 * 30;
    // Panels: the stored one on y = -124, then z = -124, y = 124, z = 124, x = -124, x = 124.
    struct Side {
        int axis;
        std::int32_t value;
    };
    // Indexed by panel, in building order. The axis number selects x, y or z from the array c
    // below.
    const Side sides[] = {{1, -wall}, {2, -wall}, {1, wall}, {2, wall}, {0, -wall}, {0, wall}};
    for (int p = 0; p < 6; ++p) {
        for (int k = 0; k < 25; ++k) {
            const Vec3& v = vertex(92 + 25 * p + k);
            const std::int32_t c[3] = {v.x, v.y, v.z};
            EXPECT_EQ(c[sides[p].axis], sides[p].value) << "panel " << p + 1 << " vertex " << k + 1;
        }
    }
    // Vertex 192 is vertex 92 turned cyclically.
    EXPECT_EQ(vertex(192), (Vec3{vertex(92).y, vertex(92).z, vertex(92).x}));
    EXPECT_EQ(vertex(192).x, -wall);
    // The second end repeats the first one's 170 faces with corners raised by 241, as its vertices
    // start at 242. Its faces start at 363, after the first 170 and six panels of 32.
    for (int k = 0; k < 170; ++k) {
        const Face& f = face(1 + k);
        EXPECT_EQ(face(363 + k), (Face{static_cast<std::uint16_t>(f.corner1 + 241),
                                       static_cast<std::uint16_t>(f.corner2 + 241),
                                       static_cast<std::uint16_t>(f.corner3 + 241)}));
    }
    // The bars' eighth copy uses the last vertices and runs along -y at the bottom.
    for (int f = 1; f <= 3724; ++f) {
        const bool usesLast =
            face(f).corner1 == 2050 || face(f).corner2 == 2050 || face(f).corner3 == 2050;
        if (usesLast) {
            // A bar has 128 faces, so the last one owns 3597 to 3724. An earlier face using vertex
            // 2050 would tie another piece to this bar.
            EXPECT_GE(f, 3597) << "face " << f;
        }
    }
    // The eighth bar's block is 1475 + 7 * 72 = 1979 up to 2050, and the whole of it must lie on
    // the negative side of both y and z.
    for (int k = 1979; k <= 2050; ++k) {
        EXPECT_LT(vertex(k).y, 0);
        EXPECT_LT(vertex(k).z, 0);
    }
}

TEST(FinalObject, EveryCopyIsARotationSoEveryBraceStaysClosedAndOutward) {
    meshes::buildFinalObject();
    for (int b = 0; b < 4; ++b) {
        double volume = 0;
        // The braces' faces start at 533, after the second end, with 72 to a brace. The fourth
        // therefore covers 749 to 820.
        for (int f = 533 + 72 * b; f < 533 + 72 * (b + 1); ++f) {
            const Face& fc = face(f);
            auto p = [](int n) {
                const Vec3& v = vertex(n);
                return Point{double(v.x), double(v.y), double(v.z)};
            };
            // The sum of these triple products is six times the enclosed volume, subtracted
            // because fronts face against the cross product. A rotation keeps the sign and a
            // mirrored copy would flip it. Doubles are needed: products of three coordinates in
            // the thousands overflow 32 bits.
            volume -=
                meshes_test::dot(p(fc.corner1), meshes_test::cross(p(fc.corner2), p(fc.corner3)));
        }
        EXPECT_GT(volume, 0) << "brace " << b + 1;
    }
}

TEST(TwinObjects, AppendKnotThenSphereAfterTheCounters) {
    markBuffers();
    // Unlike the fixed builders, these two start from the current counters, so a caller has to
    // clear them before the first piece.
    render3d::meshVertexCount = 0;
    render3d::meshFaceCount = 0;
    meshes::buildTwinKnot();
    EXPECT_EQ(render3d::meshVertexCount, 153);
    EXPECT_EQ(render3d::meshFaceCount, 306);
    meshes::buildTwinSphere();
    // The sphere adds its 164 vertices and 324 faces to the knot's 153 and 306, giving 317 and
    // 630.
    EXPECT_EQ(render3d::meshVertexCount, 317);
    EXPECT_EQ(render3d::meshFaceCount, 630);

    const auto knot = meshes_test::pieceNamed("knot");
    const auto sphere = meshes_test::pieceNamed("sphere");
    EXPECT_EQ(vertex(1).x, static_cast<std::int32_t>(knot.at(1).x) * 5);
    EXPECT_EQ(face(1), (Face{static_cast<std::uint16_t>(knot.corner(1, 0)),
                             static_cast<std::uint16_t>(knot.corner(1, 1)),
                             static_cast<std::uint16_t>(knot.corner(1, 2))}));
    for (int k = 1; k <= 164; ++k) {
        const Point p = sphere.at(k);
        // The expected values go through the same scaling helper, so rounding agrees exactly. The
        // knot's check above uses a plain factor of 5 instead.
        EXPECT_EQ(vertex(153 + k),
                  (Vec3{meshes::scaleByte(static_cast<std::int8_t>(p.x), meshes::realFactor1448),
                        meshes::scaleByte(static_cast<std::int8_t>(p.y), meshes::realFactor1448),
                        meshes::scaleByte(static_cast<std::int8_t>(p.z), meshes::realFactor1448)}));
    }
    for (int k = 1; k <= 324; ++k) {
        // The corners are raised by the number of vertices present when the sphere was appended,
        // so its corner 1 becomes vertex 154.
        EXPECT_EQ(face(306 + k), (Face{static_cast<std::uint16_t>(sphere.corner(k, 0) + 153),
                                       static_cast<std::uint16_t>(sphere.corner(k, 1) + 153),
                                       static_cast<std::uint16_t>(sphere.corner(k, 2) + 153)}));
    }
    // These are the first vertex and face past the end, which must still carry the marks.
    EXPECT_EQ(vertex(318), untouchedVertex);
    EXPECT_EQ(face(631), untouchedFace);
}

TEST(TwinObjects, TheSphereBuiltFirstTakesTheFirstNumbers) {
    markBuffers();
    render3d::meshVertexCount = 0;
    render3d::meshFaceCount = 0;
    meshes::buildTwinSphere();
    const auto sphere = meshes_test::pieceNamed("sphere");
    EXPECT_EQ(render3d::meshVertexCount, 164);
    // With no vertices before it the raise is 0, so the corner equals the table's own number. This
    // shows that the offset comes from the counter and isn't a fixed 153.
    EXPECT_EQ(face(1).corner1, sphere.corner(1, 0));
    EXPECT_EQ(vertex(165), untouchedVertex);
}

TEST(TwinObjects, TheKnotStaysInsideTheSphere) {
    render3d::meshVertexCount = 0;
    render3d::meshFaceCount = 0;
    meshes::buildTwinKnot();
    meshes::buildTwinSphere();
    // The two start at opposite extremes so that the first vertex of each piece replaces its
    // value.
    double knotFarthest = 0, sphereNearest = 1e9;
    for (int n = 1; n <= 317; ++n) {
        const Vec3& v = vertex(n);
        const double d = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
        // Vertices 1 to 153 are the knot's and the rest the sphere's, which holds only for the
        // building order used above.
        if (n <= 153) {
            knotFarthest = std::max(knotFarthest, d);
        } else {
            sphereNearest = std::min(sphereNearest, d);
        }
    }
    EXPECT_LT(knotFarthest, sphereNearest);
}

}  // namespace
