// The text of a failure report: two lines in a fixed format, built in fixed
// buffers, so that a report can be made with no memory to spare.
#pragma once

#include <cstddef>
#include <cstdint>

// Buffer sizes, terminator included.
inline constexpr std::size_t REPORT_FORMAT_CAPACITY = 256;
inline constexpr std::size_t MODULE_FILE_NAME_CAPACITY = 261;
inline constexpr std::size_t CLASS_NAME_CAPACITY = 256;
inline constexpr std::size_t REPORT_CAPACITY = 1024;

// The last component of `path` (components end at any character of `separators`),
// at most MODULE_FILE_NAME_CAPACITY - 1 characters of it.
void moduleFileName(const char* path, const char* separators,
                    char (&name)[MODULE_FILE_NAME_CAPACITY]);

// The report format filled with its five arguments; returns the length (at most
// REPORT_CAPACITY - 1).
std::size_t fillReport(char (&report)[REPORT_CAPACITY], const char* className,
                       const char* moduleName, std::uint32_t offset, const char* message);
