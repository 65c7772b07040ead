// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/form1.h"

#include <QCloseEvent>
#include <chrono>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <new>

#include "archive/pack.h"
#include "archive/unpack.h"
#include "archive/errors.h"
#include "platform/ui/user_dialogs.h"
#include "window/bFolder.h"
#include "window/progress_bar.h"
#include "window/web_link.h"

#ifndef ORDNERPACK_URL
#define ORDNERPACK_URL "ordnerpack.test"
#endif

// The pictures are compiled into this library; registering them here makes
// sure the linker keeps them.
static void RegisterPictures() { Q_INIT_RESOURCE(resources); }

namespace ordnerpack {
namespace {

// The layout is given in twips; at 96 dpi a logical pixel is 15 twips.
int Px(int twips) { return (twips + 7) / 15; }

void Place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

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

std::string ToNative(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  QLabel::mouseReleaseEvent(event);
}

Form1::Form1(QWidget* parent) : QWidget(parent) {
  RegisterPictures();
  setWindowTitle(QStringLiteral("Eigene Datei-Archive erstellen"));
  setWindowIcon(QIcon(QStringLiteral(":/ordnerpack.png")));
  setFont(WindowFont(8.25));
  move(Px(2325), Px(1140));
  resize(Px(6840), Px(5055));
  CreateControls();
  Form_Load();
  txtOrdner->setFocus();
}

void Form1::CreateControls() {
  Label1[0] = MakeLabel(this, QStringLiteral("Ordnerpack – Packen & Entpacken leicht gemacht"));
  Place(Label1[0], 105, 210, 6525, 330);
  Label1[0]->setFont(WindowFont(11.25, true));
  Label1[1] = MakeLabel(this, QStringLiteral("Freie Werkzeuge für eigene Datei-Archive"));
  Place(Label1[1], 105, 630, 6630, 225);
  Label1[1]->setFont(WindowFont(9, true));
  Label1[2] = MakeLabel(this, QStringLiteral("Eigene Datei-Archive erstellen"));
  Place(Label1[2], 105, 945, 6630, 225);
  Label1[2]->setFont(WindowFont(9, true, true));
  SetTextColor(Label1[2], QColor(0x00, 0x80, 0x80));
  for (auto* label : Label1) label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  Label2[0] = MakeLabel(this, QStringLiteral("Wählen Sie hier ein Verzeichnis aus:"));
  Place(Label2[0], 210, 1365, 6420, 225);
  txtOrdner = new QLineEdit(this);
  txtOrdner->setReadOnly(true);
  Place(txtOrdner, 210, 1680, 6105, 285);
  cmdOrdner = new QPushButton(this);
  cmdOrdner->setIcon(QIcon(QStringLiteral(":/folder.png")));
  cmdOrdner->setIconSize(QSize(16, 16));
  cmdOrdner->setToolTip(QStringLiteral("Verzeichnis auswählen"));
  cmdOrdner->setAccessibleName(QStringLiteral("Verzeichnis auswählen"));
  Place(cmdOrdner, 6405, 1650, 330, 330);

  Label2[1] = MakeLabel(this, QStringLiteral("Datei-Maske:"));
  Place(Label2[1], 210, 2145, 1170, 225);
  cmbPattern = new QComboBox(this);
  cmbPattern->setEditable(true);
  cmbPattern->setInsertPolicy(QComboBox::NoInsert);
  Place(cmbPattern, 210, 2415, 1170, 315);
  cmdMakeArchiv = new QPushButton(QStringLiteral("Archivdatei erstellen"), this);
  Place(cmdMakeArchiv, 1680, 2415, 2220, 330);
  cmdMakeArchiv->setEnabled(false);
  cmdExtractArchiv = new QPushButton(QStringLiteral("Archiv entpacken"), this);
  Place(cmdExtractArchiv, 4095, 2415, 2220, 330);

  Frame1 = new QGroupBox(QStringLiteral("Status"), this);
  Place(Frame1, 1680, 3045, 4635, 960);
  picProgress = new PictureBox(Frame1);
  Place(picProgress, 210, 420, 4215, 330);
  picProgress->hide();

  Image3 = new ClickableLabel(this);
  Image3->setPixmap(QPixmap(QStringLiteral(":/logo.gif")));
  Image3->setCursor(Qt::PointingHandCursor);
  Image3->setToolTip(QStringLiteral(ORDNERPACK_URL));
  Place(Image3, 210, 4410, 1320, 465);
  lblCopyright[0] = MakeLabel(this, QStringLiteral("© 2026 Ordnerpack-Projekt & Mitwirkende"));
  Place(lblCopyright[0], 1680, 4410, 4005, 225);
  lblURL = new ClickableLabel(QStringLiteral(ORDNERPACK_URL), this);
  lblURL->setTextFormat(Qt::PlainText);
  lblURL->setFont(WindowFont(8.25, true, true));
  SetTextColor(lblURL, QColor(0x00, 0x00, 0x80));
  lblURL->setCursor(Qt::PointingHandCursor);
  Place(lblURL, 1680, 4665, 1590, 225);
  lblCopyright[1] = MakeLabel(this, QStringLiteral("Freie Software"));
  Place(lblCopyright[1], 3360, 4665, 2325, 225);

  setTabOrder(txtOrdner, cmdOrdner);
  setTabOrder(cmdOrdner, cmbPattern);
  setTabOrder(cmbPattern, cmdMakeArchiv);
  setTabOrder(cmdMakeArchiv, cmdExtractArchiv);
  setTabOrder(cmdExtractArchiv, picProgress);

  connect(txtOrdner, &QLineEdit::textChanged, this, [this] { txtOrdner_Change(); });
  connect(cmdOrdner, &QPushButton::clicked, this, &Form1::cmdOrdner_Click);
  connect(cmdMakeArchiv, &QPushButton::clicked, this, &Form1::cmdMakeArchiv_Click);
  connect(cmdExtractArchiv, &QPushButton::clicked, this, &Form1::cmdExtractArchiv_Click);
  connect(lblURL, &ClickableLabel::clicked, this, &Form1::lblURL_Click);
  connect(Image3, &ClickableLabel::clicked, this, &Form1::Image3_Click);
}

void Form1::Form_Load() {
  cmbPattern->addItem(QStringLiteral("*.*"));
  cmbPattern->setCurrentIndex(0);
}

void Form1::txtOrdner_Change() { cmdMakeArchiv->setEnabled(!txtOrdner->text().isEmpty()); }

void Form1::cmdOrdner_Click() {
  if (busy_) return;
  const QString folder = ChooseFolder(QStringLiteral("Wählen Sie das Verzeichnis aus:"));
  if (!folder.isEmpty()) txtOrdner->setText(folder);
}

void Form1::cmdMakeArchiv_Click() {
  if (busy_) return;
  CommonDialog1.CancelError = true;
  CommonDialog1.Filter = QStringLiteral("Archiv (*.dat)|*.dat");
  CommonDialog1.DefaultExt = QStringLiteral(".dat");
  try {
    CommonDialog1.ShowSave();
  } catch (const DialogCancelled&) {
    return;
  }
  const QString sArchiv = CommonDialog1.FileName;
  const auto count = RunArchiveOperation(
      [&] { return SaveFilesToArchiv(txtOrdner->text(), sArchiv, cmbPattern->currentText()); });
  if (!count) return;
  CurrentDialogs().Message(this,
                           QString::number(*count) + QStringLiteral(" Dateien in Archivdatei ") +
                               sArchiv + QStringLiteral(" gepackt!"),
                           MessageIcon::Information);
}

void Form1::cmdExtractArchiv_Click() {
  if (busy_) return;
  CommonDialog1.CancelError = true;
  CommonDialog1.Filter = QStringLiteral("Archiv-Datei (*.dat)|*.dat");
  try {
    CommonDialog1.ShowOpen();
  } catch (const DialogCancelled&) {
    return;
  }
  const QString sArchiv = CommonDialog1.FileName;
  const QString sDestDir = ChooseFolder(QStringLiteral("Bitte Ziel-Verzeichnis auswählen:"));
  if (sDestDir.isEmpty()) return;
  const auto count = RunArchiveOperation([&] { return ExtractFilesFromArchiv(sArchiv, sDestDir); });
  if (!count) return;
  CurrentDialogs().Message(this,
                           QString::number(*count) + QStringLiteral(" Dateien nach ") + sDestDir +
                               QStringLiteral(" extrahiert!"),
                           MessageIcon::Information);
}

template <typename Operation>
std::optional<std::int32_t> Form1::RunArchiveOperation(Operation operation) {
  busy_ = true;
  picProgress->show();
  std::optional<std::int32_t> count;
  std::string failure;
  try {
    count = operation();
  } catch (const CancelledError&) {
    // The window is closing.
  } catch (const std::bad_alloc&) {
    failure = "Für diesen Vorgang reicht der Arbeitsspeicher nicht aus.";
  } catch (const std::exception& e) {
    failure = e.what();
  }
  picProgress->hide();
  busy_ = false;
  if (close_requested_) {
    close();
    return std::nullopt;
  }
  if (!failure.empty()) ShowMessage(failure, MessageIcon::Critical);
  return count;
}

std::int32_t Form1::SaveFilesToArchiv(const QString& sPath, const QString& sArchiv,
                                      const QString& sPattern) {
  return ordnerpack::SaveFilesToArchiv(ToNative(sPath), ToNative(sArchiv), sPattern.toStdString(),
                                       *this);
}

std::int32_t Form1::ExtractFilesFromArchiv(const QString& sArchiv, const QString& sDestDir) {
  return ordnerpack::ExtractFilesFromArchiv(ToNative(sArchiv), ToNative(sDestDir), *this);
}

void Form1::FileDone(std::int32_t done, std::int32_t total) {
  DrawProgress(*picProgress, done, 1, total, true);
}

void Form1::DrawProgress(PictureSurface& picBar, std::int32_t nValue, std::int32_t nMin,
                         std::int32_t nMax, bool bShowPercent) {
  ordnerpack::DrawProgress(picBar, nValue, nMin, nMax, bShowPercent);
}

void Form1::Yield() {
  // The engine offers the event loop a turn after every file. A turn costs
  // more than packing a small file, and the screen cannot show more than a
  // new picture every few milliseconds, so the window takes at most one turn
  // per interval; clicks and a close request wait no longer than that.
  const auto now = std::chrono::steady_clock::now();
  if (now - last_pump_ < kPumpInterval) return;
  last_pump_ = now;
  ordnerpack::PumpEvents();
}

void Form1::ShowMessage(const std::string& text, MessageIcon icon) {
  CurrentDialogs().Message(this, QString::fromStdString(text), icon);
}

void Form1::lblURL_Click() { OpenLink(this, lblURL->text()); }

void Form1::Image3_Click() { lblURL_Click(); }

void Form1::OpenLink(QWidget* hWndOwner, const QString& sURL) {
  ordnerpack::OpenLink(hWndOwner, sURL);
}

void Form1::closeEvent(QCloseEvent* event) {
  if (busy_) {
    // Stop the running operation at its next file; the window closes after it.
    close_requested_ = true;
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace ordnerpack
