// The capture's three taps: each finished mesh draw and lookup render is
// copied into the pass being drawn; a presented picture makes that pass the
// one on screen; a refresh shown copies it, with the palettes and levels,
// into the capture that readers see.
#include "inspect/capture.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "data/palette.h"
#include "effects/lookup_tap.h"
#include "render3d/mesh_tap.h"
#include "render3d/shaded_mesh.h"
#include "scenes/object_scene_rules.h"
#include "video/display_tap.h"
#include "video/fade.h"
#include "video/screen.h"

namespace inspect {

namespace {

void reserve(PassCapture& pass) {
    for (MeshCapture& m : pass.meshes) {
        m.vertices.reserve(render3d::maxVertices);
        m.faces.reserve(render3d::maxFaces);
        m.image.reserve(video::screenBytes);
    }
}

void copyMeshDraw(const render3d::MeshDraw& draw, MeshCapture& m) {
    using render3d::transformedVertices;
    m.shaded = draw.shaded;
    m.pose = draw.pose;
    m.shift = draw.shift;
    m.faceCount = draw.faceCount;
    m.vertices.assign(transformedVertices.begin(), transformedVertices.begin() + draw.vertexCount);
    m.faces.clear();
    for (std::int16_t k = 0; k < draw.visible; ++k) {
        const render3d::SortEntry& entry = render3d::sortList[k];
        const render3d::Face& face = draw.faces[entry.face - 1];
        const std::array<std::uint16_t, 3> corners = {face.corner1, face.corner2, face.corner3};
        DrawnFace out{};
        out.face = entry.face;
        out.depthKey = entry.depthKey;
        if (!draw.shaded) out.attr = render3d::faceAttrs[entry.face - 1];
        const render3d::VertexBuffer& texture = out.attr.mapMode == render3d::planarMap
                                                    ? render3d::vertexMapCoords
                                                    : render3d::rotatedNormals;
        for (std::size_t c = 0; c < 3; ++c) {
            out.screen[c] = transformedVertices[corners[c] - 1];
            out.texture[c] =
                draw.shaded
                    ? std::array<std::int32_t, 2>{render3d::shadeOfDepth(out.screen[c].z), 0}
                    : std::array<std::int32_t, 2>{texture[corners[c] - 1].x,
                                                  texture[corners[c] - 1].y};
        }
        m.faces.push_back(out);
    }
    m.image.assign(draw.target->begin(), draw.target->begin() + video::screenBytes);
}

class Capture final : public render3d::MeshTap,
                      public effects::LookupTap,
                      public video::DisplayTap {
  public:
    Capture() {
        reserve(drawing_);
        reserve(onScreen_);
        reserve(shown_.pass);
    }

    void meshDrawn(const render3d::MeshDraw& draw) override {
        // A pass draws at most maxMeshDraws; a further one replaces the last.
        const std::size_t slot = std::min(drawing_.meshCount, maxMeshDraws - 1);
        copyMeshDraw(draw, drawing_.meshes[slot]);
        drawing_.meshCount = slot + 1;
    }

    void lookupDrawn(const effects::LookupDraw& draw) override {
        LookupCapture& l = drawing_.lookup;
        l.drawn = true;
        l.draw = draw;
        l.twist = effects::twistTable;
        if (tablesScene_ != lastShown_.scene) {
            std::copy_n(video::workBufferA->begin(), video::screenBytes, distance_.begin());
            std::copy_n(video::workBufferB->begin(), video::screenBytes, angle_.begin());
            tablesScene_ = lastShown_.scene;
            ++tablesVersion_;
        }
        // The tunnels draw straight into the displayed frame: that is their present.
        if (draw.kind != effects::LookupKind::lookupToTarget) presented();
    }

    void presented() override {
        drawing_.saw = lastShown_;
        std::swap(drawing_, onScreen_);
        drawing_.meshCount = 0;
        drawing_.lookup.drawn = false;
        ++presentations_;
    }

    void flashShown(std::int16_t level) override {
        flashLevel_ = level;
        flashing_ = true;
    }

    void passEnded() override {
        if (!timing_) return;
        const std::chrono::duration<double, std::milli> cost = Clock::now() - passStart_;
        costs_[costCount_ % passesKept] = cost.count();
        ++costCount_;
        timing_ = false;
    }

    void refreshShown(const video::Refresh& info) override {
        // A new picture: its pass becomes the one shown (the older one is overwritten
        // by the next presentation); the same picture again needs no copy.
        if (shownPresentation_ != presentations_) {
            std::swap(onScreen_, shown_.pass);
            shownPresentation_ = presentations_;
            std::copy_n(video::videoMemory.begin(), video::screenBytes, shown_.picture.begin());
            if (shownTables_ != tablesVersion_ && shown_.pass.lookup.drawn) {
                shown_.distance = distance_;
                shown_.angle = angle_;
                shownTables_ = tablesVersion_;
            }
        }
        shown_.valid = presentations_ != armedAt_;
        shown_.info = info;
        ++shown_.refreshesShown;
        shown_.loaded = video::loadedPalette;
        shown_.work = video::workPalette;
        shown_.aux = video::auxPalette;
        shown_.fadeLevel = video::fadeLevel;
        shown_.flashLevel = flashing_ ? flashLevel_ : std::int16_t{0};
        shown_.flashing = flashing_;
        flashing_ = false;
        shown_.passesTimed = std::min(costCount_, passesKept);
        std::array<double, passesKept> sorted = costs_;
        const auto end = sorted.begin() + static_cast<std::ptrdiff_t>(shown_.passesTimed);
        std::sort(sorted.begin(), end);
        shown_.medianPassMs = shown_.passesTimed > 0 ? sorted[shown_.passesTimed / 2] : 0.0;
        lastShown_ = info;
        passStart_ = Clock::now();
        timing_ = true;
    }

    // Replayed passes draw too (a seek draws the last few before its refresh): what
    // each of them saw is the refresh the replay reached before it.
    void refreshReplayed(const video::Refresh& info) override { lastShown_ = info; }

    void arm() {
        // What was captured before is of another moment: the capture is valid again
        // from the first picture presented while armed.
        if (!armed()) {
            shown_.valid = false;
            drawing_.meshCount = 0;
            drawing_.lookup.drawn = false;
            armedAt_ = presentations_;
        }
        render3d::meshTap = this;
        effects::lookupTap = this;
        video::displayTap = this;
    }

    void disarm() {
        if (render3d::meshTap == this) render3d::meshTap = nullptr;
        if (effects::lookupTap == this) effects::lookupTap = nullptr;
        if (video::displayTap == this) video::displayTap = nullptr;
    }

    bool armed() const { return video::displayTap == this; }

    const ShownCapture& shown() const { return shown_; }

  private:
    PassCapture drawing_;   // the pass being drawn
    PassCapture onScreen_;  // the pass whose picture was presented last
    std::uint64_t presentations_ = 0;
    std::uint64_t shownPresentation_ = 0;
    std::uint64_t armedAt_ = 0;  // presentations_ when last armed
    ShownCapture shown_;
    std::int16_t flashLevel_ = 0;
    bool flashing_ = false;
    using Clock = std::chrono::steady_clock;
    video::Refresh lastShown_{};
    Clock::time_point passStart_{};
    bool timing_ = false;  // a refresh was shown and its pass has not ended yet
    std::array<double, passesKept> costs_{};
    std::size_t costCount_ = 0;
    video::Block distance_{}, angle_{};
    int tablesScene_ = -1;  // the scene whose tables distance_ and angle_ hold
    std::uint64_t tablesVersion_ = 0;
    std::uint64_t shownTables_ = 0;
};

// Made on first use (about 1.5 MB, which a run that never inspects does not
// pay for) and kept to the end of the process.
Capture* instance = nullptr;

Capture& capture() {
    if (instance == nullptr) instance = new Capture;
    return *instance;
}

}  // namespace

void arm() {
    capture().arm();
}

void disarm() {
    if (instance != nullptr) instance->disarm();
}

bool armed() {
    return instance != nullptr && instance->armed();
}

const ShownCapture& shown() {
    return capture().shown();
}

void wantRunLevels() {
    if (video::levelSurvey.levels.empty()) video::levelSurvey.wanted = true;
}

const std::vector<video::RefreshLevels>& runLevels() {
    return video::levelSurvey.levels;
}

const video::Block& atlas() {
    return *video::atlasBuffer;
}

const video::Palette& basePalette() {
    return data::basePalette;
}

bool overlapMask(const ShownCapture& c, video::Block& mask) {
    const PassCapture& p = c.pass;
    if (p.meshCount < 2 || !p.meshes[0].shaded || !p.meshes[1].shaded) return false;
    static video::Block caster{};
    std::copy(p.meshes[0].image.begin(), p.meshes[0].image.end(), mask.begin());
    std::copy(p.meshes[1].image.begin(), p.meshes[1].image.end(), caster.begin());
    scenes::makeOverlapMask(mask, caster);
    return true;
}

}  // namespace inspect
