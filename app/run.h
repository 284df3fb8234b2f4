// The two ends of a run, shared by the program's entry point and by every test or
// helper program that runs the dialogue the way the program does, so that a change
// of order here reaches them all.
#pragma once

// Before anything is written, in this order: the process becomes a console program,
// processor faults reach the final handler, the numeric environment is loaded, and
// the failure machinery is installed. Neither console stream is opened.
void startRun();

// The normal end: writeOutAtEnd, then the process ends with exit code 0.
[[noreturn]] void finishRun();

// The normal end short of ending the process (for harnesses that run the dialogue
// many times in one process): whatever standard output still holds is written out,
// and a failure there is reported like any other.
void writeOutAtEnd();
