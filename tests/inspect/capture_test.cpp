// The inspector's capture over a whole recorded run: arming it changes no
// frame, palette or sample, and at a chosen refresh of each scene what it holds
// is what the library computes for that refresh: the lookup tables and scroll
// values that redraw the tunnel, the twin scene's three draws and its shadow
// redone from the captured poses, the final object's screen and texture triangles.
#include "inspect/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/demo.h"
#include "effects/atlas.h"
#include "effects/lookup_renderers.h"
#include "effects/polar_tables.h"
#include "inspect/summary.h"
#include "meshes/objects.h"
#include "platform/machine.h"
#include "platform/offline/recorder.h"
#include "render3d/mapped_mesh.h"
#include "render3d/shaded_mesh.h"
#include "render3d/transform.h"
#include "scenes/object_scene.h"
#include "scenes/object_scene_rules.h"
#include "video/fade.h"
#include "video/screen.h"

namespace {

using inspect::MeshCapture;
using inspect::ShownCapture;

// The refresh of each scene the capture is checked at: the first one whose pass saw
// this song time. The title's is before its credits, the second tunnel's in its flash.
struct Moment {
    int scene;
    // The position has to match exactly, while the row is a lower bound, because a refresh need
    // not fall on a given row.
    std::uint16_t position, row;
};
// Listed in the order the run reaches them, since the sink waits for one entry at a time. Index k
// holds scene k + 1, so at(3) in the tests below is scene 4.
constexpr Moment moments[] = {{1, 0, 30}, {2, 4, 9},  {3, 6, 0},
                              {4, 10, 0}, {5, 13, 1}, {6, 16, 20}};

// A digest per refresh of everything the recorder was given, and the shown capture
// and frame of each moment.
struct RecordedRun {
    // Frames and audio chunks add to the same list in the order they arrive, so a change in how
    // they interleave shows as well.
    std::vector<std::uint64_t> digests;
    // Stays empty in a run that is not armed. In the armed run, entry k here, in frames and in
    // palettes belongs to the same refresh.
    std::vector<ShownCapture> captures;
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<video::Palette> palettes;
};

// Takes the running hash as h, so passing in an earlier result continues it over more bytes, as
// the frame digest does with the palette.
std::uint64_t fnv1a(std::uint64_t h, const std::uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

class DigestSink final : public platform::FrameSink {
  public:
    explicit DigestSink(RecordedRun& run) : run_(run) {}
    std::string begin() override { return ""; }
    void frame(std::uint64_t, const video::Block& frame, const video::Palette& palette,
               const platform::Refresh& info) override {
        // Covers the visible bytes alone; the block's hidden tail does not count as part of the
        // frame.
        std::uint64_t h = fnv1a(14695981039346656037ull, frame.data(), video::screenBytes);
        h = fnv1a(h, palette.data(), palette.size());
        // Mixes in the song time and scene at separate bit offsets, so an unchanged picture that
        // moves to another row still alters the digest.
        run_.digests.push_back(h ^ (std::uint64_t{info.position} << 48) ^
                               (std::uint64_t{info.row} << 40) ^ std::uint64_t(info.scene));
        // The number of frames kept so far doubles as the index of the moment awaited, so each
        // moment is taken once, at its first match.
        const std::size_t next = run_.frames.size();
        if (next >= std::size(moments)) return;
        const Moment& m = moments[next];
        // If a position went by without a match, the sink would go on waiting for it and collect
        // nothing more; the fixture's count of captures then fails.
        if (info.scene != m.scene || info.position != m.position || info.row < m.row) return;
        run_.frames.emplace_back(frame.begin(), frame.begin() + video::screenBytes);
        run_.palettes.push_back(palette);
        // Read inside the frame callback, so that the capture and the frame kept just above
        // describe the same refresh.
        if (inspect::armed()) run_.captures.push_back(inspect::shown());
    }
    void audio(std::span<const std::int16_t> samples) override {
        run_.digests.push_back(
            fnv1a(0, reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size_bytes()));
    }
    void finish(bool) override {}
    std::string error() const override { return ""; }

  private:
    // Refers to the caller's object, which must outlive the sink. In record() the run is declared
    // before the recorder that owns the sink, and so is destroyed after it.
    RecordedRun& run_;
};

RecordedRun record(bool armed) {
    RecordedRun run;
    run.digests.reserve(16000);
    // Captures hold whole pictures and tables, so reserving room up front avoids moving them each
    // time the vector grows.
    run.captures.reserve(std::size(moments));
    platform::Recorder recorder(std::make_unique<DigestSink>(run), 0, false);
    // The global machine is about to point into the local recorder. The old value is kept so that
    // it can be put back before the recorder is destroyed on return.
    const platform::Machine saved = platform::machine;
    platform::machine = {&recorder.display(), &recorder.sound(), &recorder.clock()};
    // The names' row generator starts where a fresh process starts it.
    scenes::randomSeed = 0;
    // Comes before the demo starts, so that the sink already finds the capture armed at the first
    // moment. The plain run skips it and serves as the reference.
    if (armed) inspect::arm();
    EXPECT_EQ(driver::runDemo(), 0);
    inspect::disarm();
    platform::machine = saved;
    // This block is still allocated when the demo returns. It is released and its pointer cleared,
    // so that the second run and the tests do not start with a stale one.
    video::releaseBlock(video::workBufferB);
    video::workBufferB = nullptr;
    return run;
}

// Both runs play the entire demo, so they are made once for the suite and shared; the tests only
// read them.
RecordedRun* plain = nullptr;
RecordedRun* inspected = nullptr;

// Work blocks of the test's own while the library redraws a moment.
struct Blocks {
    std::unique_ptr<video::Block> a = std::make_unique<video::Block>(),
                                  atlas = std::make_unique<video::Block>(),
                                  b = std::make_unique<video::Block>();
    Blocks() {
        video::workBufferA = a.get();
        video::atlasBuffer = atlas.get();
        video::workBufferB = b.get();
        // The target starts as the same block as work buffer A. A test that needs A as input has
        // to point the target elsewhere before it draws.
        video::renderTarget = a.get();
        // Has to follow the assignments above, since the atlas is built into the block the global
        // pointer names.
        effects::buildTextureAtlas();
    }
    ~Blocks() {
        // The destructor body runs before the members are freed, so the globals are cleared while
        // the blocks still exist.
        video::workBufferA = video::atlasBuffer = video::workBufferB = nullptr;
        video::renderTarget = nullptr;
    }
};

std::vector<std::uint8_t> visible(const video::Block& b) {
    return {b.begin(), b.begin() + video::screenBytes};
}

// Lets captured images, already cut to the visible bytes, go through the same call as full blocks.
// It returns its argument, not a copy, so the result lives no longer than that vector.
const std::vector<std::uint8_t>& visible(const std::vector<std::uint8_t>& image) {
    return image;
}

class Capture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        plain = new RecordedRun(record(false));
        inspected = new RecordedRun(record(true));
    }
    static void TearDownTestSuite() {
        delete plain;
        delete inspected;
        plain = inspected = nullptr;
    }
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so at() is not called with an
        // index past the captures.
        ASSERT_EQ(inspected->captures.size(), std::size(moments)) << "every moment was reached";
    }
    static const ShownCapture& at(std::size_t moment) { return inspected->captures[moment]; }
};

TEST_F(Capture, ArmedRunRecordsTheSameFramesPalettesAndMusic) {
    // Equal lengths are required first, so that the loop can index both lists.
    ASSERT_EQ(plain->digests.size(), inspected->digests.size());
    for (std::size_t i = 0; i < plain->digests.size(); ++i)
        ASSERT_EQ(plain->digests[i], inspected->digests[i]) << "record " << i << " moved";
}

TEST_F(Capture, HoldsTheShownPictureItsPalettesAndTheSongTime) {
    for (std::size_t k = 0; k < std::size(moments); ++k) {
        SCOPED_TRACE("scene " + std::to_string(moments[k].scene));
        const ShownCapture& c = at(k);
        EXPECT_EQ(c.info.scene, moments[k].scene);
        EXPECT_EQ(visible(c.picture), inspected->frames[k]);
        EXPECT_EQ(c.loaded, inspected->palettes[k]);
        // The pass that drew the picture waited for an earlier refresh of the same scene.
        EXPECT_EQ(c.pass.saw.scene, moments[k].scene);
        // Position and row become one count at 64 rows to a position: position 13, row 1 is 13 *
        // 64 + 1 = 833. Without this, row 2 of a later position would look earlier than row 60 of
        // the one before.
        EXPECT_LE(c.pass.saw.position * 64 + c.pass.saw.row, c.info.position * 64 + c.info.row);
        EXPECT_GT(c.passesTimed, 0u);
    }
    // The second tunnel's moment is early in its flash: the loaded colours are the
    // faded ones blended toward their inverse by the flash level.
    const ShownCapture& flash = at(4);
    EXPECT_TRUE(flash.flashing);
    // The level must lie strictly between 0 and 64, so that the comparison below exercises a
    // partial blend.
    EXPECT_GT(flash.flashLevel, 0);
    EXPECT_LT(flash.flashLevel, 64);
    video::Palette blended{};
    video::blendTowardInverse(blended, flash.work, flash.flashLevel, video::keepColourZero);
    EXPECT_EQ(flash.loaded, blended);
    EXPECT_FALSE(at(3).flashing) << "the twin scene has no flash";
}

TEST_F(Capture, LookupScenesRedrawFromTheCapturedTablesAndScroll) {
    Blocks blocks;
    const struct {
        std::size_t moment;
        void (*build)();
        effects::LookupKind kind;
    } cases[] = {{0, effects::buildTitleWarpTables, effects::LookupKind::lookupToTarget},
                 {2, effects::buildFirstTunnelTables, effects::LookupKind::twistedTunnel},
                 {4, effects::buildSecondTunnelTables, effects::LookupKind::lookupToScreen}};
    for (const auto& c : cases) {
        SCOPED_TRACE("scene " + std::to_string(moments[c.moment].scene));
        const inspect::LookupCapture& l = at(c.moment).pass.lookup;
        ASSERT_TRUE(l.drawn);
        EXPECT_EQ(l.draw.kind, c.kind);
        EXPECT_EQ(at(c.moment).pass.meshCount, 0u);
        // Rebuilds the tables from scratch, distances into work buffer A and angles into B. They
        // must equal the captured ones before the redraw is worth comparing.
        c.build();
        EXPECT_EQ(visible(at(c.moment).distance), visible(*video::workBufferA));
        EXPECT_EQ(visible(at(c.moment).angle), visible(*video::workBufferB));
        // The twist is taken from the capture, as the builders above are not what supplies it, and
        // it must be in place before the tunnel is drawn.
        effects::twistTable = l.twist;
        video::Block out{};
        // Work buffer A holds the distance table the renderer is about to read, so drawing into it
        // would overwrite the input. The output goes to a block of its own.
        video::renderTarget = &out;
        if (c.kind == effects::LookupKind::twistedTunnel) effects::drawTwistedTunnel();
        if (c.kind == effects::LookupKind::lookupToScreen)
            effects::drawLookupToScreen(l.draw.base, l.draw.scroll);
        if (c.kind == effects::LookupKind::lookupToTarget)
            effects::drawLookupToTarget(l.draw.base, l.draw.scroll);
        // Just one of the three renderers writes to the target; the other two draw straight to
        // video memory.
        const video::Block& drawn =
            c.kind == effects::LookupKind::lookupToTarget ? out : video::videoMemory;
        EXPECT_EQ(visible(drawn), inspected->frames[c.moment]);
    }
}

// Compares with the global vertex and sort lists that the latest draw left behind. Call it right
// after redrawing the mesh, before another draw replaces them.
void expectSameDraw(const MeshCapture& m, const video::Block& image, std::uint16_t vertexCount) {
    EXPECT_EQ(visible(m.image), visible(image));
    ASSERT_EQ(m.vertices.size(), vertexCount);
    EXPECT_TRUE(
        std::equal(m.vertices.begin(), m.vertices.end(), render3d::transformedVertices.begin()));
    // Walks both lists by index, so the order in which the faces are painted is compared along
    // with their keys.
    for (std::size_t k = 0; k < m.faces.size(); ++k) {
        EXPECT_EQ(m.faces[k].face, render3d::sortList[k].face) << "face " << k << " in order";
        EXPECT_EQ(m.faces[k].depthKey, render3d::sortList[k].depthKey);
    }
}

TEST_F(Capture, TwinSceneDrawsAndShadowAreWhatTheRenderersMakeAtThePose) {
    const ShownCapture& c = at(3);
    ASSERT_EQ(c.pass.meshCount, 3u);
    const MeshCapture &knot = c.pass.meshes[0], &caster = c.pass.meshes[1],
                      &mapped = c.pass.meshes[2];
    EXPECT_TRUE(knot.shaded && caster.shaded && !mapped.shaded);
    EXPECT_EQ(caster.pose.dz, knot.pose.dz + 200) << "the caster is set farther away";

    Blocks blocks;
    render3d::initGeometry();
    // Loads the model arrays that the draws below read, so it has to come before the first of
    // them.
    scenes::setUpTwinObjects();
    scenes::buildRemapTable();
    // The knot and its caster are the same mesh and differ only in pose. The image is returned by
    // value because the render target points at a local block.
    const auto shaded = [](const render3d::Pose& pose) {
        video::Block image{};
        video::renderTarget = &image;
        render3d::drawShadedMesh(render3d::modelVertices.data(), render3d::meshFaces.data(),
                                 meshes::knotVertexCount, meshes::knotFaceCount, pose);
        return image;
    };
    const video::Block knotImage = shaded(knot.pose);
    expectSameDraw(knot, knotImage, meshes::knotVertexCount);
    const video::Block casterImage = shaded(caster.pose);
    expectSameDraw(caster, casterImage, meshes::knotVertexCount);
    // Shaded faces have no texture position; the first coordinate holds the corner's shade
    // instead, which depends on its depth alone.
    for (const inspect::DrawnFace& f : caster.faces)
        for (std::size_t k = 0; k < 3; ++k)
            ASSERT_EQ(f.texture[k][0], render3d::shadeOfDepth(f.screen[k].z));

    // Pixels that no face covers must be 0, as they are in the captured image.
    video::workBufferA->fill(0);
    render3d::drawMappedMesh(render3d::modelVertices.data(), render3d::meshFaces.data(),
                             render3d::modelNormals.data(), render3d::meshVertexCount,
                             render3d::meshFaceCount, mapped.shift, mapped.pose);
    expectSameDraw(mapped, *video::workBufferA, render3d::meshVertexCount);
    for (const inspect::DrawnFace& f : mapped.faces) {
        // Face and corner numbers count from 1, hence the - 1 at each index: face 1 is
        // meshFaces[0]. The rotated normals compared below are those the mapped draw has just
        // left.
        const render3d::Face& face = render3d::meshFaces[f.face - 1];
        ASSERT_EQ(f.texture[0][0], render3d::rotatedNormals[face.corner1 - 1].x);
        ASSERT_EQ(f.texture[2][1], render3d::rotatedNormals[face.corner3 - 1].y);
        ASSERT_EQ(f.attr.textureOrigin, render3d::faceAttrs[f.face - 1].textureOrigin);
    }

    video::Block mask{};
    ASSERT_TRUE(inspect::overlapMask(c, mask));
    // A copy of the knot's image, because the call below turns its first argument into the mask in
    // place.
    video::Block expectedMask = knotImage;
    scenes::makeOverlapMask(expectedMask, casterImage);
    EXPECT_EQ(visible(mask), visible(expectedMask));
    // Darkens a copy of the mapped mesh through the mask, the last step before the picture shown.
    video::Block darkened = *video::workBufferA;
    scenes::darkenMasked(darkened, mask);
    EXPECT_EQ(visible(darkened), inspected->frames[3]) << "the shadowed result is the picture";
    EXPECT_FALSE(inspect::overlapMask(at(5), mask)) << "no shadow outside the twin scene";
}

TEST_F(Capture, FinalObjectFacesCarryTheirScreenAndTextureTriangles) {
    const ShownCapture& c = at(5);
    ASSERT_EQ(c.pass.meshCount, 1u);
    const MeshCapture& m = c.pass.meshes[0];
    EXPECT_EQ(visible(m.image), inspected->frames[5]) << "the object is the whole picture";
    // The loop's starting key comes from front(), which is undefined on an empty list.
    ASSERT_FALSE(m.faces.empty());

    Blocks blocks;
    render3d::initGeometry();
    scenes::setUpFinalObject();
    // This test does not redraw the object, so the normals have to be rotated here before the
    // captured texture positions can be compared. The subtraction is done as int and cast back,
    // which keeps the angle in 16 bits.
    render3d::rotateNormals(render3d::modelNormals.data(), render3d::rotatedNormals.data(),
                            render3d::meshVertexCount,
                            static_cast<std::int16_t>(m.pose.angleX - 512),
                            static_cast<std::int16_t>(m.pose.angleY - 512));
    // Starts at the first face's own key, so that face passes the order check below and each later
    // one is held against its predecessor.
    std::int32_t previousKey = m.faces.front().depthKey;
    for (const inspect::DrawnFace& f : m.faces) {
        const render3d::Face& face = render3d::meshFaces[f.face - 1];
        const render3d::FaceAttr& attr = render3d::faceAttrs[f.face - 1];
        const std::uint16_t corners[] = {face.corner1, face.corner2, face.corner3};
        // Planar faces take their texture position from the vertex map, the others from the
        // rotated normals.
        const render3d::VertexBuffer& uv = attr.mapMode == render3d::planarMap
                                               ? render3d::vertexMapCoords
                                               : render3d::rotatedNormals;
        std::int32_t zmax = INT32_MIN;
        for (std::size_t k = 0; k < 3; ++k) {
            ASSERT_EQ(f.screen[k], m.vertices[corners[k] - 1]) << "face " << f.face;
            ASSERT_EQ(f.texture[k][0], uv[corners[k] - 1].x) << "face " << f.face;
            ASSERT_EQ(f.texture[k][1], uv[corners[k] - 1].y) << "face " << f.face;
            zmax = std::max(zmax, f.screen[k].z);
        }
        ASSERT_EQ(f.attr.textureOrigin, attr.textureOrigin);
        // The key is the greatest depth of the three corners plus 256 per step of bias. Corners at
        // 900, 1000 and 950 with bias 1 give 1256. A higher bias makes a face count as farther
        // away, so it is painted sooner.
        ASSERT_EQ(f.depthKey, zmax + 256 * attr.depthBias) << "face " << f.face;
        ASSERT_LE(f.depthKey, previousKey) << "back to front";
        previousKey = f.depthKey;
    }
}

TEST_F(Capture, GreetingsObjectBeforeTheTextDiffersFromThePictureOnlyByTheName) {
    const ShownCapture& c = at(1);
    ASSERT_EQ(c.pass.meshCount, 1u);
    const std::vector<std::uint8_t> object = visible(c.pass.meshes[0].image);
    const std::vector<std::uint8_t>& picture = inspected->frames[1];
    int textPixels = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        // Colours from 249 up are taken as text and are not compared; at the remaining pixels the
        // object's image must already equal the picture.
        if (picture[i] >= 249) {
            ++textPixels;
        } else {
            ASSERT_EQ(object[i], picture[i]) << "pixel " << i;
        }
    }
    // Guards against a moment with no name on screen, where the loop above would pass without
    // testing anything.
    EXPECT_GT(textPixels, 100) << "a greeted name is on the picture";
}

TEST_F(Capture, SummaryAndWireframeTellTheTwinScenesPass) {
    const ShownCapture& c = at(3);
    const std::string text = inspect::summaryText(c);
    const MeshCapture& mapped = c.pass.meshes[2];
    for (const std::string& part :
         {std::string("scene 4 (twin objects)"), std::string("depth-shaded mesh: "),
          "mapped mesh: " + std::to_string(mapped.faces.size()) + " of 630 faces",
          std::string("fade level ")})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in:\n" << text;

    const std::vector<inspect::Segment> lines = inspect::wireframe(c);
    ASSERT_EQ(lines.size(), 3 * mapped.faces.size()) << "three edges per face drawn";
    // Segments follow the paint order, so the first one starts at corner 0 of the face painted
    // first.
    EXPECT_EQ(lines.front().x0, mapped.faces.front().screen[0].x);
    // Colours are packed as 0xRRGGBB: the low byte is blue, and shifting by 16 leaves red, which
    // equals 255 only if nothing is set above it.
    EXPECT_EQ(lines.front().rgb & 0xFFu, 255u) << "the first face painted is blue";
    EXPECT_EQ(lines.back().rgb >> 16, 255u) << "the last is red";

    EXPECT_NE(inspect::summaryText(ShownCapture{}).find("nothing captured yet"), std::string::npos);
    EXPECT_TRUE(inspect::wireframe(at(2)).empty()) << "a tunnel has no wireframe";
}

}  // namespace
