// The failure classes of the program and the one way a failure travels.
//
// Nothing in the program catches a failure. Whoever meets one (an I/O check, a
// floating-point check, a processor fault) builds the failure object on its own
// stack and hands it to raiseFailure, which passes it to the installed handler.
// The program's handler reports and ends the process; tests install one that
// records the failure and throws, so every failure can be observed in-process.
// Objects carry their message in a fixed buffer: raising never touches the heap.
#pragma once

#include <cstddef>
#include <cstdint>

// An absolute address in the program's code: where a failure was raised.
using CodeAddress = std::uintptr_t;

class Exception {
 public:
  static constexpr std::size_t MESSAGE_MAX = 511;

  explicit Exception(const char* message) noexcept;
  Exception(const Exception&) noexcept = default;
  Exception& operator=(const Exception&) noexcept = default;
  virtual ~Exception() = default;

  // The name of the most derived class, as the report prints it.
  virtual const char* className() const noexcept { return "Exception"; }
  const char* message() const noexcept { return message_; }

 private:
  char message_[MESSAGE_MAX + 1];
};

// A failure class that adds nothing but its name.
#define WCIECIE_FAILURE_CLASS(Name, Base)                             \
  class Name : public Base {                                          \
   public:                                                            \
    using Base::Base;                                                 \
    const char* className() const noexcept override { return #Name; } \
  }

class EInOutError : public Exception {
 public:
  EInOutError(const char* message, std::int32_t ioErrorCode) noexcept
      : Exception(message), ioErrorCode_(ioErrorCode) {}
  const char* className() const noexcept override { return "EInOutError"; }
  std::int32_t ioErrorCode() const noexcept { return ioErrorCode_; }

 private:
  std::int32_t ioErrorCode_;
};

// How the processor reported a trap. The codes are those of the home platform's
// structured exceptions; other platforms translate their own signals into them so
// that one table classifies every trap.
enum class MemoryAccess : std::uint8_t { Read, Write };

struct TrapRecord {
  std::uint32_t code = 0;
  CodeAddress location = 0;                  // where the processor reported the trap
  MemoryAccess access = MemoryAccess::Read;  // access violations only
  std::uintptr_t accessAddress = 0;          // access violations only
  const char* moduleName = nullptr;          // file name of the module holding `location`, if any
};

class EExternal : public Exception {
 public:
  EExternal(const char* message, const TrapRecord& trap) noexcept
      : Exception(message), trap_(trap) {}
  const char* className() const noexcept override { return "EExternal"; }
  const TrapRecord& trap() const noexcept { return trap_; }

 private:
  TrapRecord trap_;
};

WCIECIE_FAILURE_CLASS(EMathError, EExternal);
WCIECIE_FAILURE_CLASS(EInvalidOp, EMathError);
WCIECIE_FAILURE_CLASS(EZeroDivide, EMathError);
WCIECIE_FAILURE_CLASS(EOverflow, EMathError);
WCIECIE_FAILURE_CLASS(EUnderflow, EMathError);
WCIECIE_FAILURE_CLASS(EIntError, EExternal);
WCIECIE_FAILURE_CLASS(EDivByZero, EIntError);
WCIECIE_FAILURE_CLASS(ERangeError, EIntError);
WCIECIE_FAILURE_CLASS(EIntOverflow, EIntError);
WCIECIE_FAILURE_CLASS(EAccessViolation, EExternal);
WCIECIE_FAILURE_CLASS(EPrivilege, EExternal);
WCIECIE_FAILURE_CLASS(EStackOverflow, EExternal);
WCIECIE_FAILURE_CLASS(EControlC, EExternal);
WCIECIE_FAILURE_CLASS(EExternalException, EExternal);

WCIECIE_FAILURE_CLASS(EHeapException, Exception);
WCIECIE_FAILURE_CLASS(EOutOfMemory, EHeapException);
WCIECIE_FAILURE_CLASS(EInvalidPointer, EHeapException);

// Part of the class tree; nothing on the program's path raises them.
WCIECIE_FAILURE_CLASS(EInvalidCast, Exception);
WCIECIE_FAILURE_CLASS(EConvertError, Exception);
WCIECIE_FAILURE_CLASS(EVariantError, Exception);
WCIECIE_FAILURE_CLASS(EAssertionFailed, Exception);
WCIECIE_FAILURE_CLASS(EAbstractError, Exception);
WCIECIE_FAILURE_CLASS(EIntfCastError, Exception);
WCIECIE_FAILURE_CLASS(ESafecallException, Exception);

// Receives every raised failure. It must not return; if it does, the process aborts.
using FailureHandler = void (*)(const Exception& failure, CodeAddress where);

void setFailureHandler(FailureHandler handler) noexcept;
FailureHandler failureHandler() noexcept;

[[noreturn]] void raiseFailure(const Exception& failure, CodeAddress where);
