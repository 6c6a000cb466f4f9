// The check most widget tests end with: the code under test asked nothing
// the script did not expect, and used every answer queued for it.
#pragma once

#include <gtest/gtest.h>

#include "support/ui/ScriptedPrompter.h"

namespace lockwell::testing {

inline void ExpectNoProblems(const ScriptedPrompter& prompter) {
  EXPECT_TRUE(prompter.Problems().isEmpty()) << prompter.Problems().join("; ").toStdString();
  EXPECT_EQ(prompter.Unused(), 0u);
}

}  // namespace lockwell::testing
