// The generated mesh tables: sizes, byte ranges, each piece's extent, which
// pieces are closed and where the open ones are open, and which side of every
// face the renderer will draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "common/int_rules.h"
#include "mesh_pieces.h"
#include "render3d/geometry.h"
#include "render3d/transform.h"

namespace {

using meshes_test::allPieces;
using meshes_test::Piece;
using meshes_test::pieceNamed;
using meshes_test::Point;

// Measures in the x-y plane alone, so this is the distance from a line parallel to the z axis
// through (cx, cy). The extent checks give z its own bounds beside it.
double radiusAbout(Point p, double cx, double cy) {
    return std::hypot(p.x - cx, p.y - cy);
}

TEST(MeshTables, AllTablesTogetherTakeTheBytesOfTheStoredBlock) {
    // Stored back to back, with a pad byte after each of the five tables of
    // odd length, the tables take 15,854 bytes.
    constexpr std::size_t blockBytes = 15854, padBytes = 5;
    std::size_t total = 0;
    for (const Piece& p : allPieces()) total += p.vertices.bytes.size();
    // Faces are summed by name rather than over allPieces(), because the coils share one face
    // table and that loop would add it again for coil2 and coil3. Their vertex tables do differ,
    // so the loop above takes them all.
    for (const auto& name : {"rim", "peg", "plate", "cap", "hub", "coil1", "bar", "post", "brace",
                             "panel", "cross", "axle", "end", "knot", "sphere"}) {
        total += pieceNamed(name).faces.bytes.size();  // the coil face table once
    }
    // The pad bytes belong to no table, so the bare sum must be 15,854 - 5 = 15,849. A new table,
    // or one that changes length, needs both constants worked out again.
    EXPECT_EQ(total, blockBytes - padBytes);
}

TEST(MeshTables, VertexBytesStayWithinMinus127To127) {
    for (const Piece& p : allPieces()) {
        // Read as a signed byte, 0x80 is -128, the one value outside -127 to 127, so a single
        // inequality covers the whole range. Without it, negating a coordinate for a mirrored or
        // turned copy always gives another value that fits a byte.
        for (std::uint8_t b : p.vertices.bytes) EXPECT_NE(b, 0x80) << p.name;
    }
}

TEST(MeshTables, EveryFaceRefersOnlyToItsOwnPiecesVertices) {
    for (const Piece& p : allPieces()) {
        // One slot more than there are vertices lets the 1-based numbers index directly. Slot 0
        // stays false and is left out of the count below.
        std::vector<bool> used(p.vertices.entries() + 1u, false);
        for (int f = 1; f <= p.faces.entries(); ++f) {
            for (int c = 0; c < 3; ++c) {
                const int v = p.corner(f, c);
                // These two checks are ASSERTs because the number indexes the vector next: a
                // corner of 0 or one past the last vertex has to end the test before that write.
                ASSERT_GE(v, 1) << p.name << " face " << f;
                ASSERT_LE(v, p.vertices.entries()) << p.name << " face " << f;
                used[static_cast<std::size_t>(v)] = true;
            }
            // Two equal corners would collapse the face to a line or a point, with no area and no
            // front side.
            EXPECT_TRUE(p.corner(f, 0) != p.corner(f, 1) && p.corner(f, 1) != p.corner(f, 2) &&
                        p.corner(f, 0) != p.corner(f, 2))
                << p.name << " face " << f;
        }
        // No stray vertices either: every vertex belongs to some face.
        EXPECT_EQ(std::count(used.begin() + 1, used.end(), false), 0) << p.name;
    }
}

TEST(MeshTables, EveryPieceStaysWithinItsDescribedExtent) {
    struct Case {
        const char* piece;
        std::function<bool(Point)> within;
    };
    const Case cases[] = {
        {"rim",
         [](Point p) {
             // This is a band from 120.5 to 122.5 about the z axis, which leaves room for
             // coordinates rounded to whole units.
             return std::abs(radiusAbout(p, 0, 0) - 121.5) <= 1 && std::abs(p.z) <= 26;
         }},
        {"peg",
         [](Point p) {
             // The peg stands off centre, so its radius is taken about its own axis at x = 80.5.
             // The band 4.3 to 7.7 lies evenly around 6.
             const double r = radiusAbout(p, 80.5, 0);
             return r >= 4.3 && r <= 7.7 && std::abs(p.z) <= 25;
         }},
        {"plate",
         [](Point p) { return radiusAbout(p, 0, 0) <= 126.5 && p.z >= -36 && p.z <= -25; }},
        {"cap", [](Point p) { return radiusAbout(p, 0, 0) <= 19.5 && p.z >= 22 && p.z <= 25; }},
        {"hub", [](Point p) { return radiusAbout(p, 0, 0) <= 42.5 && p.z >= -24 && p.z <= -12; }},
        {"coil1",
         [](Point p) {
             return std::abs(p.x) <= 59 && std::abs(p.y) <= 59 && p.z >= -72 && p.z <= 127;
         }},
        {"coil2",
         [](Point p) {
             return std::abs(p.x) <= 80 && std::abs(p.y) <= 80 && p.z >= -72 && p.z <= 127;
         }},
        {"coil3",
         [](Point p) {
             return std::abs(p.x) <= 103 && std::abs(p.y) <= 103 && p.z >= -72 && p.z <= 127;
         }},
        {"bar",
         [](Point p) {
             // The bar lies along x, so its radius is measured in the y-z plane about the line y =
             // 0, z = 116, and x carries the bounds on its length.
             const double r = std::hypot(p.y, p.z - 116);
             return p.x >= -124 && p.x <= -39 && r >= 4.3 && r <= 8.7;
         }},
        {"post",
         [](Point p) {
             const double r = radiusAbout(p, 104.5, -105);
             return std::abs(p.z) <= 126 && r >= 12.8 && r <= 17.2;
         }},
        {"brace", [](Point p) { return p.x >= -126 && p.y >= -126 && std::abs(p.z + 2) <= 12.5; }},
        {"panel",
         [](Point p) {
             // The coordinates are whole numbers, so comparing doubles exactly is sound here. Both
             // 62 and 63 are allowed because the midpoint between 0 and 125 is 62.5, which a whole
             // number can't hold.
             auto onGrid = [](double v) {
                 return std::abs(v) == 125 || std::abs(v) == 62 || std::abs(v) == 63 || v == 0;
             };
             return p.y == -124 && onGrid(p.x) && onGrid(p.z);
         }},
        {"cross",
         [](Point p) {
             const double r = radiusAbout(p, 0, 0);
             return (p.z == -13 || p.z == -1 || p.z == 8) && r >= 19.5 && r <= 77;
         }},
        {"axle",
         [](Point p) {
             const double r = radiusAbout(p, 0, 0);
             return p.z >= -110 && p.z <= 108 && r >= 13.3 && r <= 18.7;
         }},
        {"end", [](Point p) { return radiusAbout(p, 0, 0) <= 39 && p.z >= -125 && p.z <= -109; }},
        {"knot",
         [](Point p) {
             return std::abs(p.x) <= 122 && std::abs(p.y) <= 127 && std::abs(p.z) <= 93;
         }},
        {"sphere",
         [](Point p) {
             // The distance may pass 127 although no single coordinate can, since it combines all
             // three axes.
             const double d = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
             return d >= 127 && d <= 132;
         }},
    };
    for (const Case& c : cases) {
        const Piece p = pieceNamed(c.piece);
        // With no vertices the loop below would run zero times and the piece would pass
        // unexamined.
        ASSERT_GT(p.vertices.entries(), 0) << c.piece;
        for (int k = 1; k <= p.vertices.entries(); ++k) {
            const Point v = p.at(k);
            EXPECT_TRUE(c.within(v))
                << c.piece << " vertex " << k << " (" << v.x << ", " << v.y << ", " << v.z << ")";
        }
    }
}

TEST(MeshTables, TheCoilsReachTheirDescribedExtentOnEverySide) {
    // Scaled by 4, x and y reach +-236, +-320 and +-412 and z runs from -288
    // to 508: each coil comes within a unit of its bounds, on both sides of
    // the axis, and never passes them.
    struct Case {
        const char* piece;
        double reach;
    };
    constexpr double zLow = -72, zHigh = 127, slack = 1.0;
    for (const Case c : {Case{"coil1", 59}, Case{"coil2", 80}, Case{"coil3", 103}}) {
        const Piece p = pieceNamed(c.piece);
        // The bounds start far outside the tables' range and the wrong way round, so the first
        // vertex replaces all six values.
        Point low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
        for (int k = 1; k <= p.vertices.entries(); ++k) {
            const Point v = p.at(k);
            low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
            high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
        }
        // Negating the two minima turns the four sides into positive distances that share one pair
        // of limits. For coil1, a lowest x of -59 gives 59, and each side must come out between 58
        // and 59.
        for (const double side : {-low.x, high.x, -low.y, high.y}) {
            EXPECT_LE(side, c.reach) << c.piece;
            EXPECT_GE(side, c.reach - slack) << c.piece;
        }
        // The z range isn't symmetric, so its ends are checked apart: the lowest vertex must lie
        // between -72 and -71, the highest between 126 and 127.
        EXPECT_GE(low.z, zLow) << c.piece;
        EXPECT_LE(low.z, zLow + slack) << c.piece;
        EXPECT_LE(high.z, zHigh) << c.piece;
        EXPECT_GE(high.z, zHigh - slack) << c.piece;
    }
}

TEST(MeshTables, TheKnotsTubeFillsItsExtentAndWindsTwiceAroundTheAxis) {
    const Piece knot = pieceNamed("knot");
    // Holds the largest absolute x, y and z. The floors below sit four units under the limits of
    // the extent test, because the few vertices of a ring needn't fall exactly on the tube's
    // outermost point.
    double most[3] = {0, 0, 0};
    for (int k = 1; k <= knot.vertices.entries(); ++k) {
        const Point v = knot.at(k);
        most[0] = std::max(most[0], std::abs(v.x));
        most[1] = std::max(most[1], std::abs(v.y));
        most[2] = std::max(most[2], std::abs(v.z));
    }
    EXPECT_GE(most[0], 118);  // 610 / 5 = 122 at most
    EXPECT_GE(most[1], 123);  // 635 / 5 = 127
    EXPECT_GE(most[2], 89);   // 465 / 5 = 93
    // The ring centres, 17 rings of 9, go twice round the z axis.
    constexpr int rings = 17, sides = 9;
    double winding = 0;
    for (int r = 0; r < rings; ++r) {
        // Gives the direction of a ring's centre as seen along z. The nine vertices are summed but
        // not divided by nine, since atan2 depends only on the ratio and signs of its arguments.
        // Ring r holds vertices 9r + 1 to 9r + 9, and the modulo turns ring 17 back into ring 0 so
        // that the last step closes the loop.
        auto centreAngle = [&](int ring) {
            double x = 0, y = 0;
            for (int j = 1; j <= sides; ++j) {
                x += knot.at(ring % rings * sides + j).x;
                y += knot.at(ring % rings * sides + j).y;
            }
            return std::atan2(y, x);
        };
        double step = centreAngle(r + 1) - centreAngle(r);
        // atan2 jumps by a full turn at the negative x axis, and the remainder folds each step
        // back to within half a turn. Going from 3.0 to -2.9 radians gives -5.9, which becomes
        // about 0.38. This needs real steps below half a turn; two turns over 17 rings average
        // about 42 degrees.
        step = std::remainder(step, 2 * std::acos(-1.0));
        winding += step;
    }
    // The steps round a closed loop add up to a whole number of turns, so the tolerance only has
    // to absorb floating-point error. The absolute value accepts either direction of travel.
    EXPECT_NEAR(std::abs(winding) / (2 * std::acos(-1.0)), 2.0, 1e-9);
}

TEST(MeshTables, TheKnotsTubeNeverRunsThroughItself) {
    // Its 17 rings are far apart, so the straight runs between ring centres
    // are what must keep clear of each other by more than the tube's width.
    const Piece knot = pieceNamed("knot");
    constexpr int rings = 17, sides = 9;
    std::vector<Point> centres;
    // Ends as the greatest distance of any vertex from its own ring's centre, so the clearance
    // test uses the widest ring.
    double radius = 0;
    for (int r = 0; r < rings; ++r) {
        Point c{0, 0, 0};
        for (int j = 1; j <= sides; ++j) {
            const Point v = knot.at(r * sides + j);
            c = {c.x + v.x / sides, c.y + v.y / sides, c.z + v.z / sides};
        }
        centres.push_back(c);
        // A second pass over the ring is needed because the distances can't be taken until its
        // centre is complete.
        for (int j = 1; j <= sides; ++j) {
            const Point d = knot.at(r * sides + j) - c;
            radius = std::max(radius, std::sqrt(meshes_test::dot(d, d)));
        }
    }
    // Returns the point a fraction t of the way from one ring centre to the next. The modulo makes
    // segment 16 run from ring 16 back to ring 0.
    auto along = [&](int segment, double t) {
        const Point a = centres[static_cast<std::size_t>(segment % rings)];
        const Point b = centres[static_cast<std::size_t>((segment + 1) % rings)];
        return Point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    };
    constexpr int samples = 32;
    double closest = 1e9;
    for (int i = 0; i < rings; ++i) {
        // Starting at i + 2 visits each pair once and leaves out segments i and i + 1, which meet
        // at a ring centre and would bring the distance to 0.
        for (int j = i + 2; j < rings; ++j) {
            // Segments 0 and 16 also meet, at ring 0, yet their numbers are far apart: for j = 16,
            // (16 + 1) % 17 is 0, which equals i.
            if ((j + 1) % rings == i) continue;  // neighbours share a ring
            for (int a = 0; a <= samples; ++a) {
                for (int b = 0; b <= samples; ++b) {
                    const Point d = along(i, double(a) / samples) - along(j, double(b) / samples);
                    closest = std::min(closest, std::sqrt(meshes_test::dot(d, d)));
                }
            }
        }
    }
    // Two round tubes of equal radius touch when their centre lines are two radii apart, so the
    // gap has to be larger than that.
    EXPECT_GT(closest, 2 * radius);
}

TEST(MeshTables, NoEdgeIsWalkedTwiceInTheSameDirection) {
    // Each edge walked once each way (or once, at an open edge) is what makes
    // the winding consistent over the whole piece.
    for (const Piece& p : allPieces()) {
        // The map is keyed by the ordered pair of vertex numbers, so 3-7 and 7-3 are separate
        // entries. Turning one face over would make it walk an edge in the same direction as its
        // neighbour and raise that count to 2.
        for (const auto& [edge, count] : p.directedEdges()) {
            EXPECT_EQ(count, 1) << p.name << " edge " << edge.first << "-" << edge.second;
        }
    }
}

TEST(MeshTables, ClosedPiecesShareEveryEdgeBetweenTwoFaces) {
    for (const Piece& p : allPieces()) {
        if (!p.closed) continue;
        EXPECT_TRUE(p.boundaryEdges().empty()) << p.name;
    }
    // Euler characteristic: 2 for the sphere-like pieces, 0 for the knot's
    // tube and for the cross with its hole.
    struct Case {
        const char* piece;
        int euler;
    };
    // The characteristic is vertices minus edges plus faces. The knot has 153 vertices and 306
    // faces, hence 306 * 3 / 2 = 459 edges, and 153 - 459 + 306 = 0. The sphere gives 164 - 486 +
    // 324 = 2.
    for (const Case c : {Case{"cap", 2}, Case{"coil1", 2}, Case{"brace", 2}, Case{"sphere", 2},
                         Case{"knot", 0}, Case{"cross", 0}}) {
        const Piece p = pieceNamed(c.piece);
        // Halving is right only for a closed piece, where each edge appears once in each
        // direction. An open piece would have unpaired entries, so none may be added to this list.
        const int edges = static_cast<int>(p.directedEdges().size()) / 2;
        EXPECT_EQ(p.vertices.entries() - edges + p.faces.entries(), c.euler) << c.piece;
    }
}

TEST(MeshTables, OpenPiecesAreOpenOnlyAtTheirDescribedEdges) {
    struct Case {
        const char* piece;
        // Counts the edges of all openings together: for a rod, such as the peg, the 16 are spread
        // over both ends.
        std::size_t openEdges;
        std::function<bool(Point)> onOpenEdge;
    };
    const Case cases[] = {
        {"rim", 20, [](Point p) { return std::abs(p.z) == 26; }},
        {"peg", 16, [](Point p) { return std::abs(p.z) == 25; }},
        {"plate", 10, [](Point p) { return p.z == -36; }},
        {"hub", 10, [](Point p) { return p.z == -24; }},
        {"bar", 16, [](Point p) { return p.x == -124 || p.x == -39; }},
        {"post", 20, [](Point p) { return std::abs(p.z) == 126; }},
        {"axle", 20, [](Point p) { return p.z == -110 || p.z == 108; }},
        {"end", 10, [](Point p) { return p.z == -125; }},
        {"panel", 16, [](Point p) { return std::abs(p.x) == 125 || std::abs(p.z) == 125; }},
    };
    for (const Case& c : cases) {
        const Piece p = pieceNamed(c.piece);
        const auto open = p.boundaryEdges();
        EXPECT_EQ(open.size(), c.openEdges) << c.piece;
        for (const auto& [a, b] : open) {
            // Both ends of the edge must lie on the described border, so an edge running inward
            // from it fails.
            EXPECT_TRUE(c.onOpenEdge(p.at(a)) && c.onOpenEdge(p.at(b)))
                << c.piece << " edge " << a << "-" << b;
        }
    }
}

TEST(MeshTables, ClosedPiecesFaceOutwardAndTheSphereInward) {
    for (const Piece& p : allPieces()) {
        // The volume is meaningful only for a surface without openings, and its sign then tells
        // which way the fronts point. Open pieces are judged face by face in the next test.
        if (!p.closed) continue;
        // The sphere is looked at from its centre, so its fronts point inward and the volume turns
        // negative.
        if (p.name == "sphere") {
            EXPECT_LT(p.frontVolume(), 0) << p.name;
        } else {
            EXPECT_GT(p.frontVolume(), 0) << p.name;
        }
    }
}

TEST(MeshTables, OpenPiecesFaceTheSideTheyAreSeenFrom) {
    // Rods and domes are seen from outside. The plates, the rim and the panels
    // enclose the viewer of their scenes, so they face the inside.
    auto awayFrom = [](Point centre) { return [centre](Point c) { return c - centre; }; };
    auto awayFromLine = [](double cx, double cy) {
        // Dropping z leaves the direction straight out from the rod's axis, so a face is judged
        // alike wherever it sits along the rod.
        return [=](Point c) { return Point{c.x - cx, c.y - cy, 0}; };
    };
    struct Case {
        const char* piece;
        std::function<Point(Point)>
            wanted;  // from a face's centroid, the direction its front must face
    };
    const Case cases[] = {
        {"rim",
         [](Point c) {
             return Point{-c.x, -c.y, 0};
         }},
        {"peg", awayFromLine(80.5, 0)},
        {"plate", awayFrom({0, 0, -200})},  // up from the flat part, out at its dropped edge
        {"hub", awayFrom({0, 0, -60})},
        {"bar",
         [](Point c) {
             return Point{0, c.y, c.z - 116};
         }},
        {"post", awayFromLine(104.5, -105)},
        {"axle", awayFromLine(0, 0)},
        {"end", awayFrom({0, 0, -160})},
        {"panel",
         [](Point) {
             return Point{0, 1, 0};
         }},
    };
    for (const Case& c : cases) {
        const Piece p = pieceNamed(c.piece);
        for (int f = 1; f <= p.faces.entries(); ++f) {
            // Only the sign of the dot product counts, so neither vector has to be of unit length.
            // A face seen edge-on from the wanted direction gives 0 and fails.
            EXPECT_GT(meshes_test::dot(p.frontNormal(f), c.wanted(p.centroid(f))), 0)
                << c.piece << " face " << f;
        }
    }
}

// Through the renderer's own transform and projection, then the screen-area
// test that decides whether a face is drawn.
std::vector<bool> drawnFaces(const Piece& p, std::int32_t depth) {
    render3d::initGeometry();
    for (int k = 1; k <= p.vertices.entries(); ++k) {
        const Point v = p.at(k);
        // Vertex k goes into slot k - 1. The factor 20 enlarges the small table units, so the
        // cap's sides at z 22 and 25 become 440 and 500, that is 3440 and 3500 once a depth of
        // 3000 is added.
        render3d::modelVertices[static_cast<std::size_t>(k - 1)] = {
            static_cast<std::int32_t>(v.x) * 20, static_cast<std::int32_t>(v.y) * 20,
            static_cast<std::int32_t>(v.z) * 20};
    }
    const auto count = p.vertices.entries();
    // The angles are all zero, but the call is still needed: it fills transformedVertices, which
    // the next two steps work on. Translation has to precede projection, because projection
    // depends on the final depth.
    render3d::rotateVertices(render3d::modelVertices.data(), render3d::transformedVertices.data(),
                             count, 0, 0, 0);
    render3d::translateVertices(count, 0, 0, depth);
    render3d::projectVertices(count, 8);
    std::vector<bool> drawn;
    for (int f = 1; f <= p.faces.entries(); ++f) {
        const auto& a = render3d::transformedVertices[static_cast<std::size_t>(p.corner(f, 0) - 1)];
        const auto& b = render3d::transformedVertices[static_cast<std::size_t>(p.corner(f, 1) - 1)];
        const auto& c = render3d::transformedVertices[static_cast<std::size_t>(p.corner(f, 2) - 1)];
        // In wrapping 32-bit arithmetic, as the renderer forms it.
        using common::mul32;
        using common::sub32;
        // This is twice the signed area of the projected triangle. Corners a = (10, 0), b = (0,
        // 10), c = (0, 0) give 100; exchanging a and b gives -100. The sign therefore shows which
        // side of the face is in view.
        const std::int32_t area =
            sub32(mul32(sub32(a.x, c.x), sub32(b.y, c.y)), mul32(sub32(b.x, c.x), sub32(a.y, c.y)));
        // An area of 0, a face seen edge-on, counts as not drawn. Face f is stored at index f - 1.
        drawn.push_back(area >= 1);
    }
    return drawn;
}

TEST(MeshTables, TheRendererDrawsTheCapsNearSideAndCullsItsFarSide) {
    // The cap at depth 3000 in front of the viewer: its face at z 22 is the
    // near one, its face at z 25 the far one.
    const Piece cap = pieceNamed("cap");
    const auto drawn = drawnFaces(cap, 3000);
    // All three corners must lie in the plane, which keeps the faces joining the cap's two sides
    // out of both counts.
    auto allAt = [&](int f, double z) {
        return cap.at(cap.corner(f, 0)).z == z && cap.at(cap.corner(f, 1)).z == z &&
               cap.at(cap.corner(f, 2)).z == z;
    };
    int nearFaces = 0, nearDrawn = 0, farFaces = 0, farDrawn = 0;
    for (int f = 1; f <= cap.faces.entries(); ++f) {
        const bool isDrawn = drawn[static_cast<std::size_t>(f - 1)];
        // The comma operator keeps both updates under the one condition, and adding the bool
        // counts 1 for a drawn face.
        if (allAt(f, 22)) ++nearFaces, nearDrawn += isDrawn;
        if (allAt(f, 25)) ++farFaces, farDrawn += isDrawn;
    }
    EXPECT_EQ(nearFaces, 30);  // a fan of 10 and a band of 20 on each side
    EXPECT_EQ(nearDrawn, 30);
    // Without this count, a cap with no faces found at z 25 would also satisfy the check that none
    // were drawn.
    EXPECT_EQ(farFaces, 30);
    EXPECT_EQ(farDrawn, 0);
}

TEST(MeshTables, FromItsCentreTheRendererDrawsEveryFaceOfTheSphereAhead) {
    const Piece sphere = pieceNamed("sphere");
    // Depth 0 leaves the sphere centred on the viewer.
    const auto drawn = drawnFaces(sphere, 0);
    int ahead = 0;
    for (int f = 1; f <= sphere.faces.entries(); ++f) {
        // Faces with a corner at or behind the viewer's plane have no proper projection, so only
        // those wholly ahead are judged.
        const bool inFront = sphere.at(sphere.corner(f, 0)).z > 0 &&
                             sphere.at(sphere.corner(f, 1)).z > 0 &&
                             sphere.at(sphere.corner(f, 2)).z > 0;
        if (!inFront) continue;
        ++ahead;
        EXPECT_TRUE(drawn[static_cast<std::size_t>(f - 1)]) << "face " << f;
    }
    // Guards against a loop that skipped nearly everything: more than 100 of the sphere's 324
    // faces must have been judged.
    EXPECT_GT(ahead, 100);
}

}  // namespace
