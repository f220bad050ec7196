// A mesh piece as the generator builds it: vertices rounded to table bytes
// as they are added, faces wound from a wanted front direction, and the
// checks every table must pass before it is written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace meshgen {

/// A point or direction in table units (double precision, before rounding).
struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec operator+(Vec a, Vec b);
Vec operator-(Vec a, Vec b);
Vec operator*(Vec a, double s);
double dot(Vec a, Vec b);
Vec cross(Vec a, Vec b);
double length(Vec a);
Vec normalised(Vec a);

/// The largest magnitude a table byte may hold.
inline constexpr int byteLimit = 127;

struct Piece {
    std::string name{};
    std::vector<std::array<int, 3>> vertices{};  ///< rounded table values, -127..127
    std::vector<std::array<int, 3>> faces{};     ///< 1-based vertex numbers, front side wound
    std::string problem{};  ///< first fault found while building; empty if none

    /// Rounds p to the nearest integers and appends it; returns its 0-based index.
    /// A value outside -127..127 is recorded as a problem.
    int addVertex(Vec p);

    /// Appends the triangle of 0-based vertices a, b, c, ordering its corners
    /// so that its front side (see frontNormal) points along `front`. A face of
    /// zero area, or one edge-on to `front`, is recorded as a problem.
    void addFace(int a, int b, int c, Vec front);

    /// Centroid of face f (0-based) in table units.
    Vec centroid(std::size_t f) const;

    /// Position of 0-based vertex i.
    Vec at(int i) const;
};

/// The renderer draws a face when its corners run clockwise on the screen
/// (rows growing downward) after a projection that keeps x and y and divides by
/// depth z. For corners A, B, C that holds exactly when A . ((B - A) x (C - A)) > 0,
/// i.e. when the right-handed cross product points away from the viewer. The
/// side the renderer shows is therefore the one opposite that cross product.
Vec frontNormal(Vec a, Vec b, Vec c);

/// Checks the piece's structure: entry counts, every number in range, no edge
/// walked twice in the same direction (so the winding is consistent), and, for a
/// closed piece, every edge shared by exactly two faces. Records the first fault.
void checkPiece(Piece& piece, std::size_t vertexCount, std::size_t faceCount, bool closed);

}  // namespace meshgen
