// Video export on the web build's machine: there is no ffmpeg to run in a
// page or under node, so --video says so at once instead of recording.
#include "platform/offline/video_sink.h"

namespace platform {

namespace {

class UnavailableVideoSink final : public DiscardingSink {
  public:
    std::string begin() override {
        return "cannot export a video from the web build (it cannot run ffmpeg); use the "
               "native vorla --video";
    }
};

}  // namespace

std::unique_ptr<FrameSink> makeVideoSink(const VideoOptions&) {
    return std::make_unique<UnavailableVideoSink>();
}

}  // namespace platform
