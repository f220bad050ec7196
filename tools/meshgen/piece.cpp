// Rounding, winding and the structural checks of a generated mesh piece.
#include "piece.h"

#include <cmath>
#include <map>
#include <utility>

namespace meshgen {

Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(Vec a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(Vec a) {
    return std::sqrt(dot(a, a));
}
// The vector must not be zero: 1/0 is infinite, and 0 times infinity makes NaN components.
Vec normalised(Vec a) {
    return a * (1.0 / length(a));
}

// The length is twice the triangle's area, so a flat triangle gives zero. Corners (0,0,0),
// (1,0,0), (0,1,0) give (0,0,-1).
Vec frontNormal(Vec a, Vec b, Vec c) {
    return cross(b - a, c - a) * -1.0;
}

int Piece::addVertex(Vec p) {
    // lround takes halves away from zero: 121.5 becomes 122, -121.5 becomes -122.
    const std::array<int, 3> q{static_cast<int>(std::lround(p.x)),
                               static_cast<int>(std::lround(p.y)),
                               static_cast<int>(std::lround(p.z))};
    for (int v : q) {
        if ((v < -byteLimit || v > byteLimit) && problem.empty()) {
            problem =
                name + ": vertex " + std::to_string(vertices.size() + 1) + " leaves -127..127";
        }
    }
    // Appended even when out of range, so the indices callers compute ahead still match.
    vertices.push_back(q);
    return static_cast<int>(vertices.size()) - 1;
}

// An index outside the list throws, negative ones too, since the cast makes them huge.
Vec Piece::at(int i) const {
    const auto& v = vertices.at(static_cast<std::size_t>(i));
    return {static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2])};
}

void Piece::addFace(int a, int b, int c, Vec front) {
    // Winding is decided on the rounded coordinates, which are what the renderer sees.
    const double side = dot(frontNormal(at(a), at(b), at(c)), front);
    if (side == 0.0 && problem.empty()) {
        problem = name + ": face " + std::to_string(faces.size() + 1) + " is flat or edge-on";
    }
    // Swapping two corners reverses the normal. With the frontNormal example and front (0,0,1),
    // side is -1, so the face is stored as 1, 3, 2.
    if (side < 0.0) std::swap(b, c);
    faces.push_back({a + 1, b + 1, c + 1});
}

Vec Piece::centroid(std::size_t f) const {
    const auto& face = faces.at(f);
    return (at(face[0] - 1) + at(face[1] - 1) + at(face[2] - 1)) * (1.0 / 3.0);
}

// A problem recorded while building is kept; these checks only fill an empty one.
void checkPiece(Piece& piece, std::size_t vertexCount, std::size_t faceCount, bool closed) {
    auto fail = [&](const std::string& what) {
        if (piece.problem.empty()) piece.problem = piece.name + ": " + what;
    };
    if (piece.vertices.size() != vertexCount)
        fail(std::to_string(piece.vertices.size()) + " vertices");
    if (piece.faces.size() != faceCount) fail(std::to_string(piece.faces.size()) + " faces");
    // Counts how often each edge is walked from its first corner to its second. Consistently wound
    // neighbours walk a shared edge in opposite directions, so a third face on it must repeat one.
    std::map<std::pair<int, int>, int> directed;
    for (const auto& f : piece.faces) {
        for (int k = 0; k < 3; ++k) {
            const int a = f[k], b = f[(k + 1) % 3];
            if (a < 1 || a > static_cast<int>(vertexCount)) fail("vertex number out of range");
            if (a == b) fail("face with a repeated corner");
            if (++directed[{a, b}] > 1)
                fail("edge " + std::to_string(a) + "-" + std::to_string(b) +
                     " walked twice the same way");
        }
    }
    if (closed) {
        for (const auto& [edge, count] : directed) {
            // No direction occurs twice in a piece that passed above, so finding the reverse means
            // exactly two faces share the edge.
            if (!directed.contains({edge.second, edge.first})) {
                fail("open edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second));
            }
        }
    }
}

}  // namespace meshgen
