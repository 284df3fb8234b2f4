// The last-resort handler: every failure of a run ends here, is reported on
// standard error in two lines and an empty one, and ends the process with code 1.
//
// Reporting takes no memory from the heap: the texts are built in fixed buffers and
// the failure object exists already, so that even memory exhaustion is reported.
#pragma once

#include <cstddef>
#include <cstdint>

#include "failures/failure.h"
#include "failures/report_text.h"

// The report of `failure` raised at `where`; returns its length (at most 1023).
std::size_t formatFailureReport(const Exception& failure, CodeAddress where,
                                char (&report)[REPORT_CAPACITY]);

// Writes out what standard output still holds, then the report and one more line
// end on standard error. A failed write-out is raised from here as a failure of its
// own, which is then reported in place of this one.
void showFailure(const Exception& failure, CodeAddress where);

// Reports and ends the run with exit code 1; for a raised failure and for a trap.
[[noreturn]] void finalFailureHandler(const Exception& failure, CodeAddress where);
[[noreturn]] void finalFailureHandler(const TrapRecord& trap);

// Start-up, first of the two: processor faults reach the final handler from now on.
void registerLastResortHandler();

// Start-up, second of the two (after the numeric environment is set): makes the two
// failures made ahead and routes raised failures and memory exhaustion to the final
// handler.
void installFailureMachinery();
