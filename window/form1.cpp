// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/form1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include "archive/messages.h"
#include "archive/pack.h"
#include "archive/unpack.h"
#include "platform/ui/language.h"
#include "platform/ui/user_dialogs.h"
#include "window/archive_run.h"
#include "window/bFolder.h"
#include "window/clickable_label.h"
#include "window/progress_box.h"
#include "window/shown_path.h"
#include "window/web_link.h"

namespace ordnerpack {

Form1::Form1(QWidget* parent) : Form1(BuiltInForm1Table(), parent) {}

Form1::Form1(const Form1Table& table, QWidget* parent) : QWidget(parent), table_(table) {
  SetUpWindow();
  CreateControls();
  ApplyTable();
  ConnectControls();
  run_ = std::make_unique<ArchiveRun>(*this, *picProgress);
  Form_Load();
  Control(*TabOrder(table_).front())->setFocus();
}

Form1::~Form1() = default;

WindowProgress* Form1::CurrentRun() const { return run_->Current(); }

bool Form1::IsBusy() const { return run_->Busy(); }

void Form1::ConnectControls() {
  const auto order = TabOrder(table_);
  for (std::size_t i = 1; i < order.size(); ++i) {
    setTabOrder(Control(*order[i - 1]), Control(*order[i]));
  }
  // Screen readers name the two fields by the labels beside them.
  Label2[0]->setBuddy(txtOrdner);
  Label2[1]->setBuddy(cmbPattern);

  // Every drop on the window, also on the two fields, opens what it carries.
  setAcceptDrops(true);
  txtOrdner->setAcceptDrops(false);
  cmbPattern->setAcceptDrops(false);
  cmbPattern->lineEdit()->setAcceptDrops(false);
  for (QPushButton* button : {cmdOrdner, cmdMakeArchiv, cmdExtractArchiv}) {
    button->installEventFilter(this);
  }
  connect(txtOrdner, &QLineEdit::textChanged, this, [this] { txtOrdner_Change(); });
  connect(cmdOrdner, &QPushButton::clicked, this, &Form1::cmdOrdner_Click);
  connect(cmdMakeArchiv, &QPushButton::clicked, this, &Form1::cmdMakeArchiv_Click);
  connect(cmdExtractArchiv, &QPushButton::clicked, this, &Form1::cmdExtractArchiv_Click);
  connect(lblURL, &ClickableLabel::clicked, this, &Form1::lblURL_Click);
  connect(Image3, &ClickableLabel::clicked, this, &Form1::Image3_Click);
}

void Form1::Form_Load() {
  FillMaskList();
  cmbPattern->setCurrentIndex(0);
  CommonDialog1.InitDir = choices_.Folder(RememberedChoices::Place::kArchive);
}

void Form1::FillMaskList() {
  const QString typed = cmbPattern->currentText();
  cmbPattern->clear();
  cmbPattern->addItem(QStringLiteral("*.*"));
  cmbPattern->addItems(choices_.Masks());
  if (!typed.isEmpty()) cmbPattern->setEditText(typed);
}

void Form1::txtOrdner_Change() { cmdMakeArchiv->setEnabled(!txtOrdner->text().isEmpty()); }

void Form1::cmdOrdner_Click() {
  if (IsBusy()) return;
  // TRANSLATORS: prompt of the folder chooser for the folder to pack.
  const QString folder = ChooseFolder(QTr("Wählen Sie das Verzeichnis aus:"), this,
                                      choices_.Folder(RememberedChoices::Place::kSource));
  if (folder.isEmpty()) return;
  txtOrdner->setText(folder);
  choices_.SetFolder(RememberedChoices::Place::kSource, folder);
}

void Form1::cmdMakeArchiv_Click() {
  if (IsBusy()) return;
  CommonDialog1.CancelError = true;
  // TRANSLATORS: file type filter of the save dialog: the description, a
  // bar, then the mask, which stays as it is.
  CommonDialog1.Filter = QTr("Archiv (*.dat)|*.dat");
  CommonDialog1.DefaultExt = QStringLiteral(".dat");
  if (!CommonDialog1.ShowSave()) return;
  const QString sArchiv = CommonDialog1.FileName;
  RememberArchiveFolder(sArchiv);
  const QString sPath = txtOrdner->text();
  const QString sPattern = cmbPattern->currentText();
  const auto count = run_->Run(
      [&](Progress& progress) { return SaveFilesToArchiv(sPath, sArchiv, sPattern, progress); },
      [&](const WindowProgress&) { return ArchiveRun::PackStoppedDetail(sArchiv); });
  if (!count) return;
  choices_.AddMask(sPattern);
  FillMaskList();
  ShowMessage(QString::fromStdString(PackedText(*count, ToNative(sArchiv))),
              MessageIcon::Information);
}

void Form1::cmdExtractArchiv_Click() {
  if (IsBusy()) return;
  CommonDialog1.CancelError = true;
  // TRANSLATORS: file type filter of the open dialog: the description, a
  // bar, then the mask, which stays as it is.
  CommonDialog1.Filter = QTr("Archiv-Datei (*.dat)|*.dat");
  if (!CommonDialog1.ShowOpen()) return;
  RememberArchiveFolder(CommonDialog1.FileName);
  UnpackArchive(CommonDialog1.FileName);
}

void Form1::UnpackArchive(const QString& sArchiv) {
  // The chooser starts where the last destination was, else beside the archive.
  QString start = choices_.Folder(RememberedChoices::Place::kDestination);
  if (start.isEmpty()) start = QFileInfo(sArchiv).absolutePath();
  const QString sDestDir =
      // TRANSLATORS: prompt of the folder chooser for the unpack destination.
      ChooseFolder(QTr("Bitte Ziel-Verzeichnis auswählen:"), this, start);
  if (sDestDir.isEmpty()) return;
  choices_.SetFolder(RememberedChoices::Place::kDestination, sDestDir);
  const auto count = run_->Run(
      [&](Progress& progress) { return ExtractFilesFromArchiv(sArchiv, sDestDir, progress); },
      [&](const WindowProgress& run) { return ArchiveRun::UnpackStoppedDetail(run, sDestDir); });
  if (!count) return;
  ShowMessage(QString::fromStdString(UnpackedText(*count, ToNative(sDestDir))),
              MessageIcon::Information);
}

void Form1::RememberArchiveFolder(const QString& sArchiv) {
  const QString folder = QFileInfo(sArchiv).absolutePath();
  choices_.SetFolder(RememberedChoices::Place::kArchive, folder);
  CommonDialog1.InitDir = folder;
}

void Form1::OpenArguments(const QStringList& arguments) {
  // An empty argument (an unset variable in a launcher) names nothing; it is
  // never taken for the root folder.
  QStringList paths = arguments;
  paths.removeAll(QString());
  if (paths.isEmpty()) return;
  if (paths.size() > 1) {
    ShowMessage(QTrN(
                    // TRANSLATORS: %1 is the number of paths given on the command line, at
                    // least 2.
                    "Es wurden %1 Ordner oder Dateien angegeben; Ordnerpack öffnet nur einen "
                    "Ordner oder eine Archivdatei.",
                    "Es wurden %1 Ordner oder Dateien angegeben; Ordnerpack öffnet nur einen "
                    "Ordner oder eine Archivdatei.",
                    static_cast<unsigned long>(paths.size()))
                    .arg(paths.size()),
                MessageIcon::Critical);
    return;
  }
  if (!QFileInfo::exists(paths[0])) {
    // TRANSLATORS: %1 is the path given on the command line.
    ShowMessage(QTr("Der Ordner oder die Datei »%1« existiert nicht.").arg(Shown(paths[0])),
                MessageIcon::Critical);
    return;
  }
  OpenPath(paths[0]);
}

void Form1::OpenPath(const QString& path) {
  if (IsBusy()) return;
  const QFileInfo info(path);
  const QString absolute = QDir::cleanPath(info.absoluteFilePath());
  if (info.isDir()) {
    txtOrdner->setText(absolute);
    choices_.SetFolder(RememberedChoices::Place::kSource, absolute);
    return;
  }
  // Later dialogs start with this archive, as after choosing it in one.
  CommonDialog1.FileName = absolute;
  RememberArchiveFolder(absolute);
  UnpackArchive(absolute);
}

std::int32_t Form1::SaveFilesToArchiv(const QString& sPath, const QString& sArchiv,
                                      const QString& sPattern, Progress& progress) {
  return ordnerpack::SaveFilesToArchiv(ToNative(sPath), ToNative(sArchiv), sPattern.toStdString(),
                                       progress);
}

std::int32_t Form1::ExtractFilesFromArchiv(const QString& sArchiv, const QString& sDestDir,
                                           Progress& progress) {
  return ordnerpack::ExtractFilesFromArchiv(ToNative(sArchiv), ToNative(sDestDir), progress);
}

void Form1::ShowMessage(const QString& text, MessageIcon icon) {
  CurrentDialogs().Message(this, text, icon);
}

void Form1::lblURL_Click() { OpenLink(lblURL->text()); }

void Form1::Image3_Click() { lblURL_Click(); }

// The owner window a shell would take has no counterpart here: the browser
// opens a window of its own, so the link opener needs only the address.
void Form1::OpenLink(const QString& sURL) { ordnerpack::OpenLink(sURL); }

void Form1::closeEvent(QCloseEvent* event) {
  if (run_->MayClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

void Form1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && run_->Busy()) {
    run_->ConfirmStop();  // on Ja the window stays open and says what was done
    return;
  }
  QWidget::keyPressEvent(event);
}

QString Form1::DroppablePath(const QMimeData* carried) const {
  if (IsBusy() || carried == nullptr || !carried->hasUrls()) return QString();
  const QList<QUrl> urls = carried->urls();
  if (urls.size() != 1 || !urls[0].isLocalFile()) return QString();
  const QString path = urls[0].toLocalFile();
  return QFileInfo::exists(path) ? path : QString();
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppablePath(event->mimeData()).isEmpty()) {
    event->ignore();  // the pointer shows that this cannot be dropped here
    return;
  }
  event->acceptProposedAction();
}

void Form1::dragMoveEvent(QDragMoveEvent* event) {
  if (DroppablePath(event->mimeData()).isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
  const QString path = DroppablePath(event->mimeData());
  if (path.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // The drag ends first; an unpack asks for its destination afterwards.
  QTimer::singleShot(0, this, [this, path] { OpenPath(path); });
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  // Enter on a focused button presses it, as Space does.
  auto* button = qobject_cast<QPushButton*>(watched);
  if (button != nullptr && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat() &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      button->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace ordnerpack
