// One fuzz case for the number text: the bytes choose what is exercised
// (textToReal, readReal or realToText / writeReal) and give its input. Any broken
// promise aborts, so both the libFuzzer target and the plain random driver treat an
// abort as a finding.
#pragma once

#include <cstddef>
#include <cstdint>

// Sets up the numeric environment and a failure handler that turns a raised
// failure into an exception the case catches (the overflow trap of "1e5119" is
// legitimate). Call once before the first case.
void prepareNumberTextFuzzing();

void fuzzNumberText(const std::uint8_t* data, std::size_t size);
