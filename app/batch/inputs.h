// The inputs of a run: files named on the command line or standard input, opened
// before any row is read, and how the lines of each are split.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/batch/row_parser.h"

namespace batch {

struct Input {
  std::string name;  // as given; "-" for standard input
  int fd = -1;
  std::uint64_t size = 0;  // bytes of a regular file, 0 when unknown
};

// Opens `name` ("-": standard input) for reading; a file that cannot be opened, or a
// folder, is a usage error. Standard input closed at start gives fd -1: its reading
// fails with EBADF, an input that broke off.
Input openInput(const std::string& name);

// Closes what openInput opened (standard input stays open).
void closeInput(const Input& input);

// Spreadsheets put a UTF-8 byte order mark before the first line of their CSV; it
// belongs to no field.
std::string_view withoutByteOrderMark(std::string_view line);

// How the lines of one input are read: decided by its first row line.
struct InputLayout {
  bool decided = false;
  Separator separator = Separator::Blank;
  bool decimalComma = false;
  RowLayout layout;
};

}  // namespace batch
