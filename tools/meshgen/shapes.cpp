// Geometry of the seventeen pieces. Sizes are in table units (the builders
// scale them); the front side of every face is chosen by the direction given
// to addFace, which is the piece's outside, or for the walls the viewer
// stands inside of (plates, rim, panels, sphere) the side toward the viewer.
#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace meshgen {
namespace {

constexpr double turn = 2.0 * std::numbers::pi;
const Vec axisX{1, 0, 0};
const Vec axisY{0, 1, 0};
const Vec axisZ{0, 0, 1};

/// A profile point of a surface of revolution: distance from the axis and
/// position along it.
struct ProfilePoint {
    double radius, along;
};

/// Where a surface of revolution sits: a point on its axis, the axis direction,
/// and two unit vectors across it (angle 0 along `across1`).
struct RevolveFrame {
    Vec origin;
    Vec axis;
    Vec across1;
    Vec across2;
};

const RevolveFrame aboutZ{{0, 0, 0}, axisZ, axisX, axisY};

Vec onFrame(const RevolveFrame& f, double radius, double along, double angle) {
    return f.origin + f.axis * along + f.across1 * (radius * std::cos(angle)) +
           f.across2 * (radius * std::sin(angle));
}

/// The nearest point on the frame's axis line to p.
Vec axisFoot(const RevolveFrame& f, Vec p) {
    return f.origin + f.axis * dot(p - f.origin, f.axis);
}

/// Sweeps `profile` in `steps` equal steps of a full turn, optionally after one
/// vertex at `centre` joined to the first profile point by a fan. Vertices go
/// centre first, then profile by profile. `front` gives, for a face centroid,
/// the direction its front side must face.
template <class Front>
void revolve(Piece& piece, const RevolveFrame& frame, const std::vector<ProfilePoint>& profile,
             int steps, std::optional<Vec> centre, Front front) {
    const int first = static_cast<int>(piece.vertices.size());
    int ringStart = first;
    std::optional<int> hub;
    if (centre) {
        hub = piece.addVertex(*centre);
        ringStart = first + 1;
    }
    const int n = static_cast<int>(profile.size());
    for (int s = 0; s < steps; ++s) {
        for (const auto& p : profile)
            piece.addVertex(onFrame(frame, p.radius, p.along, turn * s / steps));
    }
    auto at = [&](int s, int j) { return ringStart + (s % steps) * n + j; };
    auto add = [&](int a, int b, int c) {
        const Vec mid = (piece.at(a) + piece.at(b) + piece.at(c)) * (1.0 / 3.0);
        piece.addFace(a, b, c, front(mid));
    };
    if (hub) {
        for (int s = 0; s < steps; ++s) add(*hub, at(s, 0), at(s + 1, 0));
    }
    for (int s = 0; s < steps; ++s) {
        for (int j = 0; j + 1 < n; ++j) {
            add(at(s, j), at(s + 1, j), at(s + 1, j + 1));
            add(at(s, j), at(s + 1, j + 1), at(s, j + 1));
        }
    }
}

/// A rod about the frame's axis: every front side faces away from the axis.
void rod(Piece& piece, const RevolveFrame& frame, const std::vector<ProfilePoint>& profile,
         int steps) {
    revolve(piece, frame, profile, steps, std::nullopt,
            [&](Vec c) { return c - axisFoot(frame, c); });
}

/// One cross-section of a tube: its centre and two unit vectors spanning it.
struct Ring {
    Vec centre, across1, across2, tangent;
};

enum class TubeEnds { open, fan, centreFan, loop };

/// Rings of `sides` vertices of radius `radius` around each ring centre, ring
/// by ring, joined by quads; the ends either stay open, are closed by a fan
/// over the ring's own vertices, by a fan about a centre vertex appended after
/// all rings (start centre, then end centre), or the last ring joins the first.
void tube(Piece& piece, const std::vector<Ring>& rings, int sides, double radius, TubeEnds ends) {
    const int first = static_cast<int>(piece.vertices.size());
    for (const auto& r : rings) {
        for (int j = 0; j < sides; ++j) {
            const double a = turn * j / sides;
            piece.addVertex(r.centre + r.across1 * (radius * std::cos(a)) +
                            r.across2 * (radius * std::sin(a)));
        }
    }
    const int count = static_cast<int>(rings.size());
    auto at = [&](int i, int j) { return first + (i % count) * sides + (j % sides); };
    const int segments = ends == TubeEnds::loop ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        const Vec c0 = rings[static_cast<std::size_t>(i)].centre;
        const Vec c1 = rings[static_cast<std::size_t>((i + 1) % count)].centre;
        // Outward is away from the centre line's nearest point on this segment.
        auto outward = [&](int a, int b, int c) {
            const Vec mid = (piece.at(a) + piece.at(b) + piece.at(c)) * (1.0 / 3.0);
            const Vec d = c1 - c0;
            const double t = std::clamp(dot(mid - c0, d) / dot(d, d), 0.0, 1.0);
            return mid - (c0 + d * t);
        };
        for (int j = 0; j < sides; ++j) {
            const int a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            piece.addFace(a, b, c, outward(a, b, c));
            piece.addFace(a, c, d, outward(a, c, d));
        }
    }
    if (ends == TubeEnds::fan) {
        for (int end = 0; end < 2; ++end) {
            const int i = end == 0 ? 0 : count - 1;
            const Vec out = rings[static_cast<std::size_t>(i)].tangent * (end == 0 ? -1.0 : 1.0);
            for (int j = 1; j + 1 < sides; ++j)
                piece.addFace(at(i, 0), at(i, j), at(i, j + 1), out);
        }
    }
    if (ends == TubeEnds::centreFan) {
        const int startCentre = piece.addVertex(rings.front().centre);
        const int endCentre = piece.addVertex(rings.back().centre);
        for (int end = 0; end < 2; ++end) {
            const int i = end == 0 ? 0 : count - 1;
            const int centre = end == 0 ? startCentre : endCentre;
            const Vec out = rings[static_cast<std::size_t>(i)].tangent * (end == 0 ? -1.0 : 1.0);
            for (int j = 0; j < sides; ++j) piece.addFace(centre, at(i, j), at(i, j + 1), out);
        }
    }
}

/// Completes a ring from its centre, tangent and a reference direction across
/// it (made perpendicular to the tangent here).
Ring ringAround(Vec centre, Vec tangent, Vec reference) {
    const Vec t = normalised(tangent);
    const Vec n = normalised(reference - t * dot(reference, t));
    return {centre, n, cross(t, n), t};
}

}  // namespace

// ---- greetings object -----------------------------------------------------

Piece greetRim() {
    Piece p{.name = "greetRimVerts"};
    constexpr double radius = 121.5;
    const double levels[] = {-26, -17, -8, 0, 8, 17, 26};
    std::vector<ProfilePoint> profile;
    for (double z : levels) profile.push_back({radius, z});
    // The viewer of the greetings scene stands inside the rim: its front faces the axis.
    revolve(p, aboutZ, profile, 10, std::nullopt, [](Vec c) { return Vec{-c.x, -c.y, 0}; });
    return p;
}

Piece greetPeg() {
    Piece p{.name = "greetPegVerts"};
    const RevolveFrame line{{80.5, 0, 0}, axisZ, axisX, axisY};
    rod(p, line,
        {{7, -25},
         {7, -22},
         {5, -20},
         {5, -12},
         {5, -4},
         {6, 0},
         {5, 4},
         {5, 12},
         {5, 20},
         {7, 22},
         {7, 25}},
        8);
    return p;
}

Piece greetPlate() {
    Piece p{.name = "greetPlateVerts"};
    std::vector<ProfilePoint> profile;
    for (int k = 1; k <= 9; ++k) profile.push_back({14.0 * k, -25});
    profile.push_back({126, -36});
    // Seen from between the two plates: the front of the lower one faces up,
    // and continues round the dropped edge to its outer side.
    revolve(p, aboutZ, profile, 10, Vec{0, 0, -25}, [](Vec c) { return c - Vec{0, 0, -200}; });
    return p;
}

Piece greetCap() {
    Piece p{.name = "greetCapVerts"};
    constexpr int sides = 10;
    constexpr double outer = 19, inner = 9.5;
    const double faces[2] = {25, 22};
    int centre[2], ring[2][2];
    for (int f = 0; f < 2; ++f) {
        centre[f] = p.addVertex({0, 0, faces[f]});
        for (int r = 0; r < 2; ++r) {
            ring[f][r] = static_cast<int>(p.vertices.size());
            const double radius = r == 0 ? inner : outer;
            for (int s = 0; s < sides; ++s) {
                const double a = turn * s / sides;
                p.addVertex({radius * std::cos(a), radius * std::sin(a), faces[f]});
            }
        }
    }
    const Vec middle{0, 0, (faces[0] + faces[1]) / 2};
    auto add = [&](int a, int b, int c) {
        p.addFace(a, b, c, (p.at(a) + p.at(b) + p.at(c)) * (1.0 / 3.0) - middle);
    };
    auto at = [&](int start, int s) { return start + s % sides; };
    for (int f = 0; f < 2; ++f) {
        for (int s = 0; s < sides; ++s) add(centre[f], at(ring[f][0], s), at(ring[f][0], s + 1));
        for (int s = 0; s < sides; ++s) {
            add(at(ring[f][0], s), at(ring[f][1], s), at(ring[f][1], s + 1));
            add(at(ring[f][0], s), at(ring[f][1], s + 1), at(ring[f][0], s + 1));
        }
    }
    for (int s = 0; s < sides; ++s) {
        add(at(ring[0][1], s), at(ring[1][1], s), at(ring[1][1], s + 1));
        add(at(ring[0][1], s), at(ring[1][1], s + 1), at(ring[0][1], s + 1));
    }
    return p;
}

Piece greetHub() {
    Piece p{.name = "greetHubVerts"};
    // Terraces falling outward, each a flat ring and a bevel, to the open rim at z -24.
    revolve(p, aboutZ,
            {{5, -12},
             {19, -12},
             {21, -14},
             {26, -14},
             {28, -16},
             {32, -16},
             {34, -18},
             {37, -18},
             {39, -20},
             {42, -21},
             {42, -24}},
            10, Vec{0, 0, -12}, [](Vec c) {
                return c - Vec{0, 0, -60};
            });
    return p;
}

Piece greetCoil(int which) {
    // With the tube's radius of 3 the coils reach 59, 80 and 103 table units
    // from the axis, x and y within +-236, +-320 and +-412 after the scale of 4.
    static constexpr double helixRadius[3] = {56, 77, 100};
    static constexpr double phase[3] = {0.0, 0.35, 0.7};  // turns, so the coils do not line up
    constexpr int rings = 32, sides = 6, turns = 5;
    constexpr double tubeRadius = 3, zLow = -69, zHigh = 124;
    const double r = helixRadius[which - 1];
    Piece p{.name = "greetCoilVerts" + std::to_string(which)};
    std::vector<Ring> path;
    for (int i = 0; i < rings; ++i) {
        const double t = static_cast<double>(i) / (rings - 1);
        // The angle falls as z rises.
        const double a = turn * (phase[which - 1] - turns * t);
        const double dA = -turn * turns;
        const Vec centre{r * std::cos(a), r * std::sin(a), zLow + (zHigh - zLow) * t};
        const Vec tangent{-r * std::sin(a) * dA, r * std::cos(a) * dA, zHigh - zLow};
        path.push_back(ringAround(centre, tangent, {std::cos(a), std::sin(a), 0}));
    }
    tube(p, path, sides, tubeRadius, TubeEnds::fan);
    return p;
}

// ---- final object ---------------------------------------------------------

Piece finalBar() {
    Piece p{.name = "finalBarVerts"};
    const RevolveFrame line{{0, 0, 116}, axisX, axisY, axisZ};
    rod(p, line,
        {{7.5, -124},
         {8, -121},
         {5, -118},
         {5, -100},
         {5, -81.5},
         {5, -63},
         {5, -45},
         {8, -42},
         {7, -39}},
        8);
    return p;
}

Piece finalPost() {
    Piece p{.name = "finalPostVerts"};
    const RevolveFrame line{{104.5, -105, 0}, axisZ, axisX, axisY};
    std::vector<ProfilePoint> profile{{16.5, -126}, {16.5, -121}, {13.5, -118}};
    for (int k = -4; k <= 4; ++k) profile.push_back({13.5, 22.5 * k});
    profile.insert(profile.end(), {{13.5, 118}, {16.5, 121}, {16.5, 126}});
    rod(p, line, profile, 10);
    return p;
}

Piece finalBrace() {
    Piece p{.name = "finalBraceVerts"};
    constexpr int rings = 6, sides = 6;
    constexpr double bend = 63, tubeRadius = 12, edge = -126, plane = -2;
    std::vector<Ring> path;
    for (int i = 0; i < rings; ++i) {
        // From the wall y = -126 (angle 0, centre at x = -63) round to the
        // wall x = -126.
        const double a = turn / 4 * i / (rings - 1);
        const Vec radial{std::cos(a), std::sin(a), 0};
        const Vec centre = Vec{edge, edge, plane} + radial * bend;
        path.push_back(ringAround(centre, {-std::sin(a), std::cos(a), 0}, radial));
    }
    tube(p, path, sides, tubeRadius, TubeEnds::centreFan);
    return p;
}

Piece finalPanel() {
    Piece p{.name = "finalPanelVerts"};
    constexpr int cells = 4;
    constexpr double half = 125, wall = -124;
    for (int row = 0; row <= cells; ++row) {
        for (int col = 0; col <= cells; ++col) {
            p.addVertex({-half + 2 * half * col / cells, wall, -half + 2 * half * row / cells});
        }
    }
    // The final scene looks at the box from inside: panels face the centre.
    const Vec inward{0, 1, 0};
    auto at = [](int row, int col) { return row * (cells + 1) + col; };
    for (int row = 0; row < cells; ++row) {
        for (int col = 0; col < cells; ++col) {
            p.addFace(at(row, col), at(row, col + 1), at(row + 1, col + 1), inward);
            p.addFace(at(row, col), at(row + 1, col + 1), at(row + 1, col), inward);
        }
    }
    return p;
}

Piece finalCross() {
    Piece p{.name = "finalCrossVerts"};
    // One arm of the outline, counter-clockwise about z, from its inner corner
    // round the tip to just before the next arm's inner corner.
    const std::pair<double, double> arm[] = {{21, -21}, {34, -21},     {47, -21}, {60, -21},
                                             {72, -21}, {74.5, -10.5}, {76, 0},   {74.5, 10.5},
                                             {72, 21},  {60, 21},      {47, 21},  {34, 21}};
    std::vector<std::pair<double, double>> outline;
    for (int q = 0; q < 4; ++q) {
        const double c = std::cos(turn * q / 4), s = std::sin(turn * q / 4);
        for (auto [x, y] : arm)
            outline.push_back({std::round(x * c - y * s), std::round(x * s + y * c)});
    }
    constexpr int holeSides = 12;
    constexpr double holeRadius = 20.5;
    std::vector<std::pair<double, double>> hole;
    for (int j = 0; j < holeSides; ++j) {
        const double a = turn * j / holeSides;
        hole.push_back({holeRadius * std::cos(a), holeRadius * std::sin(a)});
    }
    const double layers[3] = {8, -1, -13};  // top, middle, bottom
    const int outlineCount = static_cast<int>(outline.size());
    const int perLayer = outlineCount + holeSides;
    for (double z : layers) {
        for (auto [x, y] : outline) p.addVertex({x, y, z});
        for (auto [x, y] : hole) p.addVertex({x, y, z});
    }
    auto o = [&](int layer, int i) { return layer * perLayer + (i % outlineCount); };
    auto h = [&](int layer, int j) { return layer * perLayer + outlineCount + (j % holeSides); };
    // Top and bottom: the ring between outline and hole, zipped by angle.
    // The outline starts at -45 degrees (an inner corner), the hole at 0.
    auto angleOf = [](std::pair<double, double> q, double floor) {
        double a = std::atan2(q.second, q.first);
        while (a < floor) a += turn;
        return a;
    };
    for (int layer : {0, 2}) {
        const Vec front{0, 0, layer == 0 ? 1.0 : -1.0};
        const double start = angleOf(outline[0], -turn);
        // Hole index 11 (at -30 degrees) is the first hole point after the outline's start.
        int i = 0, j = 0;
        const int jStart = holeSides - 1;
        auto holeAngle = [&](int k) {
            return angleOf(hole[static_cast<std::size_t>((jStart + k) % holeSides)], start) +
                   (k >= holeSides ? turn : 0.0);
        };
        auto outlineAngle = [&](int k) {
            return angleOf(outline[static_cast<std::size_t>(k % outlineCount)], start) +
                   (k >= outlineCount ? turn : 0.0);
        };
        // Angles are compared in whole nanoradians: an outline point and a hole
        // point on the same ray (at 0, 90, 180 and 270 degrees) then tie on every
        // machine, however its floating point rounds the last bits of atan2.
        const auto quantum = [](double angle) { return std::llround(angle * 1e9); };
        while (i < outlineCount || j < holeSides) {
            const bool stepOutline =
                j >= holeSides ||
                (i < outlineCount && quantum(outlineAngle(i + 1)) <= quantum(holeAngle(j + 1)));
            if (stepOutline) {
                p.addFace(o(layer, i), o(layer, i + 1), h(layer, jStart + j), front);
                ++i;
            } else {
                p.addFace(o(layer, i), h(layer, jStart + j + 1), h(layer, jStart + j), front);
                ++j;
            }
        }
    }
    // Walls: outline walls face away from the plate, hole walls toward the axis.
    for (int layer = 0; layer < 2; ++layer) {
        for (int i = 0; i < outlineCount; ++i) {
            const auto [x0, y0] = outline[static_cast<std::size_t>(i)];
            const auto [x1, y1] = outline[static_cast<std::size_t>((i + 1) % outlineCount)];
            const Vec out{y1 - y0, x0 - x1, 0};  // right of a counter-clockwise walk
            p.addFace(o(layer, i), o(layer, i + 1), o(layer + 1, i + 1), out);
            p.addFace(o(layer, i), o(layer + 1, i + 1), o(layer + 1, i), out);
        }
        for (int j = 0; j < holeSides; ++j) {
            const auto [x0, y0] = hole[static_cast<std::size_t>(j)];
            const auto [x1, y1] = hole[static_cast<std::size_t>((j + 1) % holeSides)];
            const Vec in{-(x0 + x1), -(y0 + y1), 0};
            p.addFace(h(layer, j), h(layer, j + 1), h(layer + 1, j + 1), in);
            p.addFace(h(layer, j), h(layer + 1, j + 1), h(layer + 1, j), in);
        }
    }
    return p;
}

Piece finalAxle() {
    Piece p{.name = "finalAxleVerts"};
    std::vector<ProfilePoint> profile{{17, -110}, {18, -107}, {18, -103}, {14, -101}};
    for (int k = -6; k <= 6; ++k) profile.push_back({14, 15.0 * k});
    profile.insert(profile.end(), {{14, 99}, {18, 101}, {18, 105}, {17, 108}});
    rod(p, aboutZ, profile, 10);
    return p;
}

Piece finalEnd() {
    Piece p{.name = "finalEndVerts"};
    revolve(p, aboutZ,
            {{5, -109},
             {10, -109},
             {16, -109},
             {22, -109},
             {28, -109},
             {34, -109},
             {38, -109},
             {38, -117},
             {38, -125}},
            10, Vec{0, 0, -109}, [](Vec c) {
                return c - Vec{0, 0, -160};
            });
    return p;
}

// ---- twin objects ---------------------------------------------------------

Piece twinKnot() {
    Piece p{.name = "twinKnotVerts"};
    constexpr int rings = 17, sides = 9;
    constexpr double tubeRadius = 12.5;
    // A trefoil on a torus about z: twice round the axis while going three
    // times round the torus's core circle, which swings the curve in and out
    // and up and down.
    constexpr double core = 85, swing = 65, lift = 80, twist = 0.125;
    auto curve = [&](double t) {
        const double a = 2 * t + turn * twist, b = 3 * t;
        const double r = core + swing * std::cos(b);
        return Vec{r * std::cos(a), r * std::sin(a), lift * std::sin(b)};
    };
    auto coreOf = [&](double t) {
        const double a = 2 * t + turn * twist;
        return Vec{core * std::cos(a), core * std::sin(a), 0};
    };
    // Fit the ring centres' box to the extents, centred on the axis: x to
    // +-122, y to +-127, z to +-93, less the tube.
    const Vec target{122 - tubeRadius, 127 - tubeRadius, 93 - tubeRadius};
    Vec low{1e9, 1e9, 1e9}, high{-1e9, -1e9, -1e9};
    for (int i = 0; i < rings; ++i) {
        const Vec c = curve(turn * i / rings);
        low = {std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
        high = {std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z)};
    }
    const Vec middle = (low + high) * 0.5;
    const Vec fit{2 * target.x / (high.x - low.x), 2 * target.y / (high.y - low.y),
                  2 * target.z / (high.z - low.z)};
    auto scaled = [&](Vec v) {
        const Vec d = v - middle;
        return Vec{d.x * fit.x, d.y * fit.y, d.z * fit.z};
    };
    std::vector<Ring> path;
    for (int i = 0; i < rings; ++i) {
        const double t = turn * i / rings;
        const Vec prev = scaled(curve(turn * (i - 1) / rings)),
                  next = scaled(curve(turn * (i + 1) / rings));
        const Vec centre = scaled(curve(t));
        path.push_back(ringAround(centre, next - prev, centre - scaled(coreOf(t))));
    }
    tube(p, path, sides, tubeRadius, TubeEnds::loop);
    return p;
}

Piece twinSphere() {
    Piece p{.name = "twinSphereVerts"};
    constexpr int rings = 9, segments = 18;
    constexpr double wanted = 129.5, nearest = 127.0, farthest = 132.0;
    // Each vertex is the integer point closest to the wanted radius along its
    // direction that stays in the byte range and within 127..132 of the centre.
    auto place = [&](Vec dir) {
        const double largest = std::max({std::abs(dir.x), std::abs(dir.y), std::abs(dir.z)});
        const Vec goal = dir * std::min(wanted, byteLimit / largest);
        Vec best{};
        double bestError = 1e9;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const Vec c{std::round(goal.x) + dx, std::round(goal.y) + dy,
                                std::round(goal.z) + dz};
                    const double r = length(c);
                    if (std::max({std::abs(c.x), std::abs(c.y), std::abs(c.z)}) > byteLimit)
                        continue;
                    if (r < nearest || r > farthest) continue;
                    const double error = length(c - goal);
                    if (error < bestError) bestError = error, best = c;
                }
        return best;
    };
    const int north = p.addVertex(place({0, 0, 1}));
    for (int i = 1; i <= rings; ++i) {
        const double polar = std::numbers::pi * i / (rings + 1);
        for (int s = 0; s < segments; ++s) {
            // Every other ring turned by half a step, so the bands zigzag evenly.
            const double a = turn * (s + 0.5 * (i % 2)) / segments;
            p.addVertex(place(
                {std::sin(polar) * std::cos(a), std::sin(polar) * std::sin(a), std::cos(polar)}));
        }
    }
    const int south = p.addVertex(place({0, 0, -1}));
    auto at = [&](int i, int s) { return 1 + (i - 1) * segments + (s % segments); };
    // The twin scene's viewer is inside the sphere: every front side faces the centre.
    auto add = [&](int a, int b, int c) {
        p.addFace(a, b, c, (p.at(a) + p.at(b) + p.at(c)) * (-1.0 / 3.0));
    };
    for (int s = 0; s < segments; ++s) add(north, at(1, s), at(1, s + 1));
    for (int i = 1; i < rings; ++i) {
        for (int s = 0; s < segments; ++s) {
            // Split each quad along the diagonal that follows the half-step offset.
            const int a = at(i, s), b = at(i, s + 1), c = at(i + 1, s), d = at(i + 1, s + 1);
            if (i % 2 == 1) {
                add(a, d, b);
                add(a, c, d);
            } else {
                add(a, c, b);
                add(b, c, d);
            }
        }
    }
    for (int s = 0; s < segments; ++s) add(south, at(rings, s + 1), at(rings, s));
    return p;
}

}  // namespace meshgen
