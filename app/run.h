// The two ends of a run, shared by the program's entry point and by every test or
// helper program that runs the dialogue the way the program does, so that a change
// of order here reaches them all.
#pragma once

// Before anything is written, in this order: the process becomes a console program,
// processor faults reach the final handler, the numeric environment is loaded, and
// the failure machinery is installed. Neither console stream is opened.
void startRun();

// The normal end: whatever standard output still holds is written out (a failure
// there is reported like any other) and the process ends with exit code 0.
[[noreturn]] void finishRun();
