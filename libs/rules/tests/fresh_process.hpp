// Checks of process-wide state that starts empty in every process (the generic-word set): other
// tests of the same program may have filled it already, so such a check runs in a fresh copy of
// the test program that runs only the current test. GoogleTest's "threadsafe" death-test style
// starts that copy; the test passes when `check` returns true there. Write the check's findings
// to stderr: GoogleTest shows the copy's output when it fails.
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

namespace vorlaquin::rules::testing {

template <class Check>
void expect_in_fresh_process(Check&& check) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(check() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace vorlaquin::rules::testing
