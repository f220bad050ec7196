// The page's inspector panel (web/page/vorla-inspector.js) reads the capture
// of the refresh shown through these exports: vorla_inspect_arm sets the
// capture's taps, vorla_inspect_publish hands each part of the capture to
// Module.inspector.receive(name, copy) as a typed array. Both only read.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "inspect/capture.h"
#include "inspect/cues.h"

namespace {

// clang-format off
EM_JS(void, jsReceiveBytes, (const char* name, const std::uint8_t* bytes, int count), {
    Module.inspector.receive(UTF8ToString(name), HEAPU8.slice(bytes, bytes + count));
});
EM_JS(void, jsReceiveText, (const char* name, const char* text), {
    Module.inspector.receive(UTF8ToString(name), UTF8ToString(text));
});
EM_JS(void, jsReceiveInts, (const char* name, const std::int32_t* ints, int count), {
    Module.inspector.receive(UTF8ToString(name), HEAP32.slice(ints >> 2, (ints >> 2) + count));
});
// clang-format on

template <std::size_t n>
void sendBytes(const char* name, const std::array<std::uint8_t, n>& bytes, std::size_t count = n) {
    jsReceiveBytes(name, bytes.data(), static_cast<int>(count));
}

void sendInts(const char* name, const std::vector<std::int32_t>& ints) {
    jsReceiveInts(name, ints.data(), static_cast<int>(ints.size()));
}

// Ints per face in "faces<k>": face number, depth key, texture origin, map mode, depth
// bias, then x, y, z of the three corners, then u, v (or shade, 0) of the three corners.
constexpr std::size_t intsPerFace = 20;

void sendMesh(std::size_t k, const inspect::MeshCapture& m) {
    const std::string suffix = std::to_string(k);
    const render3d::Pose& p = m.pose;
    sendInts(("mesh" + suffix).c_str(),
             {m.shaded ? 1 : 0, static_cast<std::int32_t>(m.shift), p.angleX, p.angleY, p.angleZ,
              p.dx, p.dy, p.dz, m.faceCount, static_cast<std::int32_t>(m.vertices.size()),
              static_cast<std::int32_t>(m.faces.size())});
    std::vector<std::int32_t> vertices;
    vertices.reserve(m.vertices.size() * 3);
    for (const render3d::Vec3& v : m.vertices) vertices.insert(vertices.end(), {v.x, v.y, v.z});
    sendInts(("vertices" + suffix).c_str(), vertices);
    std::vector<std::int32_t> faces;
    faces.reserve(m.faces.size() * intsPerFace);
    for (const inspect::DrawnFace& f : m.faces) {
        faces.insert(faces.end(),
                     {f.face, f.depthKey, f.attr.textureOrigin, f.attr.mapMode, f.attr.depthBias});
        for (const render3d::Vec3& c : f.screen) faces.insert(faces.end(), {c.x, c.y, c.z});
        for (const auto& t : f.texture) faces.insert(faces.end(), {t[0], t[1]});
    }
    sendInts(("faces" + suffix).c_str(), faces);
    jsReceiveBytes(("image" + suffix).c_str(), m.image.data(), static_cast<int>(m.image.size()));
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void vorla_inspect_arm() {
    inspect::arm();
}

/// The panel closed: the demo runs as if the inspector did not exist.
EMSCRIPTEN_KEEPALIVE void vorla_inspect_disarm() {
    inspect::disarm();
}

/// 1 while the capture is armed, else 0.
EMSCRIPTEN_KEEPALIVE int vorla_inspect_armed() {
    return inspect::armed() ? 1 : 0;
}

/// Asks for the levels of the whole run (found at the run's next seek, which the page
/// asks for as it opens the panel) and hands them over once known, as "run": song
/// position, row, fade and flash per refresh. Returns 1 when it handed them over.
EMSCRIPTEN_KEEPALIVE int vorla_inspect_run_levels() {
    const std::vector<video::RefreshLevels>& levels = inspect::runLevels();
    if (levels.empty()) {
        inspect::wantRunLevels();
        return 0;
    }
    std::vector<std::int32_t> ints;
    ints.reserve(levels.size() * 4);
    for (const video::RefreshLevels& r : levels)
        ints.insert(ints.end(), {r.position, r.row, r.fade, r.flash});
    sendInts("run", ints);
    return 1;
}

/// Returns 0 when nothing has been captured yet (no refresh shown since arming), else 1.
EMSCRIPTEN_KEEPALIVE int vorla_inspect_publish() {
    const inspect::ShownCapture& c = inspect::shown();
    if (!c.valid) return 0;
    const inspect::PassCapture& pass = c.pass;
    const inspect::LookupCapture& l = pass.lookup;
    sendInts("info", {c.info.scene, c.info.position, c.info.row, c.fadeLevel, c.flashLevel,
                      c.flashing ? 1 : 0, static_cast<std::int32_t>(pass.meshCount),
                      l.drawn ? 1 : 0, static_cast<std::int32_t>(l.draw.kind), l.draw.base,
                      l.draw.scroll, static_cast<std::int32_t>(c.info.index)});
    sendBytes("picture", c.picture, video::screenBytes);
    sendBytes("loaded", c.loaded);
    sendBytes("work", c.work);
    sendBytes("aux", c.aux);
    sendBytes("base", inspect::basePalette());
    sendBytes("atlas", inspect::atlas());
    if (l.drawn) {
        sendBytes("distance", c.distance, video::screenBytes);
        sendBytes("angle", c.angle, video::screenBytes);
        sendBytes("twist", l.twist);
    }
    for (std::size_t k = 0; k < pass.meshCount; ++k) sendMesh(k, pass.meshes[k]);
    static video::Block mask{};
    if (inspect::overlapMask(c, mask)) sendBytes("mask", mask, video::screenBytes);
    sendInts("saw", {pass.saw.scene, pass.saw.position, pass.saw.row});
    std::string cues;
    for (const std::string& line : inspect::cuesFired(pass.saw)) cues += line + "\n";
    jsReceiveText("cues", cues.c_str());
    const std::string cost = std::to_string(c.medianPassMs) + " " + std::to_string(c.passesTimed);
    jsReceiveText("cost", cost.c_str());
    return 1;
}

}  // extern "C"
