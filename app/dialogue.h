// The one fixed dialogue of a run: six entries, the intersection, the result block
// and the closing wait, each statement followed by its own I/O check.
#pragma once

// Runs the 27 statements. Returns after the closing wait; any failure ends the run
// through the installed failure handler before that.
void runDialogue();
