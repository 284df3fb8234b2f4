#include "failures/failure.h"

#include <cstdlib>
#include <cstring>

Exception::Exception(const char* message) noexcept {
  const std::size_t length = message ? std::strlen(message) : 0;
  const std::size_t kept = length < MESSAGE_MAX ? length : MESSAGE_MAX;
  if (kept) std::memcpy(message_, message, kept);
  message_[kept] = '\0';
}

namespace {
FailureHandler installedHandler = nullptr;
}

void setFailureHandler(FailureHandler handler) noexcept {
  installedHandler = handler;
}

FailureHandler failureHandler() noexcept {
  return installedHandler;
}

void raiseFailure(const Exception& failure, CodeAddress where) {
  if (installedHandler) installedHandler(failure, where);
  // A handler that returns, or none at all, leaves no sound way to go on.
  std::abort();
}
