#pragma once

// GoogleTest helpers for tests that drive windows through the dialog seams.
// Header only: include it from a test program that links gtest.

#include "ui/MessageScript.h"

#include <gtest/gtest.h>

namespace ui::testing {

// Fails the current test when the script met a box or dialog it had no
// answer for.
inline ::testing::AssertionResult NoUnexpected(const ui::MessageScript& script)
{
    if (script.Unexpected().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << script.Report().toStdString();
}

// A fixture whose script is checked after every test: an unexpected message
// box or dialog fails the test, and so do answers that nothing asked for.
class ScriptedTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(NoUnexpected(script));
        EXPECT_EQ(script.PendingAnswers(), 0) << "answers queued but never asked for";
    }
    ui::MessageScript script;
};

} // namespace ui::testing

#define EXPECT_NO_UNEXPECTED_DIALOGS(script) EXPECT_TRUE(::ui::testing::NoUnexpected(script))
