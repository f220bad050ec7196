// Moments as users write them: every form names the refresh a full recording
// has there, and the time the window's title shows reads back as its refresh.
#include "driver/moment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Moment, EachFormNamesTheRefreshOfAFullRecording) {
    struct Case {
        const char* text;
        std::uint64_t refresh;
    };
    // 8/0 and 5/60 as the recorded timeline has them: the first refresh whose start
    // hears that row; seconds to the refresh that begins nearest.
    const Case cases[] = {
        {"0", 0},         {"#0", 0},         {"#2874", 2874}, {"0/0", 0},        {"0/1", 6},
        {"8/0", 2871},    {"5/60", 2131},    {"17/63", 6454}, {"41.3", 2895},    {"0:41.30", 2895},
        {"0:41.3", 2895}, {"1:32.17", 6460}, {"10.24", 718},  {"00:10.24", 718},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto k = driver::parseMoment(c.text, error);
        ASSERT_TRUE(k.has_value()) << c.text << ": " << error;
        EXPECT_EQ(*k, c.refresh) << c.text;
    }
}

TEST(Moment, TheTimeShownForEveryRefreshReadsBackAsThatRefresh) {
    for (std::uint64_t k = 0; k < driver::wholeRunRefreshes; ++k) {
        std::string error;
        const auto back = driver::parseMoment(driver::clockOfRefresh(k), error);
        ASSERT_TRUE(back.has_value()) << driver::clockOfRefresh(k) << ": " << error;
        ASSERT_EQ(*back, k) << driver::clockOfRefresh(k);
    }
    EXPECT_EQ(driver::clockOfRefresh(2895), "0:41.31");
}

}  // namespace
