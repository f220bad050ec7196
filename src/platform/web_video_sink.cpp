// Video export on the web build's machine: there is no ffmpeg to run in a
// page or under node, so --video says so at once instead of recording.
#include "platform/video_sink.h"

namespace platform {

namespace {

class UnavailableVideoSink final : public FrameSink {
  public:
    std::string begin() override {
        return "cannot export a video from the web build (it cannot run ffmpeg); use the "
               "native vorla --video";
    }
    void frame(std::uint64_t, const video::Block&, const video::Palette&,
               const RefreshInfo&) override {}
    void audio(std::span<const std::int16_t>) override {}
    void finish(bool) override {}
    std::string error() const override { return ""; }
};

}  // namespace

std::unique_ptr<FrameSink> makeVideoSink(const VideoOptions&) {
    return std::make_unique<UnavailableVideoSink>();
}

}  // namespace platform
