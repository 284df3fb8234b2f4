// Where -o FILE leads, found out before anything is read, so that a FILE that
// cannot be written, or that is one of the inputs, stops the run while nothing
// has been read or computed yet.
#pragma once

#include <string>
#include <vector>

#include "app/batch/system/input_files.h"

namespace batch {

struct OutputTarget {
  // A regular file, or none yet, is replaced whole after the last row. A device, a
  // FIFO, a socket or a terminal cannot be replaced: it is written directly.
  bool replace = true;
  // The file to replace: at the end of any symbolic links, which stay links.
  std::string path;
  // FILE is the very file standard output is open on (/dev/stdout, /dev/fd/1):
  // written through descriptor 1, which keeps the shell's way of opening it.
  bool standardOutput = false;
};

// Checks FILE; every problem is a usage error: a folder or a path ending in '/', a
// folder that is missing or may not be written, and a FILE that is one of the
// inputs (the same file by any path or link: the `inputs`, every points list of
// `pointsFiles`, standard input when it is read).
OutputTarget checkOutput(const std::string& file, const std::vector<Input>& inputs,
                         const std::vector<std::string>& pointsFiles);

// The folder part of `path`; "." when it has none.
std::string folderOf(const std::string& path);

}  // namespace batch
