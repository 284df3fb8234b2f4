// The one fixed dialogue of a run: six entries, the intersection, the result block
// and the closing wait, each statement followed by its own I/O check.
#pragma once

// Runs the 27 statements. Returns after the closing wait; any failure ends the run
// through the installed failure handler before that.
void runDialogue();

// Puts the run's record back to the all-zero state a new process starts with, for a
// harness that runs the dialogue many times in one process (the dialogue fuzz
// target); with the streams renewed as well, every run then starts as a fresh
// process does, so that a finding reproduces from its input alone.
void resetDialogueRecord();
