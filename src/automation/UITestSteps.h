#pragma once
#include "automation/UITest.h"
#include <vector>

// The steps of the UI test, in order: each waits, checks what the previous steps did, and
// then acts, through events where a user would press or click, directly where a user's
// action has no event (a chip's click, the sort control, the rename command's fields).
namespace UITestSteps {
const std::vector<UITest::Step>& all();
}  // namespace UITestSteps
