// Moments: the song's timing turns every form into a refresh index.
#include "driver/moment.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace driver {

namespace {

// The 320x200 mode's refresh (25.175 MHz / (800 x 449)) and the song's row of 80 ms.
constexpr double refreshSeconds = 800.0 * 449.0 / 25175000.0;
constexpr std::uint64_t sampleRate = 44100;
constexpr std::uint64_t rowFrames = 3528;  // 80 ms at 44,100 Hz
constexpr int rowsPerPosition = 64;
constexpr int lastPosition = 17;  // the run ends as position 18 begins

// The sample frame at which refresh k begins (as the recorder counts them).
constexpr std::uint64_t refreshStartFrame(std::uint64_t k) {
    // Multiplying before the one division keeps the fraction from building up: a refresh lasts
    // about 629.22 samples, so refresh 5 begins at 3146 and refresh 6 at 3775.
    return k * sampleRate * 800 * 449 / 25175000;
}

bool wholeNumber(std::string_view text, std::uint64_t& out) {
    // For an unsigned target from_chars takes no sign or leading space and reports overflow
    // through ec; comparing end with the text's end rejects a tail, as in "12x". out may already
    // be written when this returns false.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size() && !text.empty();
}

// Digits with at most one decimal point, nothing else.
bool decimal(std::string_view text, double& out) {
    if (text.empty() || text.front() == '.' || text.back() == '.') return false;
    int points = 0;
    for (char c : text) {
        if (c == '.')
            ++points;
        else if (c < '0' || c > '9')
            return false;
    }
    if (points > 1) return false;
    out = std::stod(std::string(text));
    return true;
}

}  // namespace

// The first character or separator picks the form, and each form ends as a refresh index in k. On
// failure error holds the message and nullopt is returned; on success error is left as it was.
std::optional<std::uint64_t> parseMoment(const std::string& text, std::string& error) {
    const std::string forms =
        "seconds (41.3), m:ss.cc (0:41.30), position/row (8/12) or #refresh (#2874)";
    std::uint64_t k = 0;
    if (!text.empty() && text[0] == '#') {
        if (!wholeNumber(std::string_view(text).substr(1), k)) {
            error = "'" + text + "' is not " + forms;
            return std::nullopt;
        }
    } else if (const auto slash = text.find('/'); slash != std::string::npos) {
        std::uint64_t position = 0, row = 0;
        if (!wholeNumber(std::string_view(text).substr(0, slash), position) ||
            !wholeNumber(std::string_view(text).substr(slash + 1), row)) {
            error = "'" + text + "' is not " + forms;
            return std::nullopt;
        }
        // Checked before the conversion, so the product there cannot overflow and its search stays
        // within some 6,500 steps.
        if (row >= rowsPerPosition || position > lastPosition) {
            error = "'" + text + "' is not in the run: positions 0 to 17, rows 0 to 63";
            return std::nullopt;
        }
        k = firstRefreshOfRow(position, row);
    } else {
        double minutes = 0, seconds = 0;
        const auto colon = text.find(':');
        // Without a colon seconds may exceed 59, so "90" and "1:30" mean the same; with one,
        // minutes must be whole and seconds below 60.
        const bool ok = colon == std::string::npos
                            ? decimal(text, seconds)
                            : decimal(std::string_view(text).substr(0, colon), minutes) &&
                                  minutes == std::floor(minutes) &&
                                  decimal(std::string_view(text).substr(colon + 1), seconds) &&
                                  seconds < 60;
        if (!ok) {
            error = "'" + text + "' is not " + forms;
            return std::nullopt;
        }
        // Rounds to the nearest refresh: 41.3 s is 2894.56 refreshes, giving 2895.
        k = static_cast<std::uint64_t>(std::llround((minutes * 60 + seconds) / refreshSeconds));
    }
    // All forms meet this bound, a row's refresh included.
    if (k >= wholeRunRefreshes) {
        error = "'" + text + "' is past the run's end (" + clockOfRefresh(wholeRunRefreshes - 1) +
                ", #" + std::to_string(wholeRunRefreshes - 1) + ")";
        return std::nullopt;
    }
    return k;
}

std::uint64_t firstRefreshOfRow(std::uint64_t position, std::uint64_t row) {
    const std::uint64_t frame = (position * rowsPerPosition + row) * rowFrames;
    // Counts up to the first refresh that begins at or after the row's first sample: row 1 of
    // position 0 starts at sample 3528, between refreshes 5 and 6, so the result is 6.
    std::uint64_t k = 0;
    while (refreshStartFrame(k) < frame) ++k;
    return k;
}

std::string clockOfRefresh(std::uint64_t k) {
    // Rounding to hundredths before splitting lets a carry reach the minutes, so 59.999 s would
    // print as 1:00.00, not 0:60.00.
    const long long hundredths = std::llround(static_cast<double>(k) * refreshSeconds * 100);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return text;
}

}  // namespace driver
