// SPDX-License-Identifier: GPL-3.0-or-later
// The real Windows Form1 in the test process, with the real engine and real
// files; only the choices a person makes in dialogs are scripted. Under
// Wine the window needs an X display: without one the tests are skipped.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/win32/message_loop.h"
#include "platform/ui/win32/user_dialogs.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/win32/wide.h"
#include "window/win32/form1.h"

namespace ordnerpack::testing {

// Whether windows can be shown here: on Windows always, under Wine only
// with an X display.
inline bool WindowsCanBeShown(std::string* reason) {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const bool under_wine =
      ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
  if (!under_wine || ::GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 0) return true;
  *reason =
      "Wine has no X display here (DISPLAY is not set; make test-windows passes "
      "ORDNERPACK_TEST_DISPLAY on as DISPLAY)";
  // The test run's own reason, where it could not start a screen.
  if (const char* why = std::getenv("ORDNERPACK_TEST_NO_DISPLAY"); why != nullptr && *why != '\0') {
    *reason += std::string(": ") + why;
  }
  return false;
}

class ScriptedDialogs : public win32::UserDialogs {
 public:
  ScriptedDialogs() { win32::SetCurrentDialogs(this); }
  ~ScriptedDialogs() override { win32::SetCurrentDialogs(nullptr); }
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  std::optional<std::wstring> SaveFileName(HWND owner,
                                           const win32::FileDialogRequest& request) override {
    save_requests.push_back(request);
    owners.push_back(owner);
    if (on_file_dialog) on_file_dialog();
    return Next(save_answers, "save dialog");
  }
  std::optional<std::wstring> OpenFileName(HWND owner,
                                           const win32::FileDialogRequest& request) override {
    open_requests.push_back(request);
    owners.push_back(owner);
    if (on_file_dialog) on_file_dialog();
    return Next(open_answers, "open dialog");
  }
  std::wstring ExistingFolder(HWND owner, const std::wstring& prompt,
                              const std::wstring& start_folder) override {
    folder_prompts.push_back(prompt);
    folder_starts.push_back(start_folder);
    owners.push_back(owner);
    return Next(folder_answers, "folder browser").value_or(std::wstring());
  }
  void Message(HWND owner, const std::wstring& text, MessageIcon icon) override {
    messages.push_back({text, icon});
    owners.push_back(owner);
  }
  bool Question(HWND owner, const std::wstring& text) override {
    questions.push_back(text);
    owners.push_back(owner);
    if (question_answers.empty()) {
      ADD_FAILURE() << "unexpected question " << Utf8(text);
      return false;
    }
    const bool answer = question_answers.front();
    question_answers.pop_front();
    return answer;
  }
  void OpenUrl(HWND owner, const std::wstring& address) override {
    opened.push_back(address);
    owners.push_back(owner);
    pointer_was_wait.push_back(win32::WaitPointerShown());
  }

  struct ShownMessage {
    std::wstring text;
    MessageIcon icon;
  };
  void ExpectOnlyMessage(const std::wstring& text, MessageIcon icon) const {
    ASSERT_EQ(messages.size(), 1u) << (messages.empty() ? "" : Utf8(messages[0].text));
    EXPECT_EQ(Utf8(messages[0].text), Utf8(text));
    EXPECT_EQ(messages[0].icon, icon);
  }

  // nullopt (or "" for folders) is the user's Cancel; true is Yes.
  std::deque<std::optional<std::wstring>> save_answers, open_answers, folder_answers;
  std::deque<bool> question_answers;
  std::vector<win32::FileDialogRequest> save_requests, open_requests;
  std::vector<std::wstring> folder_prompts, folder_starts, questions;
  std::vector<ShownMessage> messages;
  std::vector<std::wstring> opened;
  std::vector<bool> pointer_was_wait;
  // The owner window of every dialog, message and question, in order.
  std::vector<HWND> owners;
  std::function<void()> on_file_dialog;

 private:
  static std::optional<std::wstring> Next(std::deque<std::optional<std::wstring>>& answers,
                                          const char* what) {
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected " << what;
      return std::nullopt;
    }
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// The window built from the shared table, a source folder, a destination
// and the path of an archive, all in a fresh temporary folder.
class Form1Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!WindowsCanBeShown(&reason)) GTEST_SKIP() << reason;
    source_ = In("quelle");
    dest_ = In("ziel");
    archive_ = In("archiv.dat");
    ::CreateDirectoryW(Wide(source_).c_str(), nullptr);
    ::CreateDirectoryW(Wide(dest_).c_str(), nullptr);
    form_ = std::make_unique<win32::Form1>();
    form_->Show();
  }
  void TearDown() override {
    form_.reset();
    win32::PumpMessages();
  }

  // A name in the temporary folder, with Windows' separator.
  std::string In(const std::string& name) const { return tmp_.path() + "\\" + name; }
  static void Click(HWND button) { ::SendMessageW(button, BM_CLICK, 0, 0); }
  void ChooseSource(const std::string& folder) {
    dialogs_.folder_answers.push_back(Wide(folder));
    Click(form_->cmdOrdner);
    dialogs_.folder_prompts.clear();
    dialogs_.folder_starts.clear();
    dialogs_.owners.clear();
  }

  TempFolder tmp_;
  std::string source_, dest_, archive_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<win32::Form1> form_;
};

}  // namespace ordnerpack::testing
