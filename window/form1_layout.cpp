// SPDX-License-Identifier: GPL-3.0-or-later
// Form1's look: the window itself, its sixteen controls and their places.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

#include "ordnerpack/version.h"
#include "platform/ui/language.h"
#include "window/accessibility.h"
#include "window/clickable_label.h"
#include "window/form1.h"
#include "window/progress_box.h"
#include "window/status_frame.h"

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

}  // namespace

void Form1::SetUpWindow() {
  RegisterPictures();
  InstallAccessibility();
  // The designed light look, whatever the desktop's theme: its colours are
  // chosen for a light face and lose their contrast on a dark one.
  setPalette(LightPalette());
  // TRANSLATORS: the window's caption, repeated as its heading.
  setWindowTitle(QTr("Eigene Datei-Archive erstellen"));
  setWindowIcon(QIcon(QStringLiteral(":/ordnerpack.png")));
  setFont(WindowFont(8.25));
  move(Px(2325), Px(1140));
  resize(Px(6840), Px(5055));
  // The controls keep their places; a smaller window would hide some.
  setMinimumSize(Px(6840), Px(5055));
}

void Form1::CreateControls() {
  Label1[0] = MakeLabel(
      // TRANSLATORS: the heading with the maker's name and tagline.
      this, QTr("Ordnerpack – Packen & Entpacken leicht gemacht"));
  Label1[0]->setFont(WindowFont(11.25, true));
  Label1[1] = MakeLabel(
      // TRANSLATORS: the subtitle under the heading.
      this, QTr("Freie Werkzeuge für eigene Datei-Archive"));
  Label1[1]->setFont(WindowFont(9, true));
  Label1[2] = MakeLabel(this, QTr("Eigene Datei-Archive erstellen"));
  Label1[2]->setFont(WindowFont(9, true, true));
  SetTextColor(Label1[2], QColor(0x00, 0x80, 0x80));
  for (auto* label : Label1) label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  // TRANSLATORS: the label above the folder field.
  Label2[0] = MakeLabel(this, QTr("Wählen Sie hier ein Verzeichnis aus:"));
  txtOrdner = new QLineEdit(this);
  txtOrdner->setReadOnly(true);
  cmdOrdner = new QPushButton(this);
  cmdOrdner->setIcon(QIcon(QStringLiteral(":/folder.png")));
  cmdOrdner->setIconSize(QSize(16, 16));
  // TRANSLATORS: tooltip and accessible name of the folder button.
  cmdOrdner->setToolTip(QTr("Verzeichnis auswählen"));
  cmdOrdner->setAccessibleName(QTr("Verzeichnis auswählen"));

  // TRANSLATORS: the label above the file mask field ("*.*").
  Label2[1] = MakeLabel(this, QTr("Datei-Maske:"));
  cmbPattern = new QComboBox(this);
  cmbPattern->setEditable(true);
  cmbPattern->setInsertPolicy(QComboBox::NoInsert);
  // TRANSLATORS: button that packs the folder into an archive file.
  cmdMakeArchiv = new QPushButton(QTr("Archivdatei erstellen"), this);
  cmdMakeArchiv->setEnabled(false);
  // TRANSLATORS: button that unpacks an archive file.
  cmdExtractArchiv = new QPushButton(QTr("Archiv entpacken"), this);

  // TRANSLATORS: caption of the frame around the progress bar.
  Frame1 = new StatusFrame(QTr("Status"), this);
  picProgress = new ProgressBox(Frame1);
  picProgress->hide();

  Image3 = new ClickableLabel(this);
  Image3->setPixmap(QPixmap(QStringLiteral(":/logo.gif")));
  Image3->setCursor(Qt::PointingHandCursor);
  // Beyond the bare logo: its tooltip shows the web address a click opens,
  // as the link label beside it does in its text.
  Image3->setToolTip(QString::fromUtf8(kWebAddress));
  // TRANSLATORS: the logo's name for screen readers.
  Image3->setAccessibleName(QTr("Logo von Ordnerpack"));
  // TRANSLATORS: the copyright line at the foot of the window.
  lblCopyright[0] = MakeLabel(this, QTr("© 2026 Ordnerpack-Projekt & Mitwirkende"));
  lblURL = new ClickableLabel(QString::fromUtf8(kWebAddress), this);
  lblURL->setTextFormat(Qt::PlainText);
  lblURL->setFont(WindowFont(8.25, true, true));
  SetTextColor(lblURL, QColor(0x00, 0x00, 0x80));
  lblURL->setCursor(Qt::PointingHandCursor);
  lblURL->setFocusPolicy(Qt::TabFocus);  // reached with Tab, opened with Enter or Space
  // TRANSLATORS: the tagline beside the web address.
  lblCopyright[1] = MakeLabel(this, QTr("Freie Software"));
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

}  // namespace ordnerpack
