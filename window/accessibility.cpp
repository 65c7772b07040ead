// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "platform/ui/language.h"
#include "window/clickable_label.h"
#include "window/progress_box.h"
#include "window/web_link.h"

namespace ordnerpack {
namespace {

// Supplies screen reader interfaces for the progress box, the clickable labels and combo boxes
// that are some label's buddy. InstallAccessibility registers WindowControls as a factory; Qt then
// calls it with a class name and an object and gets back an adapter, or nullptr to let other
// factories answer. The adapters keep no copy of a control's state: they read the widget on every
// query. Actions run the other way, from doAction into the widget.
class ProgressBoxAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit ProgressBoxAccessible(ProgressBox* box)
      : QAccessibleWidget(box, QAccessible::ProgressBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The value interface is a second base class, so its address differs from that of the object's
    // first base. The cast must come before the conversion to void*, which would otherwise hand
    // out the wrong pointer.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text t) const override {
    // A name set on the widget itself wins; it is returned by the base class below.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      // TRANSLATORS: the progress bar's name for screen readers.
      return QTr("Fortschritt");
    }
    if (t == QAccessible::Value) return QString::number(Box()->Value());
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return Box()->Value(); }
  void setCurrentValue(const QVariant& /*value*/) override {}  // shown, not set by the user
  QVariant maximumValue() const override { return Box()->Maximum(); }
  QVariant minimumValue() const override { return Box()->Minimum(); }
  QVariant minimumStepSize() const override { return 1; }

 private:
  const ProgressBox* Box() const { return static_cast<const ProgressBox*>(widget()); }
};

class LinkAccessible : public QAccessibleWidget {
 public:
  explicit LinkAccessible(ClickableLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

  QString text(QAccessible::Text t) const override {
    const auto* label = static_cast<const ClickableLabel*>(widget());
    switch (t) {
      case QAccessible::Name:
        return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
      case QAccessible::Value:  // where the link leads
        // The tooltip comes first as the address, so a label without text can still say where it
        // leads.
        return WithHttpScheme(label->toolTip().isEmpty() ? label->text() : label->toolTip());
      default:
        return QAccessibleWidget::text(t);
    }
  }
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      // Press() emits clicked(), so this takes the same path as a mouse click or the Enter key.
      static_cast<ClickableLabel*>(widget())->Press();
      return;
    }
    QAccessibleWidget::doAction(action);
  }
};

// The label whose buddy `widget` is, or nullptr.
const QLabel* BuddyLabel(const QWidget* widget) {
  if (widget->parentWidget() == nullptr) return nullptr;
  // The search is recursive but starts at the direct parent, so a label elsewhere in the window is
  // not found.
  for (const QLabel* label : widget->parentWidget()->findChildren<QLabel*>()) {
    if (label->buddy() == widget) return label;
  }
  return nullptr;
}

// An editable combo box named by its label. Qt's own interface names such a
// box by its text on this platform ("*.*"), which tells a listener nothing;
// this one has the same parts (the list, the text field) and says the label.
class LabelledComboAccessible : public QAccessibleWidget {
 public:
  explicit LabelledComboAccessible(QComboBox* box)
      : QAccessibleWidget(box, QAccessible::ComboBox) {}

  // Index 0 is the list and index 1 the text field, which exists only while the box is editable.
  // child() and indexOfChild() depend on this same numbering.
  int childCount() const override { return Box()->lineEdit() != nullptr ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(Box()->view());
    if (index == 1 && Box()->lineEdit() != nullptr) {
      return QAccessible::queryAccessibleInterface(Box()->lineEdit());
    }
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* part) const override {
    for (int i = 0; i < childCount(); ++i) {
      // Comparing pointers works because Qt caches one interface per object and returns it again.
      if (child(i) == part) return i;
    }
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QLineEdit* field = Box()->lineEdit();
    // x and y are screen coordinates, so they are mapped into the field before the test.
    if (field != nullptr && field->rect().contains(field->mapFromGlobal(QPoint(x, y)))) {
      return child(1);
    }
    return nullptr;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      if (!Box()->accessibleName().isEmpty()) return Box()->accessibleName();
      const QLabel* label = BuddyLabel(Box());
      // Drops the mnemonic marker, so "&Maske" is read as "Maske".
      return label != nullptr ? QString(label->text()).remove(QLatin1Char('&')) : QString();
    }
    if (t == QAccessible::Value) return Box()->currentText();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = Box()->isEditable();
    s.expandable = true;
    s.expanded = Box()->view()->isVisible();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == showMenuAction()) {
      Box()->showPopup();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

// Qt asks with the class name from the meta object, including its namespace, and then with the
// names of its base classes. The strings must therefore match the qualified names exactly, and a
// renamed class would silently lose its adapter.
QAccessibleInterface* WindowControls(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("QComboBox")) {
    auto* box = static_cast<QComboBox*>(object);
    // The buddy must be set before the first query: Qt caches the interface it gets, so a later
    // setBuddy() would not replace it.
    return BuddyLabel(box) != nullptr ? new LabelledComboAccessible(box) : nullptr;
  }
  if (class_name == QLatin1String("ordnerpack::ProgressBox")) {
    return new ProgressBoxAccessible(static_cast<ProgressBox*>(object));
  }
  if (class_name == QLatin1String("ordnerpack::ClickableLabel")) {
    return new LinkAccessible(static_cast<ClickableLabel*>(object));
  }
  return nullptr;
}

}  // namespace

void InstallAccessibility() {
  // The initialiser of a local static runs once, so further calls do not register again.
  static const bool installed = [] {
    QAccessible::installFactory(WindowControls);
    return true;
  }();
  (void)installed;
}

}  // namespace ordnerpack
