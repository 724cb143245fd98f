#pragma once
// Runs the setup's steps one after the other: each step's dialog is made, run and destroyed
// before the next one opens, so exactly one setup dialog is there at a time and no modal loop
// nests in another.

#include "setup/dialogs/step_dialog.h"

#include <memory>

namespace quillet::setup {

// The dialog of a step; nullptr for Step::End.
[[nodiscard]] std::unique_ptr<StepDialog> MakeStepDialog(Step step, SetupSession& session);

// Runs from the main dialog until a main dialog is quit.
void RunSteps(SetupSession& session);

}  // namespace quillet::setup
