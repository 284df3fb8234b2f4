// One fuzz case for the whole dialogue: the bytes are standard input of one run of
// the dialogue, in-process. The run must end either normally with the whole output
// of a run, or with exactly one failure of a class the dialogue can raise and the
// output of a run that stopped there; either way it leaves no trap flag set. Any
// broken promise aborts, so both the libFuzzer target and the plain random driver
// treat an abort as a finding.
#pragma once

#include <cstddef>
#include <cstdint>

// Once before the first case: the failure handler that records and unwinds, and the
// two in-memory files that stand in for standard input and output during a case.
void prepareDialogueFuzzing();

// Runs the dialogue on `data` as standard input, from the state a new process has.
void fuzzDialogue(const std::uint8_t* data, std::size_t size);
