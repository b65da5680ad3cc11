// One test for each need of the other tests: it skips with the need's reason
// where the need is missing, so that the skips of a ctest run carry their
// reason in a test's name (tests/skip_reasons.cmake reads the lines printed
// here). Where the need is met, it checks that it is.
#include "support/test_environment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/real_songs.h"
#include "support/run_tool.h"

namespace {

// The line that tests/skip_reasons.cmake looks for.
void reportMissing(const std::string& why) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::printf("%s.%s skips: %s\n", test->test_suite_name(), test->name(), why.c_str());
    std::fflush(stdout);
}

TEST(TestEnvironment, RealSongs) {
    const std::string why = whyNoRealSongs();
    if (!why.empty()) {
        reportMissing(why);
        GTEST_SKIP() << why;
    }
    EXPECT_FALSE(realSongs(TOVO_SHARED_ZMD_DIR).empty());
}

TEST(TestEnvironment, TimedBuild) {
    const std::string why = whyNoTimedBuild();
    if (!why.empty()) {
        reportMissing(why);
        GTEST_SKIP() << why;
    }
#ifndef TOVO_TIMED_BUILD
    ADD_FAILURE() << "no reason given, yet this build measures no time";
#endif
}

TEST(TestEnvironment, PseudoTerminal) {
    const std::string why = whyNoTerminal();
    if (!why.empty()) {
        reportMissing(why);
        GTEST_SKIP() << why;
    }
    std::string reason;
    EXPECT_TRUE(canOpenTerminal(reason)) << reason;
}

TEST(TestEnvironment, Root) {
    const std::string why = whyNotRoot();
    if (!why.empty()) {
        reportMissing(why);
        GTEST_SKIP() << why;
    }
    EXPECT_EQ(geteuid(), 0u);
}

TEST(TestEnvironment, ChipVectors) {
    const std::string why = whyNoChipVectors();
    if (!why.empty()) {
        reportMissing(why);
        GTEST_SKIP() << why;
    }
    EXPECT_TRUE(std::filesystem::is_directory(TOVO_SHARED_OPM_VECTORS_DIR));
}

TEST(TestEnvironment, FluidSynth) {
    const std::string why = whyNoPlayer("fluidsynth");
    if (!why.empty()) {
        reportMissing(why);
        GTEST_SKIP() << why;
    }
    EXPECT_EQ(std::system("fluidsynth --version >/dev/null 2>&1"), 0);
}

TEST(TestEnvironment, TiMidity) {
    const std::string why = whyNoPlayer("timidity");
    if (!why.empty()) {
        reportMissing(why);
        GTEST_SKIP() << why;
    }
    EXPECT_EQ(std::system("timidity --version >/dev/null 2>&1"), 0);
}

// ctest names each case of a parameterised test by what follows the last "/"
// of its name: the name its case gives, never a bare index (/0, /1), which
// says nothing and moves when a case is added.
TEST(TestNames, EveryParameterisedCaseIsNamed) {
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    int parameterised = 0;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (test.value_param() == nullptr) continue;
            ++parameterised;
            const std::string name = test.name();
            const std::string last = name.substr(name.rfind('/') + 1);
            EXPECT_NE(last.find_first_not_of("0123456789"), std::string::npos)
                << suite.name() << "." << name << " has no case name";
        }
    }
    EXPECT_GT(parameterised, 0);
}

}  // namespace
