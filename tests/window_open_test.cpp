// SPDX-License-Identifier: GPL-3.0-or-later
// Reaching the window from outside: a folder or an archive named on the
// command line, or dropped on the window. Drags go through Qt's own delivery
// from the platform layer, as a desktop's drag would.
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "tests/support/window_fixture.h"
#include "window/form1.h"
#include "window/progress_box.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::FolderNames;
using testing::Q;
using testing::WriteFile;
using Names = std::vector<std::string>;

class OpenTest : public testing::WindowFixture {
 protected:
  // Adds to the common fixture an archive with two small files; the names a.txt and b.txt and the
  // count of 2 in the messages below come from here.
  void SetUp() override {
    WindowFixture::SetUp();
    WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}, {"b.txt", "de"}}));
  }
  // Drags `urls` over the widget `target` and, when `drop` is set, drops
  // them there; returns whether the window accepted the drag.
  bool Drag(const QList<QUrl>& urls, QWidget* target, bool drop) {
    // May live on the stack, since the drag and drop calls below deliver their events before they
    // return.
    QMimeData data;
    data.setUrls(urls);
    data.setText(urls.isEmpty() ? QString() : urls[0].toLocalFile());  // as file managers send
    // Platform events are addressed to the native window, not to a widget. The handle exists
    // because the form has already been shown.
    QWindow* window = form_->windowHandle();
    // The centre of the target in the form's coordinates, so that Qt finds the widget under the
    // pointer by itself.
    const QPoint at = target->mapTo(form_.get(), target->rect().center());
    // Needed before a drop too: Qt hands the drop to the widget that took the preceding drag, and
    // without one the drop would find no target.
    const auto response = QWindowSystemInterface::handleDrag(window, &data, at, Qt::CopyAction,
                                                             Qt::LeftButton, Qt::NoModifier);
    bool accepted = response.isAccepted();
    // With a drop, the answer to the drop replaces the answer to the drag, so callers who want to
    // know both call twice.
    if (drop) {
      accepted = QWindowSystemInterface::handleDrop(window, &data, at, Qt::CopyAction,
                                                    Qt::LeftButton, Qt::NoModifier)
                     .isAccepted();
    } else {
      // Null data tells Qt that the drag has left the window. Without it, the next call would
      // continue this drag instead of entering afresh.
      QWindowSystemInterface::handleDrag(window, nullptr, QPoint(), Qt::IgnoreAction, Qt::NoButton,
                                         Qt::NoModifier);  // the drag leaves
    }
    // Lets work that was posted during the drop run before returning, so that callers can check
    // its results at once.
    QApplication::processEvents();
    return accepted;
  }
};

TEST_F(OpenTest, AFolderArgumentIsTheFolderToPack) {
  form_->OpenArguments({Q(source_)});
  EXPECT_EQ(form_->txtOrdner->text(), Q(source_));
  // The folder alone makes packing possible; neither a message nor a folder prompt is needed on
  // the way.
  EXPECT_TRUE(form_->cmdMakeArchiv->isEnabled());
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(dialogs_.folder_prompts.empty());
}

TEST_F(OpenTest, ARelativeFolderArgumentBecomesAbsolute) {
  // The working directory belongs to the whole process, so it is put back right after the call,
  // before any check.
  const QString before = QDir::currentPath();
  QDir::setCurrent(Q(tmp_.path()));
  form_->OpenArguments({QStringLiteral("./quelle/")});
  QDir::setCurrent(before);
  // "./quelle/" becomes the full path of the source folder, without the leading dot and without
  // the closing slash.
  EXPECT_EQ(form_->txtOrdner->text(), Q(source_));
}

TEST_F(OpenTest, AnArchiveArgumentStartsTheUnpackWithoutTheOpenDialog) {
  // Just the destination is queued. The archive comes from the argument, so the open dialog has
  // nothing to answer.
  dialogs_.folder_answers.push_back(Q(dest_));
  form_->OpenArguments({Q(archive_)});
  EXPECT_TRUE(dialogs_.open_requests.empty());
  EXPECT_EQ(dialogs_.folder_prompts, std::vector<QString>{"Bitte Ziel-Verzeichnis auswählen:"});
  EXPECT_EQ(FolderNames(dest_), (Names{"a.txt", "b.txt"}));
  dialogs_.ExpectOnlyMessage(Q("2 Dateien nach " + dest_ + " extrahiert!"),
                             MessageIcon::Information);
  // The open dialog then starts with that archive.
  dialogs_.open_answers.push_back(std::nullopt);
  // The queued nullopt cancels the open dialog, so this click records which file was offered and
  // unpacks nothing more.
  form_->cmdExtractArchiv->click();
  EXPECT_EQ(dialogs_.open_requests.at(0).initial_file, Q(archive_));
}

TEST_F(OpenTest, AnEmptyArgumentIsIgnored) {
  form_->OpenArguments({QString()});
  EXPECT_EQ(form_->txtOrdner->text(), "");
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_TRUE(dialogs_.folder_prompts.empty());
  // An empty argument is not counted either: together with one folder it acts as that folder
  // alone, not as two paths.
  form_->OpenArguments({QString(), Q(source_)});
  EXPECT_EQ(form_->txtOrdner->text(), Q(source_));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(OpenTest, WrongArgumentsAreAMessageAndThenTheUsualWindow) {
  // In the last case the newline becomes \n, the byte 0x1B becomes the octal \033 and 0x07 becomes
  // \a. The doubled backslashes in the expected text stand for single ones on the screen.
  const struct {
    QStringList paths;
    QString message;
  } cases[] = {
      {{Q(source_), Q(archive_)},
       "Es wurden 2 Ordner oder Dateien angegeben; Ordnerpack öffnet nur einen Ordner oder eine "
       "Archivdatei."},
      {{Q(tmp_ / "fehlt")},
       Q("Der Ordner oder die Datei »" + (tmp_ / "fehlt") + "« existiert nicht.")},
      // Shown the way every message shows a path: controls escaped.
      {{Q(tmp_ / "zeile\nzwei\x1B]0;x\x07")},
       Q("Der Ordner oder die Datei »" + (tmp_ / "zeile\\nzwei\\033]0;x\\a") +
         "« existiert nicht.")},
  };
  // All cases use the same window, so the messages are cleared each time. The folder field must
  // still be empty after every one.
  for (const auto& c : cases) {
    dialogs_.messages.clear();
    form_->OpenArguments(c.paths);
    dialogs_.ExpectOnlyMessage(c.message, MessageIcon::Critical);
    EXPECT_EQ(form_->txtOrdner->text(), "");
    EXPECT_TRUE(dialogs_.folder_prompts.empty());
    EXPECT_TRUE(form_->isVisible());
  }
  // The first case names a real archive next to the folder; nothing of it may have been unpacked.
  EXPECT_EQ(FolderNames(dest_), Names{});
}

TEST_F(OpenTest, AFolderDroppedAnywhereOnTheWindowIsTheFolderToPack) {
  for (QWidget* target :
       std::vector<QWidget*>{form_->txtOrdner, form_->cmbPattern, form_->cmdMakeArchiv,
                             form_->Label1[0], form_.get()}) {
    // Emptied for each target, so that a path left from the previous drop cannot pass for this
    // one.
    form_->txtOrdner->clear();
    EXPECT_TRUE(Drag({QUrl::fromLocalFile(Q(source_))}, target, true))
        << target->metaObject()->className();
    // Text fields accept dropped text by default, and Drag sends the path as text too. The exact
    // comparison shows that the path arrived once, as a folder, and was not inserted as text.
    EXPECT_EQ(form_->txtOrdner->text(), Q(source_)) << target->metaObject()->className();
    EXPECT_EQ(form_->cmbPattern->currentText(), "*.*");  // the mask field took nothing
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(OpenTest, AFileDroppedOnTheWindowIsUnpacked) {
  dialogs_.folder_answers.push_back(Q(dest_));
  // Aimed at a button to show that the file is taken there too. From then on it goes the way of an
  // archive argument: destination prompt, unpack, message.
  EXPECT_TRUE(Drag({QUrl::fromLocalFile(Q(archive_))}, form_->cmdExtractArchiv, true));
  EXPECT_TRUE(dialogs_.open_requests.empty());
  EXPECT_EQ(FolderNames(dest_), (Names{"a.txt", "b.txt"}));
  dialogs_.ExpectOnlyMessage(Q("2 Dateien nach " + dest_ + " extrahiert!"),
                             MessageIcon::Information);
}

TEST_F(OpenTest, DraggingOverTheWindowStartsNothing) {
  // Both kinds are accepted while hovering, yet the destination prompt and the folder field show
  // that nothing happens before the drop.
  EXPECT_TRUE(Drag({QUrl::fromLocalFile(Q(archive_))}, form_.get(), false));
  EXPECT_TRUE(Drag({QUrl::fromLocalFile(Q(source_))}, form_.get(), false));
  EXPECT_TRUE(dialogs_.folder_prompts.empty());
  EXPECT_EQ(form_->txtOrdner->text(), "");
}

TEST_F(OpenTest, OtherDropsAreRefused) {
  const QList<QUrl> cases[] = {
      {QUrl::fromLocalFile(Q(source_)), QUrl::fromLocalFile(Q(archive_))},  // several
      {QUrl::fromLocalFile(Q(tmp_ / "fehlt"))},                             // gone meanwhile
      {QUrl(QStringLiteral("https://ordnerpack.test/archiv.dat"))},         // not a local file
      {},                                                                   // no file at all
  };
  // Each list is tried first as a drag that leaves and then as a drop, since a refusal while
  // hovering does not by itself prove that the drop is refused.
  for (const auto& urls : cases) {
    EXPECT_FALSE(Drag(urls, form_.get(), false)) << urls.size();
    EXPECT_FALSE(Drag(urls, form_.get(), true)) << urls.size();
  }
  EXPECT_EQ(form_->txtOrdner->text(), "");
  EXPECT_TRUE(dialogs_.folder_prompts.empty());
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(OpenTest, DropsWhileARunIsBusyAreRefused) {
  form_->txtOrdner->setText(Q(source_));
  for (int i = 0; i < 5; ++i) WriteFile(source_ + "/f" + std::to_string(i), "x");
  dialogs_.save_answers.push_back(Q(tmp_ / "neu.dat"));
  bool refused = false;
  // Started from inside the save dialog, the timer fires while the run is under way, which is when
  // the window has to refuse.
  dialogs_.on_file_dialog = [&] {
    QTimer::singleShot(0, form_.get(), [&] {
      // A failed ASSERT leaves just this lambda. The flag then stays false, and the check after
      // the click fails as well.
      ASSERT_TRUE(form_->IsBusy());
      // The drop is tried when the hovering drag was refused, and both must be refused for the
      // flag to become true.
      refused = !Drag({QUrl::fromLocalFile(Q(archive_))}, form_.get(), false) &&
                !Drag({QUrl::fromLocalFile(Q(archive_))}, form_.get(), true);
    });
  };
  form_->cmdMakeArchiv->click();
  EXPECT_TRUE(refused);
  EXPECT_TRUE(dialogs_.folder_prompts.empty());
  // The refused drops leave the run undisturbed: all five files are packed, and its message is the
  // only one.
  dialogs_.ExpectOnlyMessage(Q("5 Dateien in Archivdatei " + (tmp_ / "neu.dat") + " gepackt!"),
                             MessageIcon::Information);
}

}  // namespace
}  // namespace ordnerpack
