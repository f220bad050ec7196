// The live window on an X display of the test's own, driven by xdotool as a
// user would drive it.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "support/run_program.h"
#include "support/virtual_display.h"

namespace {

using testing_support::VirtualDisplay;

class LiveWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (display.available()) return;
        if (VirtualDisplay::required()) FAIL() << display.why();
        GTEST_SKIP() << display.why();
    }
    VirtualDisplay display;
};

TEST_F(LiveWindow, AQuickTapOfEscapeEndsTheRun) {
    // xdotool's tap is a press and a release at once: both fall between two frames.
    auto run = testing_support::startVorla({"--no-sound", "--scale", "1"}, {display.env(), "", -1});
    const std::string window = display.awaitWindow("^vorla");
    ASSERT_NE(window, "") << run->wait(1).err;
    display.xdotool({"mousemove", "--window", window, "10", "10"});
    display.xdotool({"key", "Escape"});
    const auto r = run->wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST_F(LiveWindow, AnXServerThatGoesAwayEndsTheRunWithOneLineOfItsOwn) {
    // Xlib's own handler would print "X connection to :N broken" and leave.
    auto run = testing_support::startVorla({"--no-sound", "--scale", "1"}, {display.env(), "", -1});
    ASSERT_NE(display.awaitWindow("^vorla"), "") << run->wait(1).err;
    display.kill();
    const auto r = run->wait();
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "vorla: lost the display " + display.name() +
                         " (its X server ended or closed the connection)\n");
}

TEST_F(LiveWindow, SpacePausesTheKeysMoveThroughTheRunAndMinusAndPlusStepTheVolume) {
    auto run = testing_support::startVorla({"--no-sound", "--scale", "1"}, {display.env(), "", -1});
    const std::string window = display.awaitWindow("^vorla");
    ASSERT_NE(window, "") << run->wait(1).err;
    display.xdotool({"mousemove", "--window", window, "10", "10"});
    // Each key's effect is awaited through the title, so nothing depends on timing.
    display.xdotool({"key", "space"});
    EXPECT_EQ(display.awaitWindow("^vorla - [0-9]:[0-9][0-9][.][0-9][0-9] .* [0-9]+/[0-9]+ .* "
                                  "scene 1 - paused"),
              window);
    // Paused, the moves still go where they are asked and the title follows them.
    display.xdotool({"key", "Home"});
    EXPECT_EQ(display.awaitWindow("^vorla - 0:00[.]00 .* 0/0 .* scene 1 - paused"), window);
    display.xdotool({"key", "Next"});
    EXPECT_EQ(display.awaitWindow("^vorla - 0:10[.]2[0-9] .* 2/0 .* scene 2 - paused"), window);
    display.xdotool({"key", "period"});
    display.xdotool({"key", "shift+Right"});
    EXPECT_EQ(display.awaitWindow("^vorla - 0:10[.][0-9][0-9] .* 2/1 .* scene 2 - paused"), window);
    display.xdotool({"key", "Prior"});
    EXPECT_EQ(display.awaitWindow("^vorla - 0:10[.]2[0-9] .* 2/0 .* scene 2 - paused"), window);
    display.xdotool({"key", "space"});
    display.xdotool({"key", "minus", "minus", "minus"});
    EXPECT_EQ(display.awaitWindow("^vorla - volume 70%$"), window);
    display.xdotool({"key", "plus"});
    EXPECT_EQ(display.awaitWindow("^vorla - volume 80%$"), window);
    display.xdotool({"key", "Escape"});
    const auto r = run->wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(LiveWindow, IOpensTheInspectorInAWindowBesideThePictureAndTellsThePassOnTheTerminal) {
    // A 640x400 picture in the middle of a 1280x1024 screen: there is room for the
    // inspector below it, not at its right.
    auto run = testing_support::startVorla({"--no-sound", "--scale", "2", "--at", "0:50"},
                                           {display.env(), "", -1});
    const std::string window = display.awaitWindow("^vorla");
    ASSERT_NE(window, "") << run->wait(1).err;
    display.xdotool({"mousemove", "--window", window, "10", "10"});
    display.xdotool({"key", "space"});
    ASSERT_EQ(display.awaitWindow("^vorla - .* scene 4 - paused"), window);
    // Opened on a paused moment, it goes again to the refresh shown to capture its pass.
    display.xdotool({"key", "i"});
    const std::string inspector = display.awaitWindow("^vorla inspector");
    ASSERT_NE(inspector, "");
    EXPECT_NE(inspector, window);
    // Beside the picture, not over it, and wholly on the screen.
    const auto box = [&](const std::vector<std::string>& args) {
        std::istringstream in(display.xdotool(args).out);
        std::map<std::string, int> values;
        for (std::string line; std::getline(in, line);) {
            const auto eq = line.find('=');
            if (eq != std::string::npos)
                values[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
        }
        return values;
    };
    auto demo = box({"getwindowgeometry", "--shell", window});
    auto beside = box({"getwindowgeometry", "--shell", inspector});
    auto screen = box({"getdisplaygeometry", "--shell"});
    EXPECT_TRUE(
        beside["X"] >= demo["X"] + demo["WIDTH"] || beside["Y"] >= demo["Y"] + demo["HEIGHT"] ||
        beside["X"] + beside["WIDTH"] <= demo["X"] || beside["Y"] + beside["HEIGHT"] <= demo["Y"])
        << "inspector at " << beside["X"] << "," << beside["Y"];
    EXPECT_GE(beside["X"], 0);
    EXPECT_GE(beside["Y"], 0);
    EXPECT_LE(beside["X"] + beside["WIDTH"], screen["WIDTH"]);
    EXPECT_LE(beside["Y"] + beside["HEIGHT"], screen["HEIGHT"]);
    // Closed with I again, pressed in its own window: it goes, the demo's stays and
    // plays on. (With no window manager, focus is given as a click would give it.)
    // The demo's window is focused only once the inspector's has gone: the focus a
    // destroyed window held reverts to the screen, and a key would go nowhere.
    display.xdotool({"windowfocus", "--sync", inspector});
    display.xdotool({"key", "i"});
    bool gone = false;
    for (int tries = 0; tries < 200 && !gone; ++tries) {
        gone = display.xdotool({"search", "--name", "^vorla inspector"}).exitCode != 0;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone) << "the inspector's window is gone";
    display.xdotool({"windowfocus", "--sync", window});
    display.xdotool({"key", "space"});
    EXPECT_EQ(display.awaitWindow("^vorla$"), window);
    display.xdotool({"key", "Escape"});
    const auto r = run->wait();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("inspector: scene 4 (twin objects)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("mapped mesh: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fade over the run: 64->0 #35-#99"), std::string::npos) << r.out;
}

}  // namespace
