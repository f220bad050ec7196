// The capture of one pass for the inspector: what the renderers and the scene
// made on the way to the picture being shown, copied as each step finishes
// through the display, mesh and lookup taps. Armed, it only reads the demo's
// state; disarmed (the default), no tap is set and the demo runs as if it did
// not exist.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/lookup_renderers.h"
#include "effects/lookup_tap.h"
#include "render3d/geometry.h"
#include "video/display_tap.h"
#include "video/formats.h"

namespace inspect {

/// One face as a mesh draw filled it.
struct DrawnFace {
    std::uint16_t face;       ///< 1-based face number
    std::int32_t depthKey;    ///< sort key: largest corner z, plus 256 * depthBias when mapped
    render3d::FaceAttr attr;  ///< texture window, map mode, bias (all 0 for a shaded draw)
    std::array<render3d::Vec3, 3> screen;  ///< corners in face order: x, y pixels, z depth
    /// Per corner: u, v in texels as given to the filler (mapped), or the shade 10..250
    /// and 0 (shaded).
    std::array<std::array<std::int32_t, 2>, 3> texture;
};

/// One finished mesh draw.
struct MeshCapture {
    bool shaded = false;  ///< depth-shaded draw (the twin scene's knot copies)
    render3d::Pose pose;
    unsigned shift = 0;
    std::uint16_t faceCount = 0;           ///< faces tested
    std::vector<render3d::Vec3> vertices;  ///< transformedVertices after the draw
    std::vector<DrawnFace> faces;          ///< the faces drawn, back to front
    /// The target block's 64,000 visible bytes once the draw was done (held on the heap,
    /// so that passes change places without copying pictures).
    std::vector<std::uint8_t> image;
};

/// One finished lookup render.
struct LookupCapture {
    bool drawn = false;
    effects::LookupDraw draw{};
    std::array<std::uint8_t, effects::twistEntries> twist{};  ///< twistTable as read
};

/// The most mesh draws a pass makes (the twin scene: two shaded copies, one mapped).
inline constexpr std::size_t maxMeshDraws = 3;

/// What one pass drew, in order.
struct PassCapture {
    video::Refresh saw{};  ///< the song time of the wait before the pass presented
    std::array<MeshCapture, maxMeshDraws> meshes;
    std::size_t meshCount = 0;
    LookupCapture lookup;
};

/// The refresh being shown and the pass that drew its picture.
struct ShownCapture {
    bool valid = false;  ///< a picture drawn while armed has been shown since the capture was armed
    video::Refresh info{};
    std::uint64_t refreshesShown = 0;  ///< refreshes shown since the capture was armed
    PassCapture pass;                  ///< the pass whose picture is in videoMemory
    video::Block picture{};            ///< videoMemory's first 64,000 bytes as shown
    /// The tables the scene's lookup renders read (distance: workBufferA, angle:
    /// workBufferB), copied at its first render: a scene builds them before its loop.
    video::Block distance{}, angle{};
    video::Palette loaded{}, work{}, aux{};
    std::int16_t fadeLevel = 0;
    std::int16_t flashLevel = 0;  ///< the tunnels' inverse flash as loaded, 0..64
    bool flashing = false;        ///< a tunnel loaded its flash for this refresh
    /// Median of the last passes' costs (from a refresh shown to the pass's end), in
    /// milliseconds of the steady clock; passesTimed of them, at most passesKept.
    double medianPassMs = 0;
    std::size_t passesTimed = 0;
};

/// Passes whose cost the median is taken over: about a second of refreshes.
inline constexpr std::size_t passesKept = 70;

/// Sets the taps: from now on every pass is captured. Idempotent.
void arm();

/// Removes the taps (those that are the capture's); what was captured stays readable.
void disarm();

bool armed();

/// The capture of the latest refresh shown while armed.
const ShownCapture& shown();

/// Asks the run for the fade and flash of each of its refreshes (see runLevels), unless
/// they are known: the run's next seek to a scene's start replays it whole first.
void wantRunLevels();

/// The song point, fade and flash of every refresh of a whole run (index: refresh), as
/// the run found them; empty until a seek has followed wantRunLevels.
const std::vector<video::RefreshLevels>& runLevels();

/// The texture atlas every textured pass samples (set up once, never changed after).
const video::Block& atlas();

/// The embedded palette every scene's colours come from.
const video::Palette& basePalette();

/// The twin scene's overlap mask, made from the captured knot and caster images with
/// the scene's own rule (1 where a pixel stays lit, 0 where it is darkened). False, and
/// mask untouched, when the shown pass did not draw the two shaded copies.
bool overlapMask(const ShownCapture& capture, video::Block& mask);

}  // namespace inspect
