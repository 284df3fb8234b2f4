// The inputs of a run: files named on the command line or standard input, each
// checked before any row is read and read one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/batch/core/texts.h"

namespace batch {

// A file's identity, whatever path leads to it: its device and inode, on Windows its
// volume's serial number and its index there.
struct FileIdentity {
  bool known = false;
  std::uint64_t volume = 0, index = 0;
  bool operator==(const FileIdentity& o) const {
    return known && o.known && volume == o.volume && index == o.index;
  }
};

// The identity of what `fd` is open on, or of the file `path` names (links
// followed); unknown when there is none to be had.
FileIdentity identityOfDescriptor(int fd);
FileIdentity identityOfPath(const std::string& path);

struct Input {
  std::string name;  // as given; "-" for standard input
  int fd = -1;
  std::uint64_t size = 0;  // bytes of a regular file, 0 when unknown
  FileIdentity identity;   // as found when it was opened first
  bool regular = false;    // a regular file, which may be closed and opened again
};

// Opens `name` ("-": standard input) for reading; a file that cannot be opened, or a
// folder, is a usage error. Standard input closed at start gives fd -1: its reading
// fails with EBADF, an input that broke off.
Input openInput(const std::string& name);

// Every input of a run, checked before anything is read: each is opened (a usage
// error when one cannot be, see openInput) and the same file named twice, by any
// path or link or as "-" twice, is a usage error. A regular file is closed again
// once checked, so that any number of inputs stays within the limit of open
// files; it is opened again for its turn (openAgain). Standard input, pipes, FIFOs
// and devices stay open: closing one would lose what it carries (a FIFO's writer
// would find no reader).
std::vector<Input> checkInputs(const std::vector<std::string>& names);

// Opens a checked input for its turn. False, with the reason in `why`, when it
// can no longer be opened or is no longer the file checked (replaced in between):
// what was checked is what is read, or nothing.
bool openAgain(Input& input, Text& why);

// One read of at most `size` bytes of an opened input into `into`, made again when a
// signal interrupts it: the bytes read (0 at the end), or -1 with errno set.
long readInput(int fd, char* into, std::size_t size);

// Closes what openInput opened (standard input stays open).
void closeInput(Input& input);

}  // namespace batch
