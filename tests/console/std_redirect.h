// Puts another descriptor (or none) in place of one of the test process's
// standard descriptors for the life of the object, so that fresh stream objects
// open onto it. Checks belong after the scope: test output may go to the swapped
// descriptor meanwhile.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class StdRedirect {
 public:
  static constexpr int NONE = -1;

  StdRedirect(int target, int replacement) : target_(target), saved_(dup(target)) {
    if (replacement == NONE) {
      close(target);
    } else {
      dup2(replacement, target);
    }
  }
  ~StdRedirect() {
    dup2(saved_, target_);
    close(saved_);
  }
  StdRedirect(const StdRedirect&) = delete;
  StdRedirect& operator=(const StdRedirect&) = delete;

 private:
  int target_;
  int saved_;
};

// An unlinked temporary file holding `content`, positioned at its start.
inline int fileWith(const std::string& content) {
  char name[] = "/tmp/wciecie-console-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) std::abort();
  unlink(name);
  if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
    std::abort();
  lseek(fd, 0, SEEK_SET);
  return fd;
}
