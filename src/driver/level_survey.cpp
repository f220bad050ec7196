// The whole-run survey of the levels. A pass without drawing costs a few
// microseconds, so the six scenes replay in well under a second; the levels a
// refresh shows are those the pass before it left, read as its wait returns.
#include "driver/level_survey.h"

#include <vector>

#include "driver/frame_clock.h"
#include "driver/scene_table.h"
#include "driver/seek.h"
#include "video/display_tap.h"
#include "video/fade.h"

namespace driver {

namespace {

// Notes each refresh the replay reaches with the fade level and the flash (0 if none)
// the pass before it left; nothing is shown while replaying.
class LevelsSeen final : public video::DisplayTap {
  public:
    std::vector<video::RefreshLevels> levels;

    void presented() override {}
    void flashShown(std::int16_t level) override { flash_ = level; }
    void passEnded() override {}
    void refreshShown(const video::Refresh&) override {}
    void refreshReplayed(const video::Refresh& r) override {
        if (r.index < levels.size())
            levels[r.index] = {r.position, r.row, video::fadeLevel, flash_};
        flash_ = 0;
    }

  private:
    std::int16_t flash_ = 0;
};

}  // namespace

void surveyLevelsIfWanted() {
    video::LevelSurvey& survey = video::levelSurvey;
    if (!survey.wanted) return;
    survey.wanted = false;
    LevelsSeen seen;
    seen.levels.resize(runRefreshes());
    restoreForSeek(0);
    replayScenesUnseen(1, sceneCount, 0, &seen);
    survey.levels = std::move(seen.levels);
}

}  // namespace driver
