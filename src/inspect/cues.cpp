// Each scene's cues, from the same rule constants and functions the scene runs.
#include "inspect/cues.h"

#include <cstdint>

#include "scenes/lookup_scene_rules.h"
#include "scenes/object_scene_rules.h"

namespace inspect {

namespace {

using namespace scenes;

std::string number(int n) {
    return std::to_string(n);
}

// The tests are separate ifs, not a chain, so one song time can yield several lines, such as a
// credit together with the fade.
void titleCues(std::uint16_t position, std::uint16_t row, std::vector<std::string>& out) {
    if (position == titleBlendPosition)
        out.push_back("position 0: the colours blend from their inverse back to normal");
    for (const CreditLine& line : creditLines) {
        // The scene's own creditShows decides, so the list follows the picture; the rows in the
        // text come from the same CreditLine.
        if (creditShows(line, position, row)) {
            out.push_back("credit \"" + std::string(line.text) + "\" (rows " +
                          number(line.firstRow) + "-" + number(line.lastRow) + " of position 1)");
        }
    }
    // The position and row in the text are written out by hand, here and in most cues below, so
    // they must be changed along with the constants that the test uses.
    if (position == titleCreditPosition && row >= titleFadeRow)
        out.push_back("position 1 from row 48: fade to black");
}

void greetingsCues(std::uint16_t position, std::uint16_t row, std::vector<std::string>& out) {
    if (position < greetingsFadeInEnd) out.push_back("before position 4: fade in");
    if (position >= greetingsRockPosition) out.push_back("from position 4: the object rocks");
    if (position == greetingsNamesPosition) {
        // greetingOfRow counts from 0 and the text from 1, so index 0 reads "greeting 1 of 16".
        out.push_back("position 4: greeting " + number(greetingOfRow(row) + 1) +
                      " of 16 (one name per 4 rows)");
    }
    if (position == greetingsLastPosition && row >= greetingsFadeOutRow)
        out.push_back("position 5 from row 31: fade out");
    // This does not replace the fade-out line above: from row 60 on, both rows' conditions hold
    // and both lines are given.
    if (position == greetingsLastPosition && row >= greetingsEndRow)
        out.push_back("position 5, row 60: the scene's last pass");
}

// Shared by both tunnels, which differ here only in flashPosition. Exactly one of the three
// branches runs: with flashPosition 13, position 12 gives the fade in, 13 the flash and 14 the
// last pass.
void tunnelCues(std::uint16_t flashPosition, std::uint16_t position, std::uint16_t row,
                std::vector<std::string>& out) {
    if (position < flashPosition) {
        out.push_back("before position " + number(flashPosition) + ": fade in");
    } else if (position == flashPosition) {
        out.push_back("position " + number(flashPosition) +
                      ": the inverse flash fires on its first pass, then fades over 64 refreshes");
        // Nested in the flash position's branch, so a late row at an earlier or later position
        // adds nothing; the line before it has already named the position.
        if (row >= tunnelFadeOutRow) out.push_back("from row 49: fade out");
    } else {
        out.push_back("past position " + number(flashPosition) + ": the scene's last pass");
    }
}

void secondTunnelCues(std::uint16_t position, std::uint16_t row, std::vector<std::string>& out) {
    if (position == secondTunnelTilePosition)
        out.push_back("position 12: tile 0, the texture slides outwards");
    if (position == secondTunnelFlashPosition)
        out.push_back("position 13: tile 2, the texture slides inwards");
    // The tile cue comes first and the shared tunnel cues follow, so position 12 lists tile 0 and
    // then the fade in before position 13.
    tunnelCues(secondTunnelFlashPosition, position, row, out);
}

void twinCues(std::uint16_t position, std::uint16_t row, std::vector<std::string>& out) {
    if (position < twinFadeInEnd) out.push_back("before position 9: fade in");
    if (position == twinLastPosition && row >= twinFadeOutRow)
        out.push_back("position 11 from row 41: fade out");
    // Added without a test, so the list for this scene is never empty.
    out.push_back("every pass: two depth images of the knot make the shadow mask");
}

void finalCues(std::uint16_t position, std::uint16_t row, std::vector<std::string>& out) {
    if (position < finalFadeInEnd) out.push_back("before position 16: fade in");
    if (position >= finalRockPosition) out.push_back("from position 16: the object rocks");
    if (position == finalFadePosition) {
        // Level and volume are taken from the scene's rule functions, the volume from the level
        // and not from the row, so only the wording "64 - row" has to be kept in step by hand.
        const std::int16_t level = finalFadeLevelOfRow(row);
        out.push_back("position 17: picture level 64 - row = " + number(level) + ", music volume " +
                      number(finalVolumeOfLevel(level)) + " of 48");
    }
    if (position == finalEndPosition) out.push_back("position 18: one black frame, then the end");
}

}  // namespace

// Picks the scene's function by saw.scene and hands it the list to append to; the order of the
// appends is the order the viewer reads. The result depends on saw alone and is built afresh on
// each call.
std::vector<std::string> cuesFired(const video::Refresh& saw) {
    std::vector<std::string> out;
    switch (saw.scene) {
        case 1:
            titleCues(saw.position, saw.row, out);
            break;
        case 2:
            greetingsCues(saw.position, saw.row, out);
            break;
        case 3:
            // The first tunnel has no cues of its own, so it calls the shared function directly;
            // scene 5 reaches it through secondTunnelCues.
            tunnelCues(firstTunnelFlashPosition, saw.position, saw.row, out);
            break;
        case 4:
            twinCues(saw.position, saw.row, out);
            break;
        case 5:
            secondTunnelCues(saw.position, saw.row, out);
            break;
        case 6:
            finalCues(saw.position, saw.row, out);
            break;
        // An unknown scene number leaves the list empty, and summaryText then prints no cue lines.
        default:
            break;
    }
    return out;
}

}  // namespace inspect
