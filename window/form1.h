// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one window: folder chooser, mask, pack and unpack buttons,
// the progress bar in the "Status" frame, and the maker's branding.
#pragma once

#include <QLabel>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>

#include "archive/progress.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/message_icon.h"
#include "platform/ui/picture_box.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace ordnerpack {

// A label that reports clicks, for the logo and the web address.
class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class Form1 : public QWidget, public Progress {
  Q_OBJECT
 public:
  explicit Form1(QWidget* parent = nullptr);

  // The archive operations, run with this window's progress bar, event pump
  // and message boxes.
  std::int32_t SaveFilesToArchiv(const QString& sPath, const QString& sArchiv,
                                 const QString& sPattern);
  std::int32_t ExtractFilesFromArchiv(const QString& sArchiv, const QString& sDestDir);

  // The controls, named as they have always been.
  std::array<QLabel*, 3> Label1{};
  std::array<QLabel*, 2> Label2{};
  QLineEdit* txtOrdner = nullptr;
  QPushButton* cmdOrdner = nullptr;
  QComboBox* cmbPattern = nullptr;
  QPushButton* cmdMakeArchiv = nullptr;
  QPushButton* cmdExtractArchiv = nullptr;
  QGroupBox* Frame1 = nullptr;
  PictureBox* picProgress = nullptr;
  ClickableLabel* Image3 = nullptr;
  std::array<QLabel*, 2> lblCopyright{};
  ClickableLabel* lblURL = nullptr;
  CommonDialog CommonDialog1{this};

  bool IsBusy() const { return busy_; }

  // Progress
  void FileDone(std::int32_t done, std::int32_t total) override;
  void Yield() override;
  bool StopRequested() override { return close_requested_; }
  void ShowMessage(const std::string& text, MessageIcon icon);

 public slots:
  void cmdOrdner_Click();
  void cmdMakeArchiv_Click();
  void cmdExtractArchiv_Click();
  void lblURL_Click();
  void Image3_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void Form_Load();
  void txtOrdner_Change();
  void DrawProgress(PictureSurface& picBar, std::int32_t nValue, std::int32_t nMin,
                    std::int32_t nMax, bool bShowPercent);
  void OpenLink(QWidget* hWndOwner, const QString& sURL);
  // Runs one archive operation with the progress box shown; reports a failure
  // and returns nullopt for it.
  template <typename Operation>
  std::optional<std::int32_t> RunArchiveOperation(Operation operation);

  static constexpr std::chrono::milliseconds kPumpInterval{4};
  std::chrono::steady_clock::time_point last_pump_{};
  bool busy_ = false;
  bool close_requested_ = false;
};

}  // namespace ordnerpack
