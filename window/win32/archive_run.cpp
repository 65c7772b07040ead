// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/win32/archive_run.h"

#include <new>
#include <system_error>

#include "archive/errors.h"
#include "platform/text/error.h"
#include "platform/text/win32/utf16.h"
#include "platform/ui/win32/user_dialogs.h"
#include "window/run_texts.h"
#include "window/win32/progress_box.h"
#include "window/win32/shown_path.h"
#include "window/win32/window_progress.h"

namespace ordnerpack::win32 {

// Runs one archive operation to its end inside Run, turning what it throws into message text.
// While it runs, current_ points at the progress object on Run's stack; MayClose and ConfirmStop
// read it to tell whether a run is on and pass a stop request through it. Only when the operation
// has returned or thrown does Run hide the box and close the window or show the outcome.
std::optional<std::int32_t> ArchiveRun::Run(const Operation& operation,
                                            const StoppedDetail& stopped_detail) {
  WindowProgress run(box_);
  current_ = &run;
  close_after_run_ = false;
  box_.Clear();
  ::ShowWindow(box_.Handle(), SW_SHOW);
  ::UpdateWindow(box_.Handle());
  std::optional<std::int32_t> count;
  std::string failure;
  std::string stopped;
  try {
    // If this throws, count stays empty. The handler for std::exception must stay last, since it
    // would also catch bad_alloc and system_error and lose their own texts.
    count = operation(run);
  } catch (const CancelledError& e) {
    stopped = e.what();
  } catch (const std::bad_alloc&) {
    failure = OutOfMemoryText();
  } catch (const std::system_error& e) {
    failure = SystemFailureText(e);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // A box that had the focus hands it on before it goes.
  if (::GetFocus() == box_.Handle()) {
    ::SetFocus(::GetNextDlgTabItem(window_, box_.Handle(), FALSE));
  }
  ::ShowWindow(box_.Handle(), SW_HIDE);
  current_ = nullptr;
  // Even a completed run returns nullopt here, so the caller shows no result on a destroyed
  // window.
  if (close_after_run_) {
    ::DestroyWindow(window_);
    return std::nullopt;
  }
  if (!stopped.empty()) {
    CurrentDialogs().Message(window_, ToWide(stopped) + L" " + stopped_detail(run),
                             MessageIcon::Information);
  }
  if (!failure.empty()) CurrentDialogs().Message(window_, ToWide(failure), MessageIcon::Critical);
  return count;
}

bool ArchiveRun::MayClose() {
  if (current_ == nullptr) return true;
  // The window closes once the run has stopped at its next file or block.
  if (ConfirmStop()) close_after_run_ = true;
  return false;
}

bool ArchiveRun::ConfirmStop() {
  // A second request while the question is open gets false instead of another question.
  if (current_ == nullptr || asking_to_stop_) return false;
  asking_to_stop_ = true;
  // The run waits while the question is open: this is one of its turns.
  const bool stop = CurrentDialogs().Question(window_, ToWide(StopQuestionText()));
  asking_to_stop_ = false;
  if (stop && current_ != nullptr) current_->RequestStop();
  return stop && current_ != nullptr;
}

std::wstring ArchiveRun::PackStoppedDetail(const std::wstring& sArchiv) {
  const bool exists = ::GetFileAttributesW(sArchiv.c_str()) != INVALID_FILE_ATTRIBUTES;
  return ToWide(ordnerpack::PackStoppedDetail(exists, ShownUtf8(sArchiv)));
}

// With 0 files done the text says nothing was written; with 3 of 10 it gives both numbers.
std::wstring ArchiveRun::UnpackStoppedDetail(const WindowProgress& run,
                                             const std::wstring& sDestDir) {
  return ToWide(
      ordnerpack::UnpackStoppedDetail(run.FilesDone(), run.FilesTotal(), ShownUtf8(sDestDir)));
}

}  // namespace ordnerpack::win32
