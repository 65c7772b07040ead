// SPDX-License-Identifier: GPL-3.0-or-later
// The console's events stop a run as the signals do on Linux: Wine turns
// only SIGINT into one of them (tests/win32/stop.sh), so the others are
// checked here.
#include "platform/files/win32/stop_request.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <csignal>

namespace ordnerpack {
namespace {

TEST(StopRequest, CtrlCAndBreakAreSigintClosingLoggingOffAndShuttingDownAreSigterm) {
  const std::pair<DWORD, int> cases[] = {
      {CTRL_C_EVENT, SIGINT},       {CTRL_BREAK_EVENT, SIGINT},     {CTRL_CLOSE_EVENT, SIGTERM},
      {CTRL_LOGOFF_EVENT, SIGTERM}, {CTRL_SHUTDOWN_EVENT, SIGTERM}, {99, 0},
  };
  for (const auto& [event, signal_number] : cases) {
    EXPECT_EQ(win32::SignalOfConsoleEvent(event), signal_number) << event;
  }
}

}  // namespace
}  // namespace ordnerpack
