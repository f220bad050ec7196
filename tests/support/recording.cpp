// The in-memory sink behind InProcessRecording.
#include "support/recording.h"

#include <cstring>

#include "driver/demo.h"
#include "driver/seek.h"

namespace testing_support {

namespace {

// Runs the demo inside the test process by pointing platform::machine at an offline recorder whose
// sink stores everything in the InProcessRecording itself. Each refresh goes into the timeline,
// the keep rule picks those stored with pixels and palette, and music is appended as it arrives.
// The previous machine is put back on destruction.
class MemorySink final : public platform::FrameSink {
  public:
    MemorySink(InProcessRecording& r, InProcessRecording::KeepRule keep)
        : r_(r), keep_(std::move(keep)) {}
    std::string begin() override { return ""; }
    void frame(std::uint64_t index, const video::Block& frame, const video::Palette& palette,
               const platform::Refresh& info) override {
        r_.timeline.push_back(info);
        if (!keep_(index, info)) return;
        ShownFrame& f = r_.kept[index];
        f.pixels.assign(frame.begin(), frame.begin() + video::screenBytes);
        f.palette = palette;
        f.info = info;
    }
    void audio(std::span<const std::int16_t> samples) override {
        r_.audio.insert(r_.audio.end(), samples.begin(), samples.end());
    }
    void finish(bool) override {}
    std::string error() const override { return ""; }

  private:
    InProcessRecording& r_;
    InProcessRecording::KeepRule keep_;
};

}  // namespace

// The sink holds a reference to this object while it is still being built. That works because
// timeline, kept and audio are declared before recorder_, so they are constructed before it and
// destroyed after it.
InProcessRecording::InProcessRecording(KeepRule keep)
    : recorder_(std::make_unique<platform::Recorder>(
          std::make_unique<MemorySink>(*this, std::move(keep)), 0, false)),
      saved_(platform::machine) {
    platform::machine = {&recorder_->display(), &recorder_->sound(), &recorder_->clock()};
}

InProcessRecording::~InProcessRecording() {
    // Shutting down must come before the machine is restored, so that it still runs against the
    // recorder's services.
    if (setUp_) shutDown();
    platform::machine = saved_;
}

void InProcessRecording::setUp() {
    driver::resetClock();
    driver::setupDemo();
    setUp_ = true;
}

void InProcessRecording::shutDown() {
    driver::shutdownDemo();
    video::releaseBlock(video::workBufferB);
    video::workBufferB = nullptr;
    setUp_ = false;
}

const ShownFrame* InProcessRecording::find(
    const std::function<bool(const platform::Refresh&)>& match) const {
    // The map is ordered by refresh index, so the first match is the earliest one kept.
    for (const auto& [index, frame] : kept) {
        if (match(frame.info)) return &frame;
    }
    return nullptr;
}

}  // namespace testing_support
