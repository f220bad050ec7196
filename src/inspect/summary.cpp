// The terminal's summary and the window's wireframe, from the capture alone.
#include "inspect/summary.h"

#include <cstdio>

#include "inspect/cues.h"

namespace inspect {

namespace {

// Indexed by the scene number itself; entry 0 takes the place of any number outside 1..6.
constexpr const char* sceneNames[] = {"",
                                      "title",
                                      "greetings object",
                                      "first tunnel",
                                      "twin objects",
                                      "second tunnel",
                                      "final object"};
// Indexed by the numeric value of LookupDraw's kind, so the order here must match that
// enumeration.
constexpr const char* lookupNames[] = {"twisted tunnel", "lookup to screen", "lookup to target"};
// Length of one refresh, about 14.27 ms, against which the pass cost is shown.
constexpr double refreshMs = 1000.0 / 70.0863;

// Formats into a fixed buffer: text beyond 199 characters is cut, and a formatting error gives an
// empty string. The values pass through C varargs, so each must match its format specifier, and a
// std::string cannot be passed.
std::string printed(const char* format, auto... values) {
    char line[200];
    const int n = std::snprintf(line, sizeof line, format, values...);
    return n > 0 ? std::string(line) : std::string();
}

std::string meshLine(const MeshCapture& m) {
    std::string line = printed("  %s mesh: %zu of %u faces drawn back to front",
                               m.shaded ? "depth-shaded" : "mapped", m.faces.size(),
                               static_cast<unsigned>(m.faceCount));
    // front() and back() need at least one face, so a draw that filled none leaves out the depth
    // keys.
    if (!m.faces.empty()) {
        line += printed(", depth keys %d (first) to %d (last)", m.faces.front().depthKey,
                        m.faces.back().depthKey);
    }
    return line + printed("; pose angles %d %d %d, distance %d\n", m.pose.angleX, m.pose.angleY,
                          m.pose.angleZ, m.pose.dz);
}

// A level that stands still this many refreshes inside a ramp (the final fade steps
// once a song row) still belongs to it.
constexpr std::uint64_t rampPause = 8;

// "  NAME over the run: a->b #x-#y, ..." for one level of every refresh.
std::string rampsLine(const char* name, const std::vector<video::RefreshLevels>& levels,
                      std::int16_t video::RefreshLevels::*level) {
    std::string line = printed("  %s over the run:", name);
    const std::size_t n = levels.size();
    int ramps = 0;
    // Starts at 1 because each refresh is compared with the one before it; with fewer than two
    // refreshes the loop does not run.
    std::size_t k = 1;
    while (k < n) {
        if (levels[k].*level == levels[k - 1].*level) {
            ++k;
            continue;
        }
        // A ramp begins at k - 1 and goes on while the level keeps its direction.
        const bool up = levels[k].*level > levels[k - 1].*level;
        // The last refresh still at the old level, so that the printed range starts from the value
        // the ramp leaves.
        const std::size_t first = k - 1;
        std::size_t last = k;
        // The window moves on with each step found: after a step at refresh 10, one at 18 still
        // extends the ramp, while one at 19 starts a new ramp.
        for (std::size_t j = k + 1; j < n && j <= last + rampPause; ++j) {
            const int step = levels[j].*level - levels[j - 1].*level;
            // A step the other way ends the ramp. Levels 0, 1, 2, 2, 1 give "0->2 #0-#2" and then
            // "2->1 #3-#4".
            if (step != 0 && (step > 0) != up) break;
            if (step != 0) last = j;
        }
        line += printed("%s %d->%d #%zu-#%zu", ramps == 0 ? "" : ",", levels[first].*level,
                        levels[last].*level, first, last);
        ++ramps;
        // Resumes just after the last step, not at j, so the flat refreshes looked at in vain are
        // scanned again and the next ramp gets its right start.
        k = last + 1;
    }
    if (ramps == 0) line += printed(" %d throughout", n > 0 ? levels[0].*level : 0);
    return line + "\n";
}

}  // namespace

// Runs the same ramp search twice, with a member pointer choosing the level. The index into levels
// is the refresh number, so a `now` past the end just drops the last line.
std::string curveText(const std::vector<video::RefreshLevels>& levels, std::uint64_t now) {
    if (levels.empty())
        return "  fade and flash over the run: not known yet (found at the next seek)\n";
    std::string out = rampsLine("fade", levels, &video::RefreshLevels::fade) +
                      rampsLine("flash", levels, &video::RefreshLevels::flash);
    if (now < levels.size()) {
        out +=
            printed("  at #%llu of %zu: fade %d, flash %d\n", static_cast<unsigned long long>(now),
                    levels.size(), levels[now].fade, levels[now].flash);
    }
    return out;
}

std::string summaryText(const ShownCapture& c) {
    if (!c.valid) return "inspector: nothing captured yet; the next picture shown fills it\n";
    // Limits only the index into sceneNames; the line still prints the scene number as captured.
    const int scene = c.info.scene >= 1 && c.info.scene <= 6 ? c.info.scene : 0;
    std::string out = printed("inspector: scene %d (%s); the pass saw song position %u, row %u\n",
                              c.info.scene, sceneNames[scene], c.pass.saw.position, c.pass.saw.row);
    // The cues use the song time the pass saw, not that of the refresh shown, since that is what
    // shaped the picture. They are joined with + and so are not cut to printed()'s buffer.
    for (const std::string& cue : cuesFired(c.pass.saw)) out += "  cue: " + cue + "\n";
    for (std::size_t k = 0; k < c.pass.meshCount; ++k) out += meshLine(c.pass.meshes[k]);
    const LookupCapture& l = c.pass.lookup;
    if (l.drawn) {
        // The high byte of scroll is the row and the low byte the column: 0x0305 prints as 773,
        // row +3, column +5.
        out += printed("  %s: base %u, scroll %u (row +%u, column +%u)\n",
                       lookupNames[static_cast<int>(l.draw.kind)], l.draw.base, l.draw.scroll,
                       l.draw.scroll >> 8, l.draw.scroll & 0xFFu);
    }
    out += printed("  fade level %d of 64", c.fadeLevel);
    if (c.flashing) out += printed(", flash %d of 64", c.flashLevel);
    // Without a timed pass there is no median to show, so the cost is left out.
    if (c.passesTimed > 0) {
        out += printed("; pass cost about %.2f ms of %.2f (median of %zu)", c.medianPassMs,
                       refreshMs, c.passesTimed);
    }
    return out + "\n";
}

// Takes only the last mesh draw, which in the twin scene is the mapped one after the two shaded
// copies. The check for zero draws must come first, as meshCount - 1 would wrap round.
std::vector<Segment> wireframe(const ShownCapture& c) {
    std::vector<Segment> out;
    if (c.pass.meshCount == 0) return out;
    const MeshCapture& m = c.pass.meshes[c.pass.meshCount - 1];
    out.reserve(m.faces.size() * 3);
    const std::size_t n = m.faces.size();
    for (std::size_t k = 0; k < n; ++k) {
        // Spreads 0..255 over the drawing order: five faces get 0, 63, 127, 191 and 255. A single
        // face gets 255, which also avoids dividing by zero.
        const auto near = static_cast<std::uint32_t>(n > 1 ? 255 * k / (n - 1) : 255);
        // Red rises as blue falls, with green fixed: the first of several faces is 0x0050FF and
        // the last 0xFF5000.
        const std::uint32_t rgb = (near << 16) | (0x50u << 8) | (255 - near);
        const auto& s = m.faces[k].screen;
        for (std::size_t e = 0; e < 3; ++e) {
            const render3d::Vec3& a = s[e];
            // The modulo joins corner 2 back to corner 0. An edge shared by two faces is listed
            // once for each, in each face's colour.
            const render3d::Vec3& b = s[(e + 1) % 3];
            out.push_back({a.x, a.y, b.x, b.y, rgb});
        }
    }
    return out;
}

}  // namespace inspect
