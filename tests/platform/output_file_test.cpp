// The one way files are written: whole or not at all, through links, into
// pipes, and never through a link planted at a temporary's name or over a
// file this run did not make.
#include "platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/media_probe.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(OutputFile, NeverWritesThroughWhatStandsAtTheTemporarysName) {
    const std::string dir = testing_support::freshOutputDir("output-file-planted");
    std::ofstream(dir + "/victim") << "precious";
    std::ofstream(dir + "/mine.part") << "not this run's";
    // Taken names, one after another: a link to the victim, a file of someone
    // else's, a dangling link that a create through it would make.
    fs::create_symlink("victim", dir + "/x.part");
    fs::create_symlink("mine.part", dir + "/x.part-2");
    fs::create_symlink("made-through-link", dir + "/x.part-3");

    EXPECT_EQ(platform::writeWholeFile(dir + "/x", bytesOf("new")), "");
    EXPECT_EQ(contents(dir + "/x"), "new");
    EXPECT_EQ(contents(dir + "/victim"), "precious");
    EXPECT_EQ(contents(dir + "/mine.part"), "not this run's");
    EXPECT_EQ(
        testing_support::filesIn(dir),
        (std::vector<std::string>{"mine.part", "victim", "x", "x.part", "x.part-2", "x.part-3"}))
        << "the taken names are left as they were, and the temporary used is gone";
    EXPECT_TRUE(fs::is_symlink(dir + "/x.part"));
    fs::remove_all(dir);
}

TEST(OutputFile, CreatesNewFilesOnlyWhereNothingStands) {
    const std::string dir = testing_support::freshOutputDir("output-file-new");
    std::ofstream(dir + "/victim") << "precious";
    fs::create_symlink("victim", dir + "/link");
    fs::create_symlink("nowhere", dir + "/dangling");
    for (const char* name : {"link", "dangling", "victim"}) {
        errno = 0;
        EXPECT_EQ(platform::createNewFile(dir + "/" + name), -1) << name;
        EXPECT_EQ(errno, EEXIST) << name;
    }
    EXPECT_FALSE(fs::exists(dir + "/nowhere"));
    EXPECT_EQ(contents(dir + "/victim"), "precious");
    const int fd = platform::createNewFile(dir + "/fresh");
    EXPECT_GE(fd, 0);
    ::close(fd);
    fs::remove_all(dir);
}

TEST(OutputFile, FollowsLinksToWhatTheyNameAndKeepsThem) {
    const std::string dir = testing_support::freshOutputDir("output-file-links");
    std::ofstream(dir + "/older") << "older";
    fs::create_symlink("older", dir + "/one");
    fs::create_symlink("one", dir + "/two");  // a chain of links ends at the file
    fs::create_directories(dir + "/sub");
    fs::create_symlink("../new", dir + "/sub/dangling");  // relative to the link's folder
    struct Case {
        std::string path, writes;
    };
    for (const Case& c :
         {Case{dir + "/two", dir + "/older"}, Case{dir + "/sub/dangling", dir + "/new"}}) {
        EXPECT_EQ(platform::writeWholeFile(c.path, bytesOf("song")), "") << c.path;
        EXPECT_EQ(contents(c.writes), "song") << c.path;
        EXPECT_TRUE(fs::is_symlink(c.path)) << c.path;
    }
    fs::remove_all(dir);
}

TEST(OutputFile, AFailedWriteLeavesTheOlderFileAndNoTemporary) {
    const std::string dir = testing_support::freshOutputDir("output-file-fails");
    std::ofstream(dir + "/kept") << "older";
    fs::create_directories(dir + "/folder");
    fs::create_symlink("folder", dir + "/to-folder");
    struct Case {
        std::string path, error;
    };
    const Case cases[] = {
        {dir + "/kept", "cannot write " + dir + "/kept: " + std::strerror(ENOSPC)},
        {dir + "/folder", "cannot write " + dir + "/folder: it is a folder"},
        {dir + "/to-folder", "cannot write " + dir + "/to-folder: it is a folder"},
        {dir + "/no/such", "cannot write " + dir + "/no/such: " + std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        const std::string e = platform::writeWholeFile(c.path, [](std::FILE* f) {
            std::fputs("half", f);
            errno = ENOSPC;
            return false;
        });
        EXPECT_EQ(e, c.error);
    }
    EXPECT_EQ(contents(dir + "/kept"), "older");
    EXPECT_EQ(testing_support::filesIn(dir),
              (std::vector<std::string>{"folder", "kept", "to-folder"}));
    fs::remove_all(dir);
}

// A program told to write into a pipe blocks in open() until something reads it:
// the run says so first, and only then.
TEST(OutputFile, SaysThatItWaitsOnlyForAPipeNobodyReads) {
    const std::string dir = testing_support::freshOutputDir("output-file-pipe-reader");
    ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
    std::ofstream(dir + "/file") << "older";
    const auto said = [&](const std::string& path) {
        testing::internal::CaptureStderr();
        platform::sayIfPipeHasNoReader(path, "shown.mkv");
        return testing::internal::GetCapturedStderr();
    };
    EXPECT_EQ(said(dir + "/pipe"), "vorla: waiting for a program to read shown.mkv\n");
    const int reader = ::open((dir + "/pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(said(dir + "/pipe"), "") << "a reader is there";
    ::close(reader);
    EXPECT_EQ(said(dir + "/file"), "") << "not a pipe";
    EXPECT_EQ(contents(dir + "/file"), "older");
    fs::remove_all(dir);
}

// A new file in a recording's folder: whole under its name, never over a name
// already taken (a file, a link, a dangling link), and nothing at all left by a
// write that fails part-way.
TEST(OutputFile, ANewFileAppearsWholeOrNotAtAll) {
    const std::string dir = testing_support::freshOutputDir("output-file-new-whole");
    std::ofstream(dir + "/victim") << "precious";
    fs::create_symlink("victim", dir + "/link");
    fs::create_symlink("nowhere", dir + "/dangling");
    const std::string bytes(100000, 'x');
    EXPECT_EQ(platform::writeNewFile(dir + "/fresh", bytesOf(bytes)), "");
    EXPECT_EQ(contents(dir + "/fresh"), bytes);
    for (const char* name : {"fresh", "link", "dangling", "victim"}) {
        EXPECT_EQ(platform::writeNewFile(dir + "/" + name, bytesOf("new")),
                  "cannot write " + dir + "/" + name + ": " + std::strerror(EEXIST))
            << name;
    }
    EXPECT_FALSE(fs::exists(dir + "/nowhere"));
    EXPECT_EQ(contents(dir + "/victim"), "precious");
    EXPECT_EQ(contents(dir + "/fresh"), bytes);
    EXPECT_EQ(platform::writeNewFile(dir + "/no/such", bytesOf("new")),
              "cannot write " + dir + "/no/such: " + std::strerror(ENOENT));

    // A full disk, as a size limit that holds for a child alone.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        (void)std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fsize{1000, 1000};
        if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) _exit(2);
        const std::string e = platform::writeNewFile(dir + "/cut", bytesOf(bytes));
        _exit(e == "cannot write " + dir + "/cut: " + std::strerror(EFBIG) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure is told";
    EXPECT_EQ(testing_support::filesIn(dir),
              (std::vector<std::string>{"dangling", "fresh", "link", "victim"}));
    fs::remove_all(dir);
}

}  // namespace
