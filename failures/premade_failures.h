// The failures made ahead: raising them must work when no memory is left.
#pragma once

#include "failures/failure.h"

// Makes both in static storage and routes the allocator's exhaustion to raising
// the first. Once, at start-up.
void makePremadeFailures() noexcept;

// Valid after makePremadeFailures.
const EOutOfMemory& outOfMemoryFailure() noexcept;
const EInvalidPointer& invalidPointerFailure() noexcept;
