// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <memory>
#include <new>

#include "archive/errors.h"
#include "archive/messages.h"
#include "archive/pack.h"
#include "archive/unpack.h"
#include "ordnerpack/version.h"
#include "platform/files/codepage.h"
#include "platform/files/stop_signals.h"
#include "platform/ui/user_dialogs.h"
#include "window/accessibility.h"
#include "window/bFolder.h"
#include "window/clickable_label.h"
#include "window/progress_box.h"
#include "window/status_frame.h"
#include "window/web_link.h"
#include "window/window_progress.h"

// The pictures are compiled into this library; registering them here makes
// sure the linker keeps them.
static void RegisterPictures() { Q_INIT_RESOURCE(resources); }

namespace ordnerpack {
namespace {

// The layout is given in twips; at 96 dpi a logical pixel is 15 twips.
int Px(int twips) { return (twips + 7) / 15; }

QFont WindowFont(qreal points, bool bold = false, bool underline = false) {
  QFont font;
  // Tahoma where the system has it, else the nearest sans of similar width.
  font.setFamilies(
      {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(points);
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

QLabel* MakeLabel(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);  // "&" is shown as itself
  return label;
}

void SetTextColor(QWidget* widget, QColor color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

QPalette LightPalette() {
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  return fusion != nullptr ? fusion->standardPalette() : QPalette(QColor(0xEF, 0xEF, 0xEF));
}

std::string ToNative(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A path as messages show it: control characters escaped.
QString Shown(const QString& path) { return QString::fromStdString(DisplayName(ToNative(path))); }

QString PackStoppedText(const QString& sArchiv) {
  const QString start = QStringLiteral("Das Packen wurde abgebrochen. ");
  if (QFileInfo::exists(sArchiv)) {
    return start + QStringLiteral("Es wurde kein neues Archiv geschrieben; die Archivdatei ") +
           Shown(sArchiv) + QStringLiteral(" ist unverändert.");
  }
  return start + QStringLiteral("Die Archivdatei ") + Shown(sArchiv) +
         QStringLiteral(" wurde nicht geschrieben.");
}

QString UnpackStoppedText(const WindowProgress& run, const QString& sDestDir) {
  const QString start = QStringLiteral("Das Entpacken wurde abgebrochen. ");
  const QString folder = Shown(sDestDir);
  // Stopped inside the first file: nothing was finished, and nothing counted.
  if (run.FilesDone() == 0) {
    return start + QStringLiteral("Es wurde keine Datei nach ") + folder +
           QStringLiteral(" geschrieben.");
  }
  return start + QString::number(run.FilesDone()) + QStringLiteral(" von ") +
         QString::number(run.FilesTotal()) + QStringLiteral(" Dateien wurden nach ") + folder +
         QStringLiteral(" geschrieben.");
}

}  // namespace

Form1::Form1(QWidget* parent) : QWidget(parent) {
  RegisterPictures();
  InstallAccessibility();
  // The designed light look, whatever the desktop's theme: its colours are
  // chosen for a light face and lose their contrast on a dark one.
  setPalette(LightPalette());
  setWindowTitle(QStringLiteral("Eigene Datei-Archive erstellen"));
  setWindowIcon(QIcon(QStringLiteral(":/ordnerpack.png")));
  setFont(WindowFont(8.25));
  move(Px(2325), Px(1140));
  resize(Px(6840), Px(5055));
  // The controls keep their places; a smaller window would hide some.
  setMinimumSize(Px(6840), Px(5055));
  CreateControls();
  PlaceControls();
  ConnectControls();
  Form_Load();
  txtOrdner->setFocus();
  if (StopSignalNotifier() >= 0) {
    auto* notifier = new QSocketNotifier(StopSignalNotifier(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
      notifier->setEnabled(false);  // one signal stops; a second one ends the program
      OnStopSignal();
    });
  }
}

Form1::~Form1() = default;

void Form1::CreateControls() {
  Label1[0] = MakeLabel(this, QStringLiteral("Ordnerpack – Packen & Entpacken leicht gemacht"));
  Label1[0]->setFont(WindowFont(11.25, true));
  Label1[1] = MakeLabel(this, QStringLiteral("Freie Werkzeuge für eigene Datei-Archive"));
  Label1[1]->setFont(WindowFont(9, true));
  Label1[2] = MakeLabel(this, QStringLiteral("Eigene Datei-Archive erstellen"));
  Label1[2]->setFont(WindowFont(9, true, true));
  SetTextColor(Label1[2], QColor(0x00, 0x80, 0x80));
  for (auto* label : Label1) label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  Label2[0] = MakeLabel(this, QStringLiteral("Wählen Sie hier ein Verzeichnis aus:"));
  txtOrdner = new QLineEdit(this);
  txtOrdner->setReadOnly(true);
  cmdOrdner = new QPushButton(this);
  cmdOrdner->setIcon(QIcon(QStringLiteral(":/folder.png")));
  cmdOrdner->setIconSize(QSize(16, 16));
  cmdOrdner->setToolTip(QStringLiteral("Verzeichnis auswählen"));
  cmdOrdner->setAccessibleName(QStringLiteral("Verzeichnis auswählen"));

  Label2[1] = MakeLabel(this, QStringLiteral("Datei-Maske:"));
  cmbPattern = new QComboBox(this);
  cmbPattern->setEditable(true);
  cmbPattern->setInsertPolicy(QComboBox::NoInsert);
  cmdMakeArchiv = new QPushButton(QStringLiteral("Archivdatei erstellen"), this);
  cmdMakeArchiv->setEnabled(false);
  cmdExtractArchiv = new QPushButton(QStringLiteral("Archiv entpacken"), this);

  Frame1 = new StatusFrame(QStringLiteral("Status"), this);
  picProgress = new ProgressBox(Frame1);
  picProgress->hide();

  Image3 = new ClickableLabel(this);
  Image3->setPixmap(QPixmap(QStringLiteral(":/logo.gif")));
  Image3->setCursor(Qt::PointingHandCursor);
  Image3->setToolTip(QString::fromUtf8(kWebAddress));
  Image3->setAccessibleName(QStringLiteral("Logo von Ordnerpack"));
  lblCopyright[0] = MakeLabel(this, QStringLiteral("© 2026 Ordnerpack-Projekt & Mitwirkende"));
  lblURL = new ClickableLabel(QString::fromUtf8(kWebAddress), this);
  lblURL->setTextFormat(Qt::PlainText);
  lblURL->setFont(WindowFont(8.25, true, true));
  SetTextColor(lblURL, QColor(0x00, 0x00, 0x80));
  lblURL->setCursor(Qt::PointingHandCursor);
  lblURL->setFocusPolicy(Qt::TabFocus);  // reached with Tab, opened with Enter or Space
  lblCopyright[1] = MakeLabel(this, QStringLiteral("Freie Software"));
}

void Form1::PlaceControls() {
  // Left, top, width and height in twips; picProgress inside Frame1, every
  // other control in the client area.
  struct Placement {
    QWidget* control;
    int left, top, width, height;
  };
  const Placement layout[] = {
      {Label1[0], 105, 210, 6525, 330},       {Label1[1], 105, 630, 6630, 225},
      {Label1[2], 105, 945, 6630, 225},       {Label2[0], 210, 1365, 6420, 225},
      {txtOrdner, 210, 1680, 6105, 285},      {cmdOrdner, 6405, 1650, 330, 330},
      {Label2[1], 210, 2145, 1170, 225},      {cmbPattern, 210, 2415, 1170, 315},
      {cmdMakeArchiv, 1680, 2415, 2220, 330}, {cmdExtractArchiv, 4095, 2415, 2220, 330},
      {Frame1, 1680, 3045, 4635, 960},        {picProgress, 210, 420, 4215, 330},
      {Image3, 210, 4410, 1320, 465},         {lblCopyright[0], 1680, 4410, 4005, 225},
      {lblURL, 1680, 4665, 1590, 225},        {lblCopyright[1], 3360, 4665, 2325, 225},
  };
  for (const auto& p : layout) {
    p.control->setGeometry(Px(p.left), Px(p.top), Px(p.width), Px(p.height));
  }
}

void Form1::ConnectControls() {
  setTabOrder(txtOrdner, cmdOrdner);
  setTabOrder(cmdOrdner, cmbPattern);
  setTabOrder(cmbPattern, cmdMakeArchiv);
  setTabOrder(cmdMakeArchiv, cmdExtractArchiv);
  setTabOrder(cmdExtractArchiv, picProgress);
  setTabOrder(picProgress, lblURL);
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
  const QString folder = ChooseFolder(QStringLiteral("Wählen Sie das Verzeichnis aus:"), this,
                                      choices_.Folder(RememberedChoices::Place::kSource));
  if (folder.isEmpty()) return;
  txtOrdner->setText(folder);
  choices_.SetFolder(RememberedChoices::Place::kSource, folder);
}

void Form1::cmdMakeArchiv_Click() {
  if (IsBusy()) return;
  CommonDialog1.CancelError = true;
  CommonDialog1.Filter = QStringLiteral("Archiv (*.dat)|*.dat");
  CommonDialog1.DefaultExt = QStringLiteral(".dat");
  if (!CommonDialog1.ShowSave()) return;
  const QString sArchiv = CommonDialog1.FileName;
  RememberArchiveFolder(sArchiv);
  const QString sPath = txtOrdner->text();
  const QString sPattern = cmbPattern->currentText();
  const auto count = RunArchiveOperation(
      [&](Progress& progress) { return SaveFilesToArchiv(sPath, sArchiv, sPattern, progress); },
      [&](const WindowProgress&) { return PackStoppedText(sArchiv); });
  if (!count) return;
  choices_.AddMask(sPattern);
  FillMaskList();
  ShowMessage(QString::fromStdString(PackedText(*count, ToNative(sArchiv))),
              MessageIcon::Information);
}

void Form1::cmdExtractArchiv_Click() {
  if (IsBusy()) return;
  CommonDialog1.CancelError = true;
  CommonDialog1.Filter = QStringLiteral("Archiv-Datei (*.dat)|*.dat");
  if (!CommonDialog1.ShowOpen()) return;
  RememberArchiveFolder(CommonDialog1.FileName);
  UnpackArchive(CommonDialog1.FileName);
}

void Form1::UnpackArchive(const QString& sArchiv) {
  // The chooser starts where the last destination was, else beside the archive.
  QString start = choices_.Folder(RememberedChoices::Place::kDestination);
  if (start.isEmpty()) start = QFileInfo(sArchiv).absolutePath();
  const QString sDestDir =
      ChooseFolder(QStringLiteral("Bitte Ziel-Verzeichnis auswählen:"), this, start);
  if (sDestDir.isEmpty()) return;
  choices_.SetFolder(RememberedChoices::Place::kDestination, sDestDir);
  const auto count = RunArchiveOperation(
      [&](Progress& progress) { return ExtractFilesFromArchiv(sArchiv, sDestDir, progress); },
      [&](const WindowProgress& run) { return UnpackStoppedText(run, sDestDir); });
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
    ShowMessage(QStringLiteral("Es wurden ") + QString::number(paths.size()) +
                    QStringLiteral(" Ordner oder Dateien angegeben; Ordnerpack öffnet nur einen "
                                   "Ordner oder eine Archivdatei."),
                MessageIcon::Critical);
    return;
  }
  if (!QFileInfo::exists(paths[0])) {
    ShowMessage(QStringLiteral("Der Ordner oder die Datei »") + paths[0] +
                    QStringLiteral("« existiert nicht."),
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

std::optional<std::int32_t> Form1::RunArchiveOperation(
    const std::function<std::int32_t(Progress&)>& operation,
    const std::function<QString(const WindowProgress&)>& stopped_text) {
  WindowProgress run(*picProgress);
  run_ = &run;
  close_after_run_ = false;
  picProgress->Clear();
  picProgress->show();
  std::optional<std::int32_t> count;
  QString failure;
  bool stopped = false;
  try {
    count = operation(run);
  } catch (const CancelledError&) {
    stopped = true;
  } catch (const std::bad_alloc&) {
    failure = QStringLiteral("Für diesen Vorgang reicht der Arbeitsspeicher nicht aus.");
  } catch (const std::exception& e) {
    failure = QString::fromStdString(e.what());
  }
  picProgress->hide();
  run_ = nullptr;
  if (close_after_run_ || StopSignalReceived() != 0) {
    close();
    return std::nullopt;
  }
  if (stopped) ShowMessage(stopped_text(run), MessageIcon::Information);
  if (!failure.isEmpty()) ShowMessage(failure, MessageIcon::Critical);
  return count;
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

bool Form1::ConfirmStop() {
  if (run_ == nullptr || asking_to_stop_) return false;
  asking_to_stop_ = true;
  // The run waits while the question is open: this is one of its turns.
  const bool stop =
      CurrentDialogs().Question(this, QStringLiteral("Der Vorgang läuft noch. Abbrechen?"));
  asking_to_stop_ = false;
  if (stop && run_ != nullptr) run_->RequestStop();
  return stop && run_ != nullptr;
}

void Form1::OnStopSignal() {
  // A question or a dialog that is open gives way first. During a run the
  // run itself sees the signal and the window closes after it.
  if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  if (run_ == nullptr) close();
}

void Form1::closeEvent(QCloseEvent* event) {
  if (run_ == nullptr) {
    event->accept();
    return;
  }
  // The window closes once the run has stopped at its next file or block.
  event->ignore();
  // A stop signal closes without asking; a person is asked first.
  if (StopSignalReceived() != 0 || ConfirmStop()) close_after_run_ = true;
}

void Form1::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && run_ != nullptr) {
    ConfirmStop();  // on Ja the window stays open and says what was done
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
