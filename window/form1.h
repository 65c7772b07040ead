// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one window: folder chooser, mask, pack and unpack buttons,
// the progress bar in the "Status" frame, and the maker's branding.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "archive/progress.h"
#include "platform/ui/common_dialog.h"
#include "platform/ui/message_icon.h"
#include "window/form1_table.h"
#include "window/remembered_choices.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;

namespace ordnerpack {

class ArchiveRun;
class ClickableLabel;
class ProgressBox;
class StatusFrame;
class WindowProgress;

class Form1 : public QWidget {
  Q_OBJECT
 public:
  explicit Form1(QWidget* parent = nullptr);
  // The window built from `table` instead of the designed one.
  explicit Form1(const Form1Table& table, QWidget* parent = nullptr);
  ~Form1() override;

  // The controls, by the names the event handlers use.
  std::array<QLabel*, 3> Label1{};
  std::array<QLabel*, 2> Label2{};
  QLineEdit* txtOrdner = nullptr;
  QPushButton* cmdOrdner = nullptr;
  QComboBox* cmbPattern = nullptr;
  QPushButton* cmdMakeArchiv = nullptr;
  QPushButton* cmdExtractArchiv = nullptr;
  StatusFrame* Frame1 = nullptr;
  ProgressBox* picProgress = nullptr;
  ClickableLabel* Image3 = nullptr;
  std::array<QLabel*, 2> lblCopyright{};
  ClickableLabel* lblURL = nullptr;
  CommonDialog CommonDialog1{this};

  // The control that a row of the table names, or nullptr.
  QWidget* Control(std::string_view name, int index = -1) const;
  QWidget* Control(const ControlSpec& control) const {
    return Control(control.name, control.index);
  }

  // Starts as the command line asks (empty arguments are passed over): with
  // no path the window waits; with one it opens that path (OpenPath); more
  // than one, or one that does not exist, is a message and then the window
  // as usual.
  void OpenArguments(const QStringList& arguments);
  // A folder becomes the folder to pack; a file is unpacked as an archive,
  // with the folder chooser asking for the destination.
  void OpenPath(const QString& path);

  // The two archive operations, on the window's paths and mask; the engine
  // does the work, `progress` sees it.
  std::int32_t SaveFilesToArchiv(const QString& sPath, const QString& sArchiv,
                                 const QString& sPattern, Progress& progress);
  std::int32_t ExtractFilesFromArchiv(const QString& sArchiv, const QString& sDestDir,
                                      Progress& progress);

  // The running pack or unpack, or nullptr between runs.
  WindowProgress* CurrentRun() const;
  bool IsBusy() const;

 public slots:
  void cmdOrdner_Click();
  void cmdMakeArchiv_Click();
  void cmdExtractArchiv_Click();
  void lblURL_Click();
  void Image3_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window's look and its controls' places, from table_ (form1_layout.cpp).
  void SetUpWindow();
  void CreateControls();
  void ApplyTable();
  void ConnectControls();
  void Form_Load();
  void txtOrdner_Change();
  void OpenLink(const QString& sURL);
  // The unpack command from the point where the archive is known.
  void UnpackArchive(const QString& sArchiv);
  // The one existing local folder or file a drag carries, or "" when it
  // carries anything else or a run is busy: such a drop is refused.
  QString DroppablePath(const QMimeData* carried) const;

  void ShowMessage(const QString& text, MessageIcon icon);

  // The dialogs start in this archive's folder next time, also after a restart.
  void RememberArchiveFolder(const QString& sArchiv);
  // The mask list: "*.*", then the remembered masks.
  void FillMaskList();

  const Form1Table table_;
  RememberedChoices choices_;
  std::unique_ptr<ArchiveRun> run_;
};

}  // namespace ordnerpack
