// SPDX-License-Identifier: GPL-3.0-or-later
// The choices a person makes in dialogs, scripted for window tests: each
// dialog takes the next answer from its queue and records how it was asked.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/user_dialogs.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace ordnerpack::testing {

// A test's own string as the window takes it.
inline QString Q(const std::string& s) { return QString::fromStdString(s); }

class ScriptedDialogs : public UserDialogs {
 public:
  ScriptedDialogs() { SetCurrentDialogs(this); }
  ~ScriptedDialogs() override { SetCurrentDialogs(nullptr); }

  std::optional<QString> SaveFileName(QWidget* owner, const FileDialogRequest& request) override {
    save_requests.push_back(request);
    owners.push_back(owner);
    if (on_file_dialog) on_file_dialog();
    return Next(save_answers, "save dialog");
  }
  std::optional<QString> OpenFileName(QWidget* owner, const FileDialogRequest& request) override {
    open_requests.push_back(request);
    owners.push_back(owner);
    if (on_file_dialog) on_file_dialog();
    return Next(open_answers, "open dialog");
  }
  QString ExistingFolder(QWidget* owner, const QString& prompt,
                         const QString& start_folder) override {
    folder_prompts.push_back(prompt);
    folder_starts.push_back(start_folder);
    owners.push_back(owner);
    if (on_folder_dialog) on_folder_dialog();
    return Next(folder_answers, "folder browser").value_or(QString());
  }
  void Message(QWidget* owner, const QString& text, MessageIcon icon) override {
    messages.push_back({text, icon});
    owners.push_back(owner);
  }
  bool Question(QWidget* owner, const QString& text) override {
    questions.push_back(text);
    owners.push_back(owner);
    if (question_answers.empty()) {
      ADD_FAILURE() << "unexpected question " << text.toStdString();
      return false;
    }
    const bool answer = question_answers.front();
    question_answers.pop_front();
    return answer;
  }
  void OpenUrl(const QUrl& url) override {
    opened.push_back(url);
    pointer_was_wait.push_back(QGuiApplication::overrideCursor() != nullptr &&
                               QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor);
  }

  struct ShownMessage {
    QString text;
    MessageIcon icon;
  };
  // nullopt (or "" for folders) is the user's Cancel; true is Ja.
  std::deque<std::optional<QString>> save_answers, open_answers, folder_answers;
  std::deque<bool> question_answers;
  std::vector<FileDialogRequest> save_requests, open_requests;
  std::vector<QString> folder_prompts, folder_starts, questions;
  std::vector<ShownMessage> messages;
  std::vector<QUrl> opened;
  std::vector<bool> pointer_was_wait;
  // The owner window of every dialog, message and question, in order.
  std::vector<QWidget*> owners;
  std::function<void()> on_file_dialog, on_folder_dialog;

  // Exactly one message was shown, this one.
  void ExpectOnlyMessage(const QString& text, MessageIcon icon) const {
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text);
    EXPECT_EQ(messages[0].icon, icon);
  }

 private:
  static std::optional<QString> Next(std::deque<std::optional<QString>>& answers,
                                     const char* what) {
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected " << what;
      return std::nullopt;
    }
    const bool chosen = answers.front().has_value();
    const QString text = answers.front().value_or(QString());
    answers.pop_front();
    return chosen ? std::optional<QString>(text) : std::nullopt;
  }
};

}  // namespace ordnerpack::testing
