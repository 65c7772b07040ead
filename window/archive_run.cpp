// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/archive_run.h"

#include <QApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QWidget>
#include <new>
#include <system_error>

#include "archive/errors.h"
#include "platform/process/stop_signals.h"
#include "platform/ui/user_dialogs.h"
#include "window/progress_box.h"
#include "window/run_texts.h"
#include "window/shown_path.h"
#include "window/window_progress.h"

namespace ordnerpack {

ArchiveRun::ArchiveRun(QWidget& window, ProgressBox& box) : window_(window), box_(box) {
  if (StopSignalNotifier() >= 0) {
    auto* notifier = new QSocketNotifier(StopSignalNotifier(), QSocketNotifier::Read, &window_);
    QObject::connect(notifier, &QSocketNotifier::activated, &window_, [this, notifier] {
      notifier->setEnabled(false);  // one signal stops; a second one ends the program
      OnStopSignal();
    });
  }
}

std::optional<std::int32_t> ArchiveRun::Run(const Operation& operation,
                                            const StoppedDetail& stopped_detail) {
  WindowProgress run(box_);
  current_ = &run;
  close_after_run_ = false;
  box_.Clear();
  box_.show();
  std::optional<std::int32_t> count;
  QString failure;
  QString stopped;
  try {
    count = operation(run);
  } catch (const CancelledError& e) {
    stopped = QString::fromStdString(e.what());
  } catch (const std::bad_alloc&) {
    failure = QString::fromStdString(OutOfMemoryText());
  } catch (const std::system_error& e) {
    failure = QString::fromStdString(SystemFailureText(e));
  } catch (const std::exception& e) {
    failure = QString::fromStdString(e.what());
  }
  box_.hide();
  current_ = nullptr;
  if (close_after_run_ || StopSignalReceived() != 0) {
    window_.close();
    return std::nullopt;
  }
  if (!stopped.isEmpty()) {
    CurrentDialogs().Message(&window_, stopped + QLatin1Char(' ') + stopped_detail(run),
                             MessageIcon::Information);
  }
  if (!failure.isEmpty()) CurrentDialogs().Message(&window_, failure, MessageIcon::Critical);
  return count;
}

bool ArchiveRun::MayClose() {
  if (current_ == nullptr) return true;
  // The window closes once the run has stopped at its next file or block.
  // A stop signal closes without asking; a person is asked first.
  if (StopSignalReceived() != 0 || ConfirmStop()) close_after_run_ = true;
  return false;
}

bool ArchiveRun::ConfirmStop() {
  if (current_ == nullptr || asking_to_stop_) return false;
  asking_to_stop_ = true;
  // The run waits while the question is open: this is one of its turns.
  const bool stop = CurrentDialogs().Question(&window_, QString::fromStdString(StopQuestionText()));
  asking_to_stop_ = false;
  if (stop && current_ != nullptr) current_->RequestStop();
  return stop && current_ != nullptr;
}

void ArchiveRun::OnStopSignal() {
  // A question or a dialog that is open gives way first. During a run the
  // run itself sees the signal and the window closes after it.
  if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  if (current_ == nullptr) window_.close();
}

QString ArchiveRun::PackStoppedDetail(const QString& sArchiv) {
  return QString::fromStdString(
      ordnerpack::PackStoppedDetail(QFileInfo::exists(sArchiv), Shown(sArchiv).toStdString()));
}

QString ArchiveRun::UnpackStoppedDetail(const WindowProgress& run, const QString& sDestDir) {
  return QString::fromStdString(ordnerpack::UnpackStoppedDetail(run.FilesDone(), run.FilesTotal(),
                                                                Shown(sDestDir).toStdString()));
}

}  // namespace ordnerpack
