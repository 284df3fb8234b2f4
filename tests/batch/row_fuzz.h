// The row reader and row computation under arbitrary bytes: one case is one line of
// a field book. Shared by the libFuzzer target and the plain random driver.
#pragma once

#include <cstddef>
#include <cstdint>

// Once, before the first case: the numeric environment and the row failure handler.
void prepareRowFuzzing();

// Reads the bytes as the first line of an input (separator, header) and as a row of
// both forms, computes what reads as a row, writes its point as a list line and reads
// that back as a point list does, and aborts when a promise is broken.
void fuzzRow(const std::uint8_t* data, std::size_t size);
