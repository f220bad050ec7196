// The seventeen pieces of the mesh tables as test fixtures: each piece's own
// vertex and face table, read back as numbers, with geometry helpers.
#pragma once

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "meshes/mesh_format.h"

namespace meshes_test {

struct Point {
    double x, y, z;
};

inline Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline double dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Point cross(Point a, Point b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

/// A piece: its tables and whether its surface is closed.
struct Piece {
    std::string name;
    meshes::MeshVertexTable vertices;
    meshes::MeshFaceTable faces;
    bool closed;

    /// Entry k (1-based) of the vertex table in table units.
    Point at(int k) const {
        const auto v = [&](std::size_t axis) {
            return static_cast<double>(vertices.value(static_cast<std::uint16_t>(k), axis));
        };
        return {v(0), v(1), v(2)};
    }
    /// Corner c (0..2) of face f (1-based) as a 1-based vertex number.
    int corner(int f, int c) const {
        return faces.corner(static_cast<std::uint16_t>(f), static_cast<std::size_t>(c));
    }
    Point centroid(int f) const {
        const Point a = at(corner(f, 0)), b = at(corner(f, 1)), c = at(corner(f, 2));
        return {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    }
    /// The normal of the side the renderer draws: corners clockwise on screen
    /// (rows downward) after dividing x and y by depth z means the right-handed
    /// cross product (B - A) x (C - A) points away from the viewer, so the drawn
    /// side is its opposite.
    Point frontNormal(int f) const {
        const Point a = at(corner(f, 0)), b = at(corner(f, 1)), c = at(corner(f, 2));
        const Point n = cross(b - a, c - a);
        return {-n.x, -n.y, -n.z};
    }
    /// Six times the enclosed volume counted with the front normals: positive
    /// when the front sides face out, negative when they face in.
    double frontVolume() const {
        double sum = 0;
        for (int f = 1; f <= faces.entries(); ++f) {
            const Point a = at(corner(f, 0)), b = at(corner(f, 1)), c = at(corner(f, 2));
            sum -= dot(a, cross(b, c));
        }
        return sum;
    }
    /// How many faces walk each directed edge (from, to).
    std::map<std::pair<int, int>, int> directedEdges() const {
        std::map<std::pair<int, int>, int> edges;
        for (int f = 1; f <= faces.entries(); ++f) {
            for (int c = 0; c < 3; ++c) ++edges[{corner(f, c), corner(f, (c + 1) % 3)}];
        }
        return edges;
    }
    /// The edges that only one face uses.
    std::vector<std::pair<int, int>> boundaryEdges() const {
        const auto edges = directedEdges();
        std::vector<std::pair<int, int>> open;
        for (const auto& [e, n] : edges) {
            if (!edges.contains({e.second, e.first})) open.push_back(e);
        }
        return open;
    }
};

/// All seventeen pieces, the coils each with the shared coil face table.
inline std::vector<Piece> allPieces() {
    using meshes::faceTable;
    using meshes::vertexTable;
    return {
        {"rim", vertexTable(data::greetRimVerts), faceTable(data::greetRimFaces), false},
        {"peg", vertexTable(data::greetPegVerts), faceTable(data::greetPegFaces), false},
        {"plate", vertexTable(data::greetPlateVerts), faceTable(data::greetPlateFaces), false},
        {"cap", vertexTable(data::greetCapVerts), faceTable(data::greetCapFaces), true},
        {"hub", vertexTable(data::greetHubVerts), faceTable(data::greetHubFaces), false},
        {"coil1", vertexTable(data::greetCoilVerts1), faceTable(data::greetCoilFaces), true},
        {"coil2", vertexTable(data::greetCoilVerts2), faceTable(data::greetCoilFaces), true},
        {"coil3", vertexTable(data::greetCoilVerts3), faceTable(data::greetCoilFaces), true},
        {"bar", vertexTable(data::finalBarVerts), faceTable(data::finalBarFaces), false},
        {"post", vertexTable(data::finalPostVerts), faceTable(data::finalPostFaces), false},
        {"brace", vertexTable(data::finalBraceVerts), faceTable(data::finalBraceFaces), true},
        {"panel", vertexTable(data::finalPanelVerts), faceTable(data::finalPanelFaces), false},
        {"cross", vertexTable(data::finalCrossVerts), faceTable(data::finalCrossFaces), true},
        {"axle", vertexTable(data::finalAxleVerts), faceTable(data::finalAxleFaces), false},
        {"end", vertexTable(data::finalEndVerts), faceTable(data::finalEndFaces), false},
        {"knot", vertexTable(data::twinKnotVerts), faceTable(data::twinKnotFaces), true},
        {"sphere", vertexTable(data::twinSphereVerts), faceTable(data::twinSphereFaces), true},
    };
}

inline Piece pieceNamed(const std::string& name) {
    for (const Piece& p : allPieces()) {
        if (p.name == name) return p;
    }
    return {};
}

}  // namespace meshes_test
