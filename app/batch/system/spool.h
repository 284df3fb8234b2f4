// Bytes held back for a while in a temporary file: the records of a form whose
// beginning can be written only once every record is known (a drawing's extents),
// so that a run of millions of points keeps no more in memory than one of ten.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "app/batch/core/texts.h"

namespace batch {

class Spool {
 public:
  Spool() = default;
  ~Spool();
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  // Appends every byte, or returns false with the reason in `error`. The file is
  // made at the first write, unnamed (removed at once, or deleted when closed on
  // Windows) so that nothing is left behind whatever ends the run. Where no
  // temporary file can be made the bytes are held in memory instead: the output
  // comes out the same.
  bool write(const char* data, std::size_t size);
  // After the last write: appends the next of the bytes held, at most `most`, to
  // `out`. False once every byte has been read (or reading failed: `error` says so).
  bool readBack(std::string& out, std::size_t most);

  Text error;

 private:
  bool open();

  std::FILE* file_ = nullptr;
  bool tried_ = false;
  bool reading_ = false;
  std::string memory_;  // where no temporary file could be made
  std::size_t memoryRead_ = 0;
};

}  // namespace batch
