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
#include "window/form1_table.h"
#include "window/progress_box.h"
#include "window/status_frame.h"

// The pictures are compiled into this library; registering them here makes
// sure the linker keeps them.
static void RegisterPictures() { Q_INIT_RESOURCE(resources); }

namespace ordnerpack {
namespace {

// The table's twips at 96 dpi, the logical pixels Qt scales for the screen.
constexpr int kLogicalDpi = 96;
int Px(int twips) { return TwipsToPixels(twips, kLogicalDpi); }

QFont WindowFont(const FontSpec& wanted) {
  QFont font;
  // The designed face where the system has it, else the nearest sans of
  // similar width.
  font.setFamilies({QString::fromUtf8(wanted.family), QStringLiteral("Liberation Sans"),
                    QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(wanted.points);
  font.setBold(wanted.bold);
  font.setUnderline(wanted.underline);
  return font;
}

QLabel* MakeLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);  // "&" is shown as itself
  return label;
}

void SetText(QWidget* control, ControlKind kind, const QString& text) {
  switch (kind) {
    case ControlKind::Label:
      static_cast<QLabel*>(control)->setText(text);
      break;
    case ControlKind::CommandButton:
      static_cast<QPushButton*>(control)->setText(text);
      break;
    case ControlKind::Frame:
      static_cast<StatusFrame*>(control)->setTitle(text);
      break;
    default:
      break;  // the others show no text of the table's
  }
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
  const WindowSpec& window = table_.window;
  setWindowTitle(QTr(window.caption));
  setWindowIcon(QIcon(QStringLiteral(":/ordnerpack.png")));
  setFont(WindowFont(window.font));
  move(Px(window.left), Px(window.top));
  resize(Px(window.width), Px(window.height));
  // The controls keep their places; a smaller window would hide some.
  setMinimumSize(Px(window.width), Px(window.height));
}

// The controls with what the table leaves to the toolkit: pictures,
// tooltips, names for screen readers, the start state. Texts, fonts, colours
// and places follow in ApplyTable.
void Form1::CreateControls() {
  for (auto*& label : Label1) label = MakeLabel(this);
  Label2[0] = MakeLabel(this);
  txtOrdner = new QLineEdit(this);
  txtOrdner->setReadOnly(true);
  cmdOrdner = new QPushButton(this);
  cmdOrdner->setIcon(QIcon(QStringLiteral(":/folder.png")));
  cmdOrdner->setIconSize(QSize(16, 16));
  // TRANSLATORS: tooltip and accessible name of the folder button.
  cmdOrdner->setToolTip(QTr("Verzeichnis auswählen"));
  cmdOrdner->setAccessibleName(QTr("Verzeichnis auswählen"));

  Label2[1] = MakeLabel(this);
  cmbPattern = new QComboBox(this);
  cmbPattern->setEditable(true);
  cmbPattern->setInsertPolicy(QComboBox::NoInsert);
  cmdMakeArchiv = new QPushButton(this);
  cmdMakeArchiv->setEnabled(false);
  cmdExtractArchiv = new QPushButton(this);

  Frame1 = new StatusFrame(this);
  picProgress = new ProgressBox(Frame1);
  picProgress->hide();

  Image3 = new ClickableLabel(this);
  Image3->setPixmap(QPixmap(QStringLiteral(":/logo.gif")));
  // Beyond the bare logo: its tooltip shows the web address a click opens,
  // as the link label beside it does in its text.
  Image3->setToolTip(QString::fromUtf8(kWebAddress));
  // TRANSLATORS: the logo's name for screen readers.
  Image3->setAccessibleName(QTr("Logo von Ordnerpack"));
  lblCopyright[0] = MakeLabel(this);
  lblURL = new ClickableLabel(QString::fromUtf8(kWebAddress), this);
  lblURL->setTextFormat(Qt::PlainText);
  lblCopyright[1] = MakeLabel(this);
}

QWidget* Form1::Control(std::string_view name, int index) const {
  struct Named {
    const char* name;
    int index;
    QWidget* control;
  };
  const Named controls[] = {
      {"Label1", 0, Label1[0]},
      {"Label1", 1, Label1[1]},
      {"Label1", 2, Label1[2]},
      {"Label2", 0, Label2[0]},
      {"txtOrdner", -1, txtOrdner},
      {"cmdOrdner", -1, cmdOrdner},
      {"Label2", 1, Label2[1]},
      {"cmbPattern", -1, cmbPattern},
      {"cmdMakeArchiv", -1, cmdMakeArchiv},
      {"cmdExtractArchiv", -1, cmdExtractArchiv},
      {"Frame1", -1, Frame1},
      {"picProgress", -1, picProgress},
      {"Image3", -1, Image3},
      {"lblCopyright", 0, lblCopyright[0]},
      {"lblURL", -1, lblURL},
      {"lblCopyright", 1, lblCopyright[1]},
  };
  for (const auto& named : controls) {
    if (named.name == name && named.index == index) return named.control;
  }
  return nullptr;
}

void Form1::ApplyTable() {
  for (const ControlSpec& wanted : table_.controls) {
    QWidget* control = Control(wanted);
    if (wanted.text != nullptr) SetText(control, wanted.kind, QTr(wanted.text));
    if (wanted.font) control->setFont(WindowFont(*wanted.font));
    if (wanted.text_colour) {
      const Rgb& c = *wanted.text_colour;
      SetTextColor(control, QColor(c.red, c.green, c.blue));
    }
    if (wanted.kind == ControlKind::Label) {
      if (wanted.centred)
        static_cast<QLabel*>(control)->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
      // A label in the keyboard order is reached with Tab, opened with Enter
      // or Space.
      if (wanted.tab_index >= 0) control->setFocusPolicy(Qt::TabFocus);
    }
    if (wanted.hand_cursor) control->setCursor(Qt::PointingHandCursor);
    // picProgress is a child of Frame1, every other control of the window.
    control->setGeometry(Px(wanted.left), Px(wanted.top), Px(wanted.width), Px(wanted.height));
  }
}

}  // namespace ordnerpack
