// The live run's window: the 320x200 frame scaled by a whole factor with
// square pixels, the palette applied at every refresh, the keys read.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/frame_expander.h"
#include "platform/live.h"
#include "platform/sdl/display_lost.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/screenshot.h"
#include "platform/stop_signals.h"

namespace platform {

namespace {

constexpr int desktopMargin = 64;  // leave room for panels and the title bar

class WindowDisplay final : public Display {
  public:
    explicit WindowDisplay(const WindowOptions& options) : options_(options) {}
    ~WindowDisplay() override { close(); }

    std::string open() override {
        installStopSignals();
        if (window_ != nullptr) return "";
        {
            const QuietStandardError quiet;  // "XDG_RUNTIME_DIR not set" and the like
            if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return noDisplay();
        }
        endRunWhenDisplayLost();
        // With no display SDL falls back to drivers that show nothing: the demo
        // would play unseen. They are used only when SDL_VIDEODRIVER asks for them.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver != nullptr && isInvisibleDriver(driver) && !namedByUser(driver)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            SDL_SetError("%s", noDisplayReason().c_str());
            return noDisplay();
        }
        int scale = options_.scale;
        if (scale <= 0) scale = fittingScale();
        const Uint32 flags = options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
        // Resizable: the picture keeps the largest whole factor that fits, centred on black.
        window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   video::screenWidth * scale, video::screenHeight * scale,
                                   flags | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
        if (window_ == nullptr) return noDisplay();
        SDL_SetWindowMinimumSize(window_, video::screenWidth, video::screenHeight);
        setIcon();
        showCursorUnlessFullscreen();
        // A GPU draws the scaled picture, in step with the monitor. Without one
        // the GL renderer would be a software rasteriser (llvmpipe and the like)
        // spending most of a core, and tens of megabytes, on scaling: the window
        // surface and the scaler here do the same work for a fraction of it.
        if (mayHaveGpu() && openRenderer()) {
            show(shownFrame_, shownPalette_);
            return "";
        }
        closeRenderer();
        if (!openSurface()) return noDisplay();
        // Black at once, even while a later scene is being reached unseen.
        show(shownFrame_, shownPalette_);
        return "";
    }

    int close() override {
        closeInspectorWindow();
        closeRenderer();
        if (staging_ != nullptr) SDL_FreeSurface(staging_);
        staging_ = nullptr;
        surface_ = nullptr;  // the window's own, freed with it
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        if (window_ != nullptr) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        window_ = nullptr;
        return 0;
    }

    // Shown as soon as the pass has drawn it; the refresh that follows has nothing new.
    void passEnded(const video::Block& frame, const video::Palette& palette) override {
        show(frame, palette);
        shownAtPassEnd_ = true;
    }

    void refresh(const video::Block& frame, const video::Palette& palette,
                 const Refresh& info) override {
        if (!shownAtPassEnd_) show(frame, palette);
        shownAtPassEnd_ = false;
        shownInfo_ = info;
        if (paused_ || momentShownUntil_ != 0) updateTitle();
        // The inspector's wireframe and summary belong to the refresh, known by now. A
        // step while paused shows a new refresh: the inspector tells of its pass.
        if (inspecting_) drawInspectorWindow(frame, palette);
        if (inspecting_ && (paused_ || summaryDue_)) printInspectorSummary();
        summaryDue_ = false;
    }

    std::optional<Move> moveRequested() override {
        const std::optional<Move> move = move_;
        move_.reset();
        return move;
    }

    // Puts frame through palette on the screen. Only what differs from the
    // picture shown is drawn again; shownFrame_ itself is drawn whole (a
    // window uncovered, resized, or just opened).
    void show(const video::Block& frame, const video::Palette& palette) {
        if (window_ == nullptr) return;
        const FrameRows rows = rowsToDraw(frame, palette);
        // Kept for a screenshot and for redrawing an uncovered window.
        if (&frame != &shownFrame_)
            std::copy(frame.begin(), frame.begin() + video::screenBytes, shownFrame_.begin());
        if (&palette != &shownPalette_) shownPalette_ = palette;
        // Until a draw succeeds, the screen may show something else.
        stale_ = true;
        if (texture_ == nullptr) {
            drawOnSurface(frame, palette, rows);
            return;
        }
        if (rows.none()) {
            stale_ = false;
            return;
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
        stale_ = false;
        expandFrame(frame, palette, 1, PixelLayout::xrgb8888, static_cast<std::uint8_t*>(pixels),
                    static_cast<std::size_t>(pitch));
        SDL_UnlockTexture(texture_);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    bool takeViewerInput() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) handle(event);
        // Paused: the picture stands and the sound device with it, so no refresh
        // tick comes; the window answers its keys until Space resumes. It polls and
        // sleeps rather than waiting in SDL: on X11 that wait is ended by a message
        // sent to the newest window over a second connection, and when the key that
        // ended it closes that window (I in the inspector's, Escape), the server can
        // take the message after the window has gone: an X error, which ends the
        // process.
        while (paused_ && !quit_ && !move_ && !stopSignalled()) {
            if (SDL_PollEvent(&event))
                handle(event);
            else
                SDL_Delay(pausePollMs);
        }
        if (volumeShownUntil_ != 0 && SDL_GetTicks64() >= volumeShownUntil_) {
            volumeShownUntil_ = 0;
            updateTitle();
        }
        if (momentShownUntil_ != 0 && SDL_GetTicks64() >= momentShownUntil_) {
            momentShownUntil_ = 0;
            updateTitle();
        }
        // A key state, not a queue: Escape held ends the run at the next frame.
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        if (keys != nullptr && keys[SDL_SCANCODE_ESCAPE] != 0) quit_ = true;
        return quit_ || stopSignalled();
    }

  private:
    void handle(const SDL_Event& event) {
        if (event.type == SDL_QUIT) quit_ = true;
        // With the inspector's window open, closing either window comes as an event of
        // that window (SDL_QUIT only follows the last): the demo's ends the run, the
        // inspector's closes the inspector. The inspector's window redraws itself when
        // uncovered or resized; nothing else of it concerns the demo's.
        if (event.type == SDL_WINDOWEVENT && inspectorWindow_ != nullptr &&
            event.window.windowID == SDL_GetWindowID(inspectorWindow_)) {
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                toggleInspector();
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                drawInspectorWindow(shownFrame_, shownPalette_);
            }
            return;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)
            quit_ = true;
        // A press seen as an event as well as a held key: a tap whose press and
        // release both fall between two frames (remote desktops, xdotool) still counts.
        if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE)
            quit_ = true;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_RETURN &&
            (event.key.keysym.mod & KMOD_ALT) != 0 && event.key.repeat == 0) {
            toggleFullscreen();
        }
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F12 &&
            event.key.repeat == 0) {
            screenshot();
        }
        if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
            // A new size is a new surface, and an uncovered window has lost its
            // border: the surface is fetched and cleared again as it is redrawn.
            if (texture_ == nullptr) surface_ = nullptr;
            show(shownFrame_, shownPalette_);
        }
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_i && event.key.repeat == 0)
            toggleInspector();
        if (event.type == SDL_KEYDOWN) moveKey(event.key);
        if (event.type != SDL_KEYDOWN || event.key.repeat != 0 || options_.sound == nullptr) return;
        switch (event.key.keysym.sym) {
            case SDLK_SPACE:
                setPaused(!paused_);
                if (paused_ && inspecting_) printInspectorSummary();
                break;
            case SDLK_MINUS:
            case SDLK_KP_MINUS:
                changeVolume(-volumeStep);
                break;
            case SDLK_PLUS:
            case SDLK_EQUALS:  // + without Shift on most layouts
            case SDLK_KP_PLUS:
                changeVolume(volumeStep);
                break;
            default:
                break;
        }
    }

    // I: the inspector's summary on the terminal and its wireframe in a window of its
    // own beside the demo's, so the picture is never covered. The capture is armed only
    // while it is open. Opened on a paused moment (or the first time: the whole run is
    // then replayed with drawing off for its fade and flash), it goes again to the
    // refresh shown, whose pass the seek replays with the capture armed; playing, the
    // next refresh is told.
    void toggleInspector() {
        if (options_.inspector == nullptr) return;
        inspecting_ = !inspecting_;
        const bool seekNeeded = options_.inspector->setOpen(inspecting_);
        if (!inspecting_) {
            closeInspectorWindow();
            return;
        }
        openInspectorWindow();
        if (paused_ || seekNeeded) move_ = Move{Move::Unit::to, static_cast<int>(shownInfo_.index)};
        summaryDue_ = true;
    }

    // Beside the demo's window on the desktop: right of it, else left, below or above,
    // wherever the largest whole scale fits (up to the demo's own, at most 3); where no
    // side has room for the smallest, against the desktop's right edge, over the picture.
    void openInspectorWindow() {
        if (inspectorWindow_ != nullptr || window_ == nullptr) return;
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        SDL_Rect desk{x, y, w + inspectorGap + 3 * video::screenWidth, h};  // if none is known
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display >= 0) (void)SDL_GetDisplayUsableBounds(display, &desk);
        const int sw = video::screenWidth, sh = video::screenHeight;
        const int most = std::clamp(std::min(w / sw, h / sh), 1, 3);
        const int right = desk.x + desk.w - (x + w + inspectorGap),
                  left = x - inspectorGap - desk.x;
        const int below = desk.y + desk.h - (y + h + inspectorGap),
                  above = y - inspectorGap - desk.y;
        // The scale that fits on each side (0: none), and where a window of scale s goes.
        const int scales[] = {
            std::min({most, right / sw, desk.h / sh}), std::min({most, left / sw, desk.h / sh}),
            std::min({most, below / sh, desk.w / sw}), std::min({most, above / sh, desk.w / sw})};
        const auto place = [&](int side, int s) -> SDL_Point {
            switch (side) {
                case 0:
                    return {x + w + inspectorGap, y};
                case 1:
                    return {x - inspectorGap - sw * s, y};
                case 2:
                    return {x, y + h + inspectorGap};
                default:
                    return {x, y - inspectorGap - sh * s};
            }
        };
        int side = 0;
        for (int i = 1; i < 4; ++i) {
            if (scales[i] > scales[side]) side = i;
        }
        const int scale = std::max(scales[side], 1);
        const SDL_Point at =
            scales[side] > 0 ? place(side, scale) : SDL_Point{desk.x + desk.w - sw, y};
        const int iw = sw * scale, ih = sh * scale;
        const int ix = std::clamp(at.x, desk.x, std::max(desk.x, desk.x + desk.w - iw));
        const int iy = std::clamp(at.y, desk.y, std::max(desk.y, desk.y + desk.h - ih));
        inspectorWindow_ = SDL_CreateWindow(inspectorTitle, ix, iy, iw, ih,
                                            SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
        if (inspectorWindow_ == nullptr) return;  // the summary still goes to the terminal
        SDL_SetWindowMinimumSize(inspectorWindow_, video::screenWidth, video::screenHeight);
        drawInspectorWindow(shownFrame_, shownPalette_);
    }

    void closeInspectorWindow() {
        if (inspectorCanvas_ != nullptr) SDL_FreeSurface(inspectorCanvas_);
        inspectorCanvas_ = nullptr;
        if (inspectorWindow_ != nullptr) SDL_DestroyWindow(inspectorWindow_);
        inspectorWindow_ = nullptr;
    }

    // The picture dimmed, at the largest whole scale that fits the inspector's window,
    // with the wireframe of the pass over it; drawn on a canvas of its own and copied
    // (converted, if need be) to the window's surface.
    void drawInspectorWindow(const video::Block& frame, const video::Palette& palette) {
        if (inspectorWindow_ == nullptr) return;
        SDL_Surface* target = SDL_GetWindowSurface(inspectorWindow_);
        if (target == nullptr) return;
        const int scale =
            std::max(1, std::min(target->w / video::screenWidth, target->h / video::screenHeight));
        const int width = video::screenWidth * scale, height = video::screenHeight * scale;
        if (inspectorCanvas_ == nullptr || inspectorCanvas_->w != width) {
            if (inspectorCanvas_ != nullptr) SDL_FreeSurface(inspectorCanvas_);
            inspectorCanvas_ =
                SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
            if (inspectorCanvas_ == nullptr) return;
            SDL_SetSurfaceBlendMode(inspectorCanvas_, SDL_BLENDMODE_NONE);  // copied as it is
        }
        // At half the brightness, by halving the palette: the lines stand out, the picture
        // still places them.
        video::Palette dimmed = palette;
        for (std::uint8_t& c : dimmed) c = static_cast<std::uint8_t>(c >> 1);
        expandFrame(frame, dimmed, scale, PixelLayout::xrgb8888,
                    static_cast<std::uint8_t*>(inspectorCanvas_->pixels),
                    static_cast<std::size_t>(inspectorCanvas_->pitch));
        drawInspectorOverlay(static_cast<std::uint8_t*>(inspectorCanvas_->pixels),
                             inspectorCanvas_->pitch, scale);
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        SDL_Rect area{(target->w - width) / 2, (target->h - height) / 2, width, height};
        SDL_BlitSurface(inspectorCanvas_, nullptr, target, &area);
        SDL_UpdateWindowSurface(inspectorWindow_);
    }

    void printInspectorSummary() {
        std::fputs(options_.inspector->summary().c_str(), stdout);
        std::fflush(stdout);
    }

    // The inspector's lines over pixels (xrgb8888, pitch bytes a row) of the picture
    // shown at scale; one dot per step of the longer axis, clipped to the picture.
    void drawInspectorOverlay(std::uint8_t* pixels, int pitch, int scale) const {
        const int width = video::screenWidth * scale;
        const int height = video::screenHeight * scale;
        for (const OverlayLine& l : options_.inspector->overlay()) {
            const double dx = static_cast<double>(l.x1) - l.x0;
            const double dy = static_cast<double>(l.y1) - l.y0;
            const double span = std::max({std::abs(dx), std::abs(dy), 1.0}) * scale;
            if (span > 4.0 * width) continue;  // a corner far off screen: not worth the dots
            const int steps = static_cast<int>(span);
            for (int k = 0; k <= steps; ++k) {
                const double t = static_cast<double>(k) / steps;
                const int x = static_cast<int>((l.x0 + dx * t) * scale);
                const int y = static_cast<int>((l.y0 + dy * t) * scale);
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                auto* p =
                    reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y) * pitch) +
                    x;
                *p = 0xFF000000u | l.rgb;
            }
        }
    }

    // The keys that move through the run; held, they repeat. A step pauses.
    void moveKey(const SDL_KeyboardEvent& key) {
        using Unit = Move::Unit;
        const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
        std::optional<Move> move;
        switch (key.keysym.sym) {
            case SDLK_COMMA:
                move = Move{Unit::refresh, -1};
                break;
            case SDLK_PERIOD:
                move = Move{Unit::refresh, 1};
                break;
            case SDLK_LEFT:
                move = shift ? Move{Unit::row, -1} : Move{Unit::second, -seekSeconds};
                break;
            case SDLK_RIGHT:
                move = shift ? Move{Unit::row, 1} : Move{Unit::second, seekSeconds};
                break;
            case SDLK_PAGEUP:
                move = Move{Unit::scene, -1};
                break;
            case SDLK_PAGEDOWN:
                move = Move{Unit::scene, 1};
                break;
            case SDLK_HOME:
                move = Move{Unit::start, 0};
                break;
            default:
                return;
        }
        if (move->unit == Unit::refresh && !paused_) setPaused(true);
        move_ = move;
        momentShownUntil_ = SDL_GetTicks64() + volumeShownMs;
    }

    void setPaused(bool paused) {
        paused_ = paused;
        momentShownUntil_ = 0;  // playing on, the title is the name again
        if (options_.sound != nullptr) options_.sound->setPaused(paused_);
        updateTitle();
    }

    void changeVolume(int step) {
        volume_ = std::clamp(volume_ + step, 0, fullVolume);
        options_.sound->setOutputVolume(volume_);
        volumeShownUntil_ = SDL_GetTicks64() + volumeShownMs;
        updateTitle();
    }

    // "vorla", with the moment shown while paused or just moved to, or a volume just
    // changed: "vorla - 0:41.30 · 8/12 · scene 4 - paused (Space resumes)".
    void updateTitle() {
        if (window_ == nullptr) return;
        std::string text = title;
        if (paused_ || momentShownUntil_ != 0) text += " - " + moment(shownInfo_);
        if (paused_) {
            text += " - paused (Space resumes)";
        } else if (volumeShownUntil_ != 0) {
            text += " - volume " + std::to_string(volume_) + "%";
        }
        SDL_SetWindowTitle(window_, text.c_str());
    }

    // m:ss.cc of the refresh's start, song position/row, scene.
    static std::string moment(const Refresh& info) {
        const auto hundredths = static_cast<long long>(
            (info.index * dotsPerRefresh * 100 + dotClockHz / 2) / dotClockHz);
        char text[64];
        std::snprintf(text, sizeof text, "%lld:%02lld.%02lld \u00b7 %u/%u \u00b7 scene %d",
                      hundredths / 6000, hundredths / 100 % 60, hundredths % 100,
                      static_cast<unsigned>(info.position), static_cast<unsigned>(info.row),
                      info.scene);
        return text;
    }

    void showCursorUnlessFullscreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
    }

    // The generated icon, for the window manager's title bar and task list.
    void setIcon() {
        if (options_.icon == nullptr) return;
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(options_.icon), options_.iconSize, options_.iconSize, 32,
            options_.iconSize * 4, SDL_PIXELFORMAT_RGBA32);
        if (icon == nullptr) return;
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }

    static bool isInvisibleDriver(const std::string& driver) {
        return driver == "offscreen" || driver == "dummy" || driver == "evdev";
    }

    // SDL_VIDEODRIVER may list several drivers, separated by commas.
    static bool namedByUser(const std::string& driver) {
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (asked == nullptr) return false;
        const std::string list = std::string(",") + asked + ",";
        return list.find("," + driver + ",") != std::string::npos;
    }

    static std::string noDisplayReason() {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0'))
            return "DISPLAY and WAYLAND_DISPLAY are not set";
        return std::string("cannot open ") + (x11 != nullptr && *x11 != '\0'
                                                  ? std::string("DISPLAY=") + x11
                                                  : std::string("WAYLAND_DISPLAY=") + wayland);
    }

    static std::string noDisplay() {
        return std::string("no display available (") + SDL_GetError() +
               "); use --record DIR or --video FILE to render the demo to files instead";
    }

    static int fittingScale() {
        SDL_Rect bounds;
        if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return 2;
        return std::max(1, std::min(bounds.w / video::screenWidth,
                                    (bounds.h - desktopMargin) / video::screenHeight));
    }

    // The picture as shown, at the whole scale factor the window gives it now.
    void screenshot() {
        int width = 0, height = 0;
        if (renderer_ != nullptr) {
            if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) width = height = 0;
        } else {
            SDL_GetWindowSizeInPixels(window_, &width, &height);
        }
        const int scale =
            std::max(1, std::min(width / video::screenWidth, height / video::screenHeight));
        std::error_code ec;
        const std::string dir = std::filesystem::current_path(ec).string();
        std::string error;
        const std::string path = saveScreenshot(ec ? "." : dir, std::chrono::system_clock::now(),
                                                shownFrame_, shownPalette_, scale, error);
        if (error.empty()) {
            std::fprintf(stderr, "vorla: screenshot saved to %s\n", path.c_str());
        } else {
            std::fprintf(stderr, "vorla: screenshot not saved: %s\n", error.c_str());
        }
    }

    void toggleFullscreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        showCursorUnlessFullscreen();
    }

    static constexpr const char* title = "vorla";
    static constexpr const char* inspectorTitle =
        "vorla inspector: wireframe in painter's order (blue first, red last)";
    static constexpr int inspectorGap = 8;  // pixels between the two windows
    static constexpr int volumeStep = 10;   // percent
    static constexpr int fullVolume = 100;
    static constexpr int pausePollMs = 10;  // how soon a key or stop signal is seen while paused
    static constexpr int seekSeconds = 5;   // Left and Right

    // False where GL can only be a software rasteriser: Mesa told to be one, or
    // no GPU device node (an X server such as Xvfb, a remote or virtual machine).
    static bool mayHaveGpu() {
        const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
        if (software != nullptr && *software != '\0' && std::string(software) != "0") return false;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
            if (entry.path().filename().string().starts_with("renderD")) return true;
        }
        return std::filesystem::exists("/dev/nvidiactl", ec);
    }

    // The accelerated renderer with its streaming texture; false if there is
    // none, or if the GL behind it turns out to be a software rasteriser.
    bool openRenderer() {
        const Uint32 rendererFlags =
            SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags);
        if (renderer_ == nullptr || softwareGl()) return false;
        // Whole-number scaling keeps every pixel square and the same size;
        // in full screen the rest of the screen is a black letterbox.
        SDL_RenderSetLogicalSize(renderer_, video::screenWidth, video::screenHeight);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              video::screenWidth, video::screenHeight);
        return texture_ != nullptr;
    }

    void closeRenderer() {
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        texture_ = nullptr;
        renderer_ = nullptr;
    }

    // True when the renderer draws through GL and GL names a software rasteriser.
    bool softwareGl() const {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) != 0) return false;
        if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
        if (std::string(info.name).rfind("opengl", 0) != 0) return false;
        using GetString = const unsigned char* (*)(unsigned int);
        constexpr unsigned int glRenderer = 0x1F01;  // GL_RENDERER
        const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString != nullptr ? getString(glRenderer) : nullptr;
        if (name == nullptr) return false;
        const std::string renderer(reinterpret_cast<const char*>(name));
        for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast"}) {
            if (renderer.find(rasteriser) != std::string::npos) return true;
        }
        return false;
    }

    // The window's own surface, drawn into by the CPU and shown without GL.
    bool openSurface() {
        // SDL would otherwise back the surface with a GL texture of its own.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return fetchSurface();
    }

    // The rows of frame that differ from the picture on screen: all of them
    // for a redraw of shownFrame_, after a failed draw, and when the palette has
    // changed.
    FrameRows rowsToDraw(const video::Block& frame, const video::Palette& palette) {
        FrameRows rows;
        if (&frame == &shownFrame_ || stale_ || palette != shownPalette_) return rows.set();
        for (std::size_t y = 0; y < rows.size(); ++y) {
            const std::size_t at = y * video::screenWidth;
            rows[y] =
                std::memcmp(frame.data() + at, shownFrame_.data() + at, video::screenWidth) != 0;
        }
        return rows;
    }

    // (Re)reads the window's surface and clears it: the border stays black.
    bool fetchSurface() {
        surface_ = SDL_GetWindowSurface(window_);
        if (surface_ == nullptr) return false;
        SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
        wholeUpdate_ = true;
        return true;
    }

    // The frame at the largest whole factor that fits, centred in a black
    // border, scaled straight into the surface when it holds 32-bit pixels.
    // Of the picture only the rows given are drawn and sent to the screen.
    void drawOnSurface(const video::Block& frame, const video::Palette& palette, FrameRows rows) {
        if (surface_ == nullptr && !fetchSurface()) return;
        if (wholeUpdate_) rows.set();  // a new surface holds nothing of the picture yet
        if (rows.none()) {
            stale_ = false;
            return;
        }
        const int scale = std::max(
            1, std::min(surface_->w / video::screenWidth, surface_->h / video::screenHeight));
        const int width = std::min(surface_->w, video::screenWidth * scale);
        const int height = std::min(surface_->h, video::screenHeight * scale);
        SDL_Rect area{(surface_->w - width) / 2, (surface_->h - height) / 2, width, height};
        const bool direct = (surface_->format->format == SDL_PIXELFORMAT_RGB888 ||
                             surface_->format->format == SDL_PIXELFORMAT_ARGB8888) &&
                            width == video::screenWidth * scale &&
                            height == video::screenHeight * scale;
        if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return;
        if (direct) {
            auto* pixels = static_cast<std::uint8_t*>(surface_->pixels) +
                           static_cast<std::size_t>(area.y) * surface_->pitch +
                           static_cast<std::size_t>(area.x) * bytesPerPixel(PixelLayout::xrgb8888);
            expandFrame(frame, palette, scale, PixelLayout::xrgb8888, pixels,
                        static_cast<std::size_t>(surface_->pitch), rows);
        }
        if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
        if (!direct) {
            rows.set();  // SDL scales the whole picture
            // Any other pixel format (or a window smaller than the picture): SDL converts.
            if (staging_ == nullptr) {
                staging_ = SDL_CreateRGBSurfaceWithFormat(
                    0, video::screenWidth, video::screenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
            }
            if (staging_ == nullptr) return;
            expandFrame(frame, palette, 1, PixelLayout::xrgb8888,
                        static_cast<std::uint8_t*>(staging_->pixels),
                        static_cast<std::size_t>(staging_->pitch));
            SDL_BlitScaled(staging_, nullptr, surface_, &area);
        }
        // Only the picture changes from one refresh to the next; the border is
        // sent once per surface.
        const bool sent =
            wholeUpdate_ ? SDL_UpdateWindowSurface(window_) == 0 : sendRows(rows, area, scale);
        wholeUpdate_ = wholeUpdate_ && !sent;
        stale_ = !sent;
    }

    // Sends each band of neighbouring rows of the picture in area to the screen.
    bool sendRows(const FrameRows& rows, const SDL_Rect& area, int scale) {
        int bands = 0;
        for (int y = 0; y < video::screenHeight;) {
            if (!rows[static_cast<std::size_t>(y)]) {
                ++y;
                continue;
            }
            const int first = y;
            while (y < video::screenHeight && rows[static_cast<std::size_t>(y)]) ++y;
            bands_[static_cast<std::size_t>(bands++)] = {
                area.x, area.y + first * scale, area.w,
                std::min((y - first) * scale, area.h - first * scale)};
        }
        return SDL_UpdateWindowSurfaceRects(window_, bands_.data(), bands) == 0;
    }

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the software path's target, owned by the window
    SDL_Surface* staging_ = nullptr;  // one unscaled frame, for surfaces of other formats
    bool wholeUpdate_ = false;        // the border, too, is to be shown at the next draw
    bool stale_ = true;               // the screen may not show shownFrame_
    // Bands of rows sent at one draw: at most every other row.
    std::array<SDL_Rect, (video::screenHeight + 1) / 2> bands_{};
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool quit_ = false;
    bool paused_ = false;
    bool shownAtPassEnd_ = false;  // the picture of this refresh is on screen already
    bool inspecting_ = false;      // I: the inspector is open
    bool summaryDue_ = false;      // the summary of the next refresh shown goes to the terminal
    SDL_Window* inspectorWindow_ = nullptr;   // the wireframe's, while the inspector is open
    SDL_Surface* inspectorCanvas_ = nullptr;  // its picture and lines, before the copy
    int volume_ = fullVolume;
    Uint64 volumeShownUntil_ = 0;  // SDL ticks; 0: the title shows no volume
    Uint64 momentShownUntil_ = 0;  // SDL ticks; 0: the title shows no moment unless paused
    std::optional<Move> move_;     // asked for, not yet taken by the driver
    Refresh shownInfo_{};
    video::Block shownFrame_{};
    video::Palette shownPalette_{};
};

}  // namespace

std::unique_ptr<Display> makeLiveDisplay(const WindowOptions& options) {
    return std::make_unique<WindowDisplay>(options);
}

}  // namespace platform
