// The live run's display in a web page: each refresh's frame goes through the
// palette into RGBA bytes and onto the page's 320x200 canvas, which the page
// scales by a whole factor with square pixels inside a black border.
#include <array>
#include <cstdint>

#include "platform/frame_expander.h"
#include "platform/live.h"
#include "platform/web/controls.h"
#include "platform/web/page.h"

namespace platform {

namespace {

class CanvasDisplay final : public Display {
  public:
    std::string open() override {
        if (!web::pageAvailable())
            return "no display available (not running in a web page); use --record DIR to "
                   "render the demo to files instead";
        web::showCanvas();
        return "";
    }

    int close() override {
        if (ended_) return 0;
        ended_ = true;
        web::runEnded();
        return 0;
    }

    void refresh(const video::Block& frame, const video::Palette& palette,
                 const Refresh& info) override {
        web::noteShown(info);
        // Catching up after a stall, the pictures whose music is over are not made.
        if (!web::paused() && !web::pictureDue(info.index)) return;
        expandFrame(frame, palette, 1, PixelLayout::rgba32, pixels_.data(), rowBytes);
        web::presentPixels(pixels_, info.index, info.position, info.row, info.scene);
    }

    // What the page's controls asked for (see controls.cpp). A paused page ticks no
    // refresh, and the frame clock takes a move during its wait.
    std::optional<Move> moveRequested() override { return web::takeMove(); }

    // Escape is latched by the page as it is pressed, so a tap between two frames counts.
    // Paused, the run stands at the refresh shown, as the window's does: the pass after it
    // waits here until the viewer resumes, moves or stops (run at the last refresh, that
    // pass would end the demo under a viewer who only went there).
    bool takeViewerInput() override {
        while (web::paused() && !web::stopAsked() && !web::moveWaiting())
            web::sleepMs(pausedLookMs);
        return web::stopAsked();
    }

  private:
    static constexpr int pausedLookMs = 5;  // how often a paused run looks for the viewer
    static constexpr std::size_t rowBytes = video::screenWidth * bytesPerPixel(PixelLayout::rgba32);
    std::array<std::uint8_t, rowBytes * video::screenHeight> pixels_{};
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<Display> makeLiveDisplay(const WindowOptions&) {
    // The page decides the scale (the largest whole factor that fits the window)
    // and full screen (F, Alt+Enter or a double click), so the options have no say.
    return std::make_unique<CanvasDisplay>();
}

}  // namespace platform
