// The failure classes and the trap table.
#include <gtest/gtest.h>

#include <string>

#include "failures/trap.h"

namespace {

template <class Base>
bool derivesFrom(const Exception& failure) {
  // The pointer form of the cast gives null on a mismatch, where a reference cast would throw. It
  // looks at the object's dynamic type, so it sees past the EExternal reference that
  // failureFromTrap returns.
  return dynamic_cast<const Base*>(&failure) != nullptr;
}

struct TrapRow {
  std::uint32_t code;
  const char* className;
  const char* message;
  // Whether the failure must derive from EMathError, and below from EIntError. Both are false for
  // a failure outside the two arithmetic branches, such as EStackOverflow.
  bool isMath;
  bool isInt;
};

// Several codes may share one class and message. The last two rows are codes without a class of
// their own: they fall to EExternalException, whose message ends in the code in upper-case
// hexadecimal without padding, so 0x1F gives "1F". ACCESS_VIOLATION has its own test, as its
// message varies with the trap's other fields.
const TrapRow TRAP_ROWS[] = {
    {trap_code::FLOAT_INVALID_OPERATION, "EInvalidOp", "Invalid floating point operation", true,
     false},
    {trap_code::FLOAT_STACK_CHECK, "EInvalidOp", "Invalid floating point operation", true, false},
    {trap_code::FLOAT_INEXACT_RESULT, "EInvalidOp", "Invalid floating point operation", true,
     false},
    {trap_code::FLOAT_DIVIDE_BY_ZERO, "EZeroDivide", "Floating point division by zero", true,
     false},
    {trap_code::FLOAT_OVERFLOW, "EOverflow", "Floating point overflow", true, false},
    {trap_code::FLOAT_UNDERFLOW, "EUnderflow", "Floating point underflow", true, false},
    {trap_code::FLOAT_DENORMAL_OPERAND, "EUnderflow", "Floating point underflow", true, false},
    {trap_code::INTEGER_DIVIDE_BY_ZERO, "EDivByZero", "Division by zero", false, true},
    {trap_code::ARRAY_BOUNDS_EXCEEDED, "ERangeError", "Range check error", false, true},
    {trap_code::INTEGER_OVERFLOW, "EIntOverflow", "Integer overflow", false, true},
    {trap_code::PRIVILEGED_INSTRUCTION, "EPrivilege", "Privileged instruction", false, false},
    {trap_code::STACK_OVERFLOW, "EStackOverflow", "Stack overflow", false, false},
    {trap_code::CONTROL_C, "EControlC", "Control-C hit", false, false},
    {0xC0000001, "EExternalException", "External exception C0000001", false, false},
    {0x1F, "EExternalException", "External exception 1F", false, false},
};

TEST(FailureFromTrap, ClassifiesEveryRowOfTheTable) {
  for (const TrapRow& row : TRAP_ROWS) {
    // Record and storage are new for each row, so no row can pass on what an earlier one left
    // behind.
    TrapRecord trap;
    trap.code = row.code;
    trap.location = 0x401234;
    TrapFailureStorage storage;
    const EExternal& failure = failureFromTrap(trap, storage);
    // The checks do not stop the loop, so the code is printed in hexadecimal to tell which row
    // failed.
    EXPECT_STREQ(failure.className(), row.className) << std::hex << row.code;
    EXPECT_STREQ(failure.message(), row.message) << std::hex << row.code;
    EXPECT_EQ(derivesFrom<EMathError>(failure), row.isMath) << std::hex << row.code;
    EXPECT_EQ(derivesFrom<EIntError>(failure), row.isInt) << std::hex << row.code;
    EXPECT_EQ(failure.trap().location, 0x401234u);
  }
}

TEST(FailureFromTrap, AccessViolationMessageInItsTwoForms) {
  TrapRecord trap;
  trap.code = trap_code::ACCESS_VIOLATION;
  trap.location = 0x55AB01234567;
  trap.accessAddress = 0x10;
  trap.access = MemoryAccess::Read;
  trap.moduleName = "wciecie";
  TrapFailureStorage storage;
  const EExternal& inModule = failureFromTrap(trap, storage);
  EXPECT_STREQ(inModule.className(), "EAccessViolation");
  EXPECT_STREQ(inModule.message(),
               "Access violation at address 000055AB01234567 in module 'wciecie'. "
               "Read of address 0000000000000010");
  // Without a module name the " in module" part disappears. Both calls share one storage, so the
  // checks on inModule are finished before the second call.
  trap.moduleName = nullptr;
  trap.access = MemoryAccess::Write;
  const EExternal& outside = failureFromTrap(trap, storage);
  EXPECT_STREQ(outside.message(),
               "Access violation at address 000055AB01234567. Write of address 0000000000000010");
}

TEST(FailureTree, NamesAndBases) {
  EXPECT_STREQ(EInOutError("x", 5).className(), "EInOutError");
  EXPECT_EQ(EInOutError("x", -7).ioErrorCode(), -7);
  EXPECT_STREQ(EOutOfMemory("Out of memory").className(), "EOutOfMemory");
  EXPECT_TRUE(derivesFrom<EHeapException>(EInvalidPointer("Invalid pointer operation")));
  EXPECT_FALSE(derivesFrom<EExternal>(EInOutError("x", 1)));
  EXPECT_STREQ(EAssertionFailed("").className(), "EAssertionFailed");
  EXPECT_STREQ(ESafecallException("").className(), "ESafecallException");
  EXPECT_STREQ(EConvertError("").className(), "EConvertError");
}

TEST(FailureTree, MessageIsCutToItsBufferNotOverrun) {
  // The text must be longer than MESSAGE_MAX: substr returns a shorter string whole, and the test
  // would then pass without any cut.
  const std::string longText(2000, 'x');
  const Exception failure(longText.c_str());
  EXPECT_EQ(std::string(failure.message()), longText.substr(0, Exception::MESSAGE_MAX));
  // A null message is accepted and reads back as empty text.
  EXPECT_STREQ(Exception(nullptr).message(), "");
}

}  // namespace
