// SPDX-License-Identifier: GPL-3.0-or-later
// The console's events stop a run as the signals do on Linux: Wine turns
// only SIGINT into one of them (tests/win32/stop.sh), so the others are
// checked here; and a stop request ends a wait for a pipe, which Wine can
// only show for a pipe of its own (one from the host it cannot look into).
#include "platform/process/win32/stop_request.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <thread>

#include "platform/files/input_file.h"
#include "platform/process/stop_signals.h"
#include "platform/text/error.h"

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

// The request stays for the rest of the process: ctest runs each test in a
// process of its own.
TEST(StopRequest, AStopEndsTheWaitForAQuietWriterOfAPipe) {
  InstallStopSignals();
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_NE(::CreatePipe(&read_end, &write_end, nullptr, 0), 0);
  const HANDLE standard_input = ::GetStdHandle(STD_INPUT_HANDLE);
  ::SetStdHandle(STD_INPUT_HANDLE, read_end);
  InputFile in = InputFile::StandardInput("(Standardeingabe)", "Die Archivdatei");
  ::SetStdHandle(STD_INPUT_HANDLE, standard_input);
  ::CloseHandle(read_end);

  // Bytes that come later are waited for.
  std::thread writer([write_end] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    DWORD written = 0;
    ::WriteFile(write_end, "ab", 2, &written, nullptr);
  });
  EXPECT_EQ(in.Peek(2), "ab");
  writer.join();
  in.Consume(2);

  // The writer stays open and sends nothing more: the stop ends the wait.
  std::thread stopper([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    win32::RequestStop(SIGINT);
  });
  auto read = std::async(std::launch::async, [&in] {
    try {
      in.Peek(1);
      return std::string("read");
    } catch (const CancelledError&) {
      return std::string("stopped");
    }
  });
  const bool ended = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  stopper.join();
  if (!ended) ::CloseHandle(write_end);  // lets the read end, for the test to end
  ASSERT_TRUE(ended) << "the wait went on after the stop";
  EXPECT_EQ(read.get(), "stopped");
  EXPECT_EQ(StopSignalReceived(), SIGINT);
  ::CloseHandle(write_end);
}

}  // namespace
}  // namespace ordnerpack
