/*
 * Checks that the alert call answers as the policy in force says, and that its texts are recorded
 * in order.
 */
#include <gtest/gtest.h>

#include "kiln/Alerts.h"

namespace {

TEST(Alerts, RecordsTextsAndAnswersAsThePolicySays) {
  Kiln::alerts::ClearRecorded();
  bool suppress = false;
  Kiln::alerts::SetPolicy({false, false, true});
  EXPECT_FALSE(Kiln::ThrowAfterUnhandledExceptionAlert(suppress, "one\n"));
  EXPECT_FALSE(suppress);
  Kiln::alerts::SetPolicy({true, true, true});
  EXPECT_TRUE(Kiln::ThrowAfterUnhandledExceptionAlert(suppress, "two\n"));
  EXPECT_TRUE(suppress);
  EXPECT_EQ(Kiln::alerts::Recorded(), (std::vector<std::string>{"one\n", "two\n"}));
  // Policy and records are shared by the process, so both are reset for later tests.
  Kiln::alerts::SetPolicy({});
  Kiln::alerts::ClearRecorded();
}

}  // namespace
