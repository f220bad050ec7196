// The fade and flash of every refresh of a whole run, for the inspector's
// curve: one replay of the six scenes with drawing off, taken at a seek.
#pragma once

namespace driver {

/// When video::levelSurvey.wanted: replays the whole run from the state saved as its
/// first scene began, on the whole run's clock with drawing off and no tap but its own
/// told, and fills video::levelSurvey.levels (one per refresh); wanted is cleared. Only
/// between a seek's unwinding and its restoreForSeek, which puts back what it moved.
void surveyLevelsIfWanted();

}  // namespace driver
