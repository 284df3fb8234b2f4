// The inputs of a run: files named on the command line or standard input, opened
// before any row is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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

// One read of at most `size` bytes of an opened input into `into`, made again when a
// signal interrupts it: the bytes read (0 at the end), or -1 with errno set.
long readInput(int fd, char* into, std::size_t size);

// Closes what openInput opened (standard input stays open).
void closeInput(const Input& input);

}  // namespace batch
