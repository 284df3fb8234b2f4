// The failure handler the program starts with until the full failure report is
// wired in: one plain line on standard error, then exit code 1.
#pragma once

#include "failures/failure.h"

// Writes out what standard output still holds, then "Exception <class>: <message>"
// and a line end to standard error, and ends the process with exit code 1.
[[noreturn]] void interimFailureHandler(const Exception& failure, CodeAddress where);
