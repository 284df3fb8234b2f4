// Observing failures in-process.
//
// The program hands every failure to one handler that reports and ends the run.
// Tests install a handler that records the failure and throws it as a
// RaisedFailure, so a test can call the code under test and see exactly which
// failure it raised, where, and what state it left behind.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "failures/failure.h"

struct RaisedFailure {
  std::string className;
  std::string message;
  CodeAddress where = 0;
  std::int32_t ioErrorCode = 0;  // EInOutError only
};

// Installs the throwing handler and a fresh numeric environment.
void installThrowingFailureHandler();

// Runs `body`; returns the failure it raised, or fails the test if it raised none.
template <class Body>
RaisedFailure captureFailure(Body&& body) {
  try {
    body();
  } catch (const RaisedFailure& raised) {
    return raised;
  }
  ADD_FAILURE() << "no failure was raised";
  return {};
}

// Fixture for tests that expect failures.
class FailureTest : public ::testing::Test {
 protected:
  void SetUp() override { installThrowingFailureHandler(); }
};
