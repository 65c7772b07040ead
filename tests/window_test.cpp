// SPDX-License-Identifier: GPL-3.0-or-later
// The real Form1 with the real engine and real files; only the choices a
// person makes in dialogs are scripted.
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdlib>

#include "platform/process/stop_signals.h"
#include "tests/support/window_fixture.h"
#include "window/clickable_label.h"
#include "window/form1.h"
#include "window/progress_box.h"
#include "window/status_frame.h"
#include "window/window_progress.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::Exists;
using testing::FolderNames;
using testing::Q;
using testing::ReadFile;
using testing::WriteFile;
using Names = std::vector<std::string>;

using WindowTest = testing::WindowFixture;

// Checks the window as the fixture hands it over against literal values rather than the table, so
// an unwanted change to the table's size or texts shows here. No folder has been chosen yet, which
// is why packing is disabled while unpacking is not.
TEST_F(WindowTest, StartsWithItsControlsPicturesAndTexts) {
  EXPECT_EQ(form_->windowTitle(), "Eigene Datei-Archive erstellen");
  EXPECT_EQ(form_->size(), QSize(456, 337));
  EXPECT_FALSE(form_->cmdMakeArchiv->isEnabled());
  EXPECT_TRUE(form_->cmdExtractArchiv->isEnabled());
  EXPECT_EQ(form_->cmbPattern->currentText(), "*.*");
  EXPECT_EQ(form_->cmbPattern->count(), 1);
  EXPECT_TRUE(form_->cmbPattern->isEditable());
  EXPECT_TRUE(form_->txtOrdner->isReadOnly());
  EXPECT_EQ(form_->txtOrdner->text(), "");
  EXPECT_FALSE(form_->picProgress->isVisible());
  EXPECT_EQ(form_->Frame1->title(), "Status");
  EXPECT_EQ(form_->cmdOrdner->text(), "");
  EXPECT_EQ(form_->cmdOrdner->accessibleName(), "Verzeichnis auswählen");
  EXPECT_FALSE(form_->cmdOrdner->icon().isNull());
  EXPECT_FALSE(form_->Image3->pixmap().isNull());
  EXPECT_EQ(form_->Image3->pixmap().size(), QSize(88, 31));
  QImageReader logo(QStringLiteral(":/logo.gif"));
  EXPECT_EQ(logo.imageCount(), 3);  // of which only the first is shown
  const QImage icon(QStringLiteral(":/ordnerpack.png"));
  EXPECT_EQ(icon.size(), QSize(32, 32));
  EXPECT_LE(icon.colorCount(), 16);
  EXPECT_EQ(QImage(QStringLiteral(":/folder.png")).size(), QSize(16, 16));
  EXPECT_EQ(form_->Label1[2]->text(), "Eigene Datei-Archive erstellen");
  EXPECT_EQ(form_->Label2[0]->text(), "Wählen Sie hier ein Verzeichnis aus:");
  EXPECT_EQ(form_->Label2[1]->text(), "Datei-Maske:");
  EXPECT_EQ(form_->cmdMakeArchiv->text(), "Archivdatei erstellen");
  EXPECT_EQ(form_->cmdExtractArchiv->text(), "Archiv entpacken");
  EXPECT_EQ(form_->lblURL->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(form_->Image3->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(WindowTest, NoTextIsClipped) {
  for (QLabel* label :
       {form_->Label1[0], form_->Label1[1], form_->Label1[2], form_->Label2[0], form_->Label2[1],
        form_->lblCopyright[0], form_->lblCopyright[1], static_cast<QLabel*>(form_->lblURL)}) {
    const QSize needed = QFontMetrics(label->font()).size(Qt::TextSingleLine, label->text());
    EXPECT_LE(needed.width(), label->width()) << label->text().toStdString();
    // The metrics give the height of the whole line, not of the letters in it, so a text up to 2
    // pixels taller than its label still passes.
    EXPECT_LE(needed.height(), label->height() + 2) << label->text().toStdString();
  }
  for (QPushButton* button : {form_->cmdMakeArchiv, form_->cmdExtractArchiv}) {
    // The text must leave 8 pixels of the button's width free, since the border takes up part of
    // it.
    EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 8, button->width());
  }
}

TEST_F(WindowTest, FocusStartsInTheFolderFieldAndTabFollowsTheOrder) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
  EXPECT_EQ(QApplication::focusWidget(), form_->txtOrdner);
  form_->cmdMakeArchiv->setEnabled(true);  // a disabled button takes no focus
  const std::vector<QWidget*> order = {form_->cmdOrdner,
                                       form_->cmbPattern,
                                       form_->cmdMakeArchiv,
                                       form_->cmdExtractArchiv,
                                       static_cast<QWidget*>(form_->lblURL),
                                       form_->txtOrdner};
  for (QWidget* expected : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->parentWidget() == form_->cmbPattern) focused = form_->cmbPattern;
    EXPECT_EQ(focused, expected) << (focused ? focused->metaObject()->className() : "none");
  }
}

TEST_F(WindowTest, EnterAndSpacePressTheFocusedButton) {
  const std::pair<Qt::Key, QPushButton*> cases[] = {{Qt::Key_Return, form_->cmdOrdner},
                                                    {Qt::Key_Enter, form_->cmdOrdner},
                                                    {Qt::Key_Space, form_->cmdOrdner},
                                                    {Qt::Key_Return, form_->cmdExtractArchiv}};
  for (const auto& [key, button] : cases) {
    // Both queues get a cancel in each pass, though a button takes from just one of them, so
    // either button finds an answer and no run starts.
    dialogs_.folder_answers.push_back(QString());
    dialogs_.open_answers.push_back(std::nullopt);
    button->setFocus();
    // The Enter key of the number pad comes with KeypadModifier, so that modifier has to be let
    // through, while Ctrl at the end of the test is not.
    QTest::keyClick(button, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
  }
  EXPECT_EQ(dialogs_.folder_prompts.size(), 3u);
  EXPECT_EQ(dialogs_.open_requests.size(), 1u);
  // Four answers went into each queue, but there were three folder prompts and one open request,
  // so the rest is dropped before the last key.
  dialogs_.folder_answers.clear();
  dialogs_.open_answers.clear();
  // Enter with a modifier is not a press.
  QTest::keyClick(form_->cmdOrdner, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(dialogs_.folder_prompts.size(), 3u);
}

TEST_F(WindowTest, EveryDialogIsOwnedByTheWindow) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}}));
  ChooseSource(source_);
  dialogs_.open_answers.push_back(Q(archive_));
  dialogs_.folder_answers.push_back(Q(dest_));
  // When the open dialog has closed, no window may be active yet.
  dialogs_.on_file_dialog = [] { QApplication::setActiveWindow(nullptr); };
  // An owner looked up through the active window would be null in this state; the recorded owners
  // must still be the form.
  form_->cmdExtractArchiv->click();
  EXPECT_EQ(dialogs_.owners,
            (std::vector<QWidget*>(4, form_.get())));  // folder, open, folder, message
}

TEST_F(WindowTest, ChoosingAFolderEnablesPackingAndCancelKeepsTheField) {
  ChooseSource(source_);
  EXPECT_EQ(dialogs_.folder_prompts, std::vector<QString>{"Wählen Sie das Verzeichnis aus:"});
  EXPECT_EQ(form_->txtOrdner->text(), Q(source_));
  EXPECT_TRUE(form_->cmdMakeArchiv->isEnabled());
  dialogs_.folder_answers.push_back(QString());  // Cancel
  // The empty answer of a cancelled dialog must not overwrite the field, or the folder chosen
  // before would be lost.
  form_->cmdOrdner->click();
  EXPECT_EQ(form_->txtOrdner->text(), Q(source_));
  ChooseSource(dest_);
  EXPECT_EQ(form_->txtOrdner->text(), Q(dest_));
  EXPECT_TRUE(form_->cmdMakeArchiv->isEnabled());
  EXPECT_TRUE(dialogs_.messages.empty());
}

// Packs one file through the buttons, then unpacks the result into another folder, so the unpack
// reads what the window itself wrote. click() returns after the run has ended and its message was
// shown, which is why the checks can follow directly.
TEST_F(WindowTest, PacksAndUnpacksEndToEnd) {
  WriteFile(source_ + "/a.txt", "abc");
  ChooseSource(source_);
  dialogs_.save_answers.push_back(Q(archive_));
  form_->cmdMakeArchiv->click();
  ASSERT_EQ(dialogs_.save_requests.size(), 1u);
  EXPECT_EQ(dialogs_.save_requests[0].name_filter, "Archiv (*.dat)");
  EXPECT_EQ(dialogs_.save_requests[0].default_suffix, "dat");
  EXPECT_EQ(ReadFile(archive_), ArchiveBytes({{"a.txt", "abc"}}));
  dialogs_.ExpectOnlyMessage(Q("1 Dateien in Archivdatei " + archive_ + " gepackt!"),
                             MessageIcon::Information);
  // Hiding the box does not clear its picture, so the bar can still be read after the run.
  EXPECT_FALSE(form_->picProgress->isVisible());
  // The bar was painted: 1 of 1 is a full bar.
  EXPECT_EQ(form_->picProgress->Image().pixelColor(3, 3), QColor(0, 0, 0xC0));

  dialogs_.messages.clear();
  dialogs_.open_answers.push_back(Q(archive_));
  dialogs_.folder_answers.push_back(Q(dest_));
  form_->cmdExtractArchiv->click();
  ASSERT_EQ(dialogs_.open_requests.size(), 1u);
  EXPECT_EQ(dialogs_.open_requests[0].name_filter, "Archiv-Datei (*.dat)");
  // The component keeps the last file name and the default extension.
  EXPECT_EQ(dialogs_.open_requests[0].initial_file, Q(archive_));
  EXPECT_EQ(dialogs_.open_requests[0].default_suffix, "dat");
  EXPECT_EQ(dialogs_.folder_prompts.back(), "Bitte Ziel-Verzeichnis auswählen:");
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "abc");
  dialogs_.ExpectOnlyMessage(Q("1 Dateien nach " + dest_ + " extrahiert!"),
                             MessageIcon::Information);

  // And a pack after the unpack starts with the unpacked archive's name.
  dialogs_.save_answers.push_back(std::nullopt);
  form_->cmdMakeArchiv->click();
  EXPECT_EQ(dialogs_.save_requests.back().initial_file, Q(archive_));
}

TEST_F(WindowTest, PackingANonMatchingMaskReportsZeroFiles) {
  WriteFile(source_ + "/a.txt", "abc");
  ChooseSource(source_);
  form_->cmbPattern->setEditText("*.doc");
  dialogs_.save_answers.push_back(Q(archive_));
  form_->cmdMakeArchiv->click();
  // No match is not an error: an archive without entries is written, four zero bytes long, and its
  // completion is reported with a count of 0.
  EXPECT_EQ(ReadFile(archive_), std::string(4, '\0'));
  dialogs_.ExpectOnlyMessage(Q("0 Dateien in Archivdatei " + archive_ + " gepackt!"),
                             MessageIcon::Information);
}

TEST_F(WindowTest, CancelInAnyDialogEndsSilently) {
  ChooseSource(source_);
  dialogs_.save_answers.push_back(std::nullopt);
  form_->cmdMakeArchiv->click();
  dialogs_.open_answers.push_back(std::nullopt);
  form_->cmdExtractArchiv->click();
  // There are three cancels here: at the save dialog, at the open dialog and at the destination
  // folder. The archive is written just before the third, which accounts for archiv.dat in the
  // listing below.
  WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}}));
  dialogs_.open_answers.push_back(Q(archive_));
  dialogs_.folder_answers.push_back(QString());
  form_->cmdExtractArchiv->click();
  EXPECT_TRUE(dialogs_.messages.empty());
  EXPECT_EQ(dialogs_.folder_prompts.size(), 2u);  // the source, then the cancelled destination
  EXPECT_FALSE(form_->picProgress->isVisible());
  EXPECT_TRUE(FolderNames(dest_).empty());
  EXPECT_EQ(FolderNames(tmp_.path()), (Names{"archiv.dat", "quelle", "ziel"}));
}

// Two runs that must fail: a pack over a write-protected archive and an unpack of a damaged one.
// For each, the one message has to be the error, with no success report beside it.
TEST_F(WindowTest, AFailureIsReportedAndNotDressedAsSuccess) {
  WriteFile(source_ + "/a.txt", "abc");
  WriteFile(archive_, "alt");
  ::chmod(archive_.c_str(), 0444);
  ChooseSource(source_);
  dialogs_.save_answers.push_back(Q(archive_));
  form_->cmdMakeArchiv->click();
  dialogs_.ExpectOnlyMessage(
      Q("Die Archivdatei »" + archive_ + "« ist schreibgeschützt und kann nicht ersetzt werden."),
      MessageIcon::Critical);
  EXPECT_EQ(ReadFile(archive_), "alt");
  EXPECT_FALSE(form_->picProgress->isVisible());

  dialogs_.messages.clear();
  // Cut after 10 bytes, the archive ends inside the name: 6 bytes come before "a.txt", so 4 of its
  // 5 bytes remain, which are the numbers in the message.
  WriteFile(tmp_ / "kaputt.dat", ArchiveBytes({{"a.txt", "abc"}}).substr(0, 10));
  dialogs_.open_answers.push_back(Q(tmp_ / "kaputt.dat"));
  dialogs_.folder_answers.push_back(Q(dest_));
  form_->cmdExtractArchiv->click();
  dialogs_.ExpectOnlyMessage(
      Q("Das Archiv »" + (tmp_ / "kaputt.dat") +
        "« ist beschädigt: Der Name von Eintrag 1 von 1 ist unvollständig (5 Bytes "
        "angegeben, 4 vorhanden)."),
      MessageIcon::Critical);
}

TEST_F(WindowTest, EveryFailureIsShownAsASentence) {
  // A failure with the system's reason ends with a full stop like every other.
  dialogs_.folder_answers.push_back(Q(tmp_ / "fehlt"));
  // A folder that does not exist is taken into the field without a message; the failure shows when
  // the pack tries to read it.
  form_->cmdOrdner->click();
  dialogs_.save_answers.push_back(Q(archive_));
  form_->cmdMakeArchiv->click();
  dialogs_.ExpectOnlyMessage(
      Q("Der Ordner »" + (tmp_ / "fehlt") +
        "/« kann nicht gelesen werden: Datei oder Verzeichnis nicht gefunden."),
      MessageIcon::Critical);
  EXPECT_FALSE(Exists(archive_));
}

TEST_F(WindowTest, AMissingArchiveGetsItsMessageAndNoCompletion) {
  dialogs_.open_answers.push_back(Q(tmp_ / "fehlt.dat"));
  dialogs_.folder_answers.push_back(Q(dest_));
  form_->cmdExtractArchiv->click();
  dialogs_.ExpectOnlyMessage("Das Archiv existiert nicht!", MessageIcon::Critical);
  EXPECT_TRUE(FolderNames(dest_).empty());
}

// The pack runs inside click() and lets events through on the way, so a user can click again in
// the middle of it. Those clicks must neither start a second run nor open a dialog.
TEST_F(WindowTest, ClicksDuringARunDoNothing) {
  WriteTwentyFiles();
  ChooseSource(source_);
  dialogs_.save_answers.push_back(Q(archive_));
  // Once the save dialog is answered, the run starts and the clicks arrive during it.
  dialogs_.on_file_dialog = [this] {
    dialogs_.on_file_dialog = nullptr;
    // A zero timer fires the next time events are processed, which is inside the run, as click()
    // has not returned yet.
    QTimer::singleShot(0, form_.get(), [this] {
      EXPECT_TRUE(form_->IsBusy());
      EXPECT_TRUE(form_->picProgress->isVisible());
      form_->cmdMakeArchiv->click();
      form_->cmdExtractArchiv->click();
      form_->cmdOrdner->click();
      // The buttons stay enabled during a run, so the clicks do arrive and have to be turned away
      // by the window itself, not by Qt.
      EXPECT_TRUE(form_->cmdMakeArchiv->isEnabled());
    });
  };
  form_->cmdMakeArchiv->click();
  EXPECT_EQ(dialogs_.save_requests.size(), 1u);
  EXPECT_TRUE(dialogs_.open_requests.empty());
  EXPECT_EQ(dialogs_.folder_prompts.size(), 1u);
  dialogs_.ExpectOnlyMessage(Q("20 Dateien in Archivdatei " + archive_ + " gepackt!"),
                             MessageIcon::Information);
}

// How a user asks a running operation to stop, and what happens then.
enum class Command { kPack, kUnpack };
enum class Request { kClose, kEscape };

struct StopCase {
  // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores, and
  // must be unique in the list.
  const char* title;
  Command command;
  Request request;
  bool answer;  // to "Der Vorgang läuft noch. Abbrechen?"
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StopCase; without it a failure would print the struct as raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.title; }

class StopDuringARunTest : public WindowTest, public ::testing::WithParamInterface<StopCase> {
 protected:
  // Sends the request once the run is under way, after its first file.
  void RequestDuringTheRun(Request request) {
    // Has to be installed before the command is clicked: the hook runs at the file dialog and
    // posts the request, which then arrives while the run processes events.
    dialogs_.on_file_dialog = [this, request] {
      dialogs_.on_file_dialog = nullptr;
      QTimer::singleShot(0, form_.get(), [this, request] {
        ASSERT_TRUE(form_->IsBusy());
        if (request == Request::kClose) {
          form_->close();
        } else {
          // Escape goes to the focused widget, as from a keyboard, so the window must react to it
          // wherever the focus is; the window itself is the fallback.
          QWidget* focused = QApplication::focusWidget();
          QTest::keyClick(focused != nullptr ? focused : form_.get(), Qt::Key_Escape);
        }
        // Accepted at once: the run is told to stop now, and the window
        // stays until the run has ended.
        EXPECT_EQ(form_->CurrentRun()->StopRequested(), GetParam().answer);
        // A confirmed close does not take effect yet either; the window goes once the run has
        // ended, which the test checks after click() has returned.
        EXPECT_TRUE(form_->isVisible());
      });
    };
  }
};

// The steps are the same for both commands: queue the answer, arm the request, prepare the files
// and the dialogs, click. click() returns after the run, so the checks below it see the finished
// state. What they expect depends first on the answer, then on the command and the request.
TEST_P(StopDuringARunTest, AsksAndStopsOnlyOnJa) {
  const StopCase& c = GetParam();
  const Entries entries = WriteTwentyFiles();
  dialogs_.question_answers.push_back(c.answer);
  RequestDuringTheRun(c.request);
  if (c.command == Command::kPack) {
    // An older archive with known content, to show below that a stopped pack leaves it alone.
    WriteFile(archive_, "altes Archiv");
    ChooseSource(source_);
    dialogs_.save_answers.push_back(Q(archive_));
    form_->cmdMakeArchiv->click();
  } else {
    WriteFile(archive_, ArchiveBytes(entries));
    dialogs_.open_answers.push_back(Q(archive_));
    dialogs_.folder_answers.push_back(Q(dest_));
    form_->cmdExtractArchiv->click();
  }
  EXPECT_EQ(dialogs_.questions, std::vector<QString>{"Der Vorgang läuft noch. Abbrechen?"});
  EXPECT_FALSE(form_->IsBusy());
  EXPECT_FALSE(form_->picProgress->isVisible());

  if (!c.answer) {  // Nein: the run goes on to its end
    EXPECT_TRUE(form_->isVisible());
    dialogs_.ExpectOnlyMessage(c.command == Command::kPack
                                   ? Q("20 Dateien in Archivdatei " + archive_ + " gepackt!")
                                   : Q("20 Dateien nach " + dest_ + " extrahiert!"),
                               MessageIcon::Information);
    if (c.command == Command::kPack) {
      // Compares the length, not the bytes; PacksAndUnpacksEndToEnd compares the bytes for a
      // single file.
      EXPECT_EQ(ReadFile(archive_).size(), ArchiveBytes(entries).size());
    } else {
      EXPECT_EQ(FolderNames(dest_).size(), 20u);
    }
    return;
  }
  // Ja: the run stopped after its first file, the way a cancel does.
  if (c.command == Command::kPack) {
    EXPECT_EQ(ReadFile(archive_), "altes Archiv");
    // Three names and no fourth: a stopped pack leaves no half-written file beside the old
    // archive.
    EXPECT_EQ(FolderNames(tmp_.path()), (Names{"archiv.dat", "quelle", "ziel"}));
  } else {
    // The file finished before the stop is kept; it is the 1 in "1 von 20" below.
    EXPECT_EQ(FolderNames(dest_), (Names{"f100"}));
  }
  if (c.request == Request::kClose) {
    EXPECT_FALSE(form_->isVisible());
    EXPECT_TRUE(dialogs_.messages.empty());
    return;
  }
  // Escape keeps the window and says what was done.
  EXPECT_TRUE(form_->isVisible());
  dialogs_.ExpectOnlyMessage(
      c.command == Command::kPack
          ? Q("Das Packen wurde abgebrochen. Es wurde kein neues Archiv geschrieben; die "
              "Archivdatei " +
              archive_ + " ist unverändert.")
          : Q("Das Entpacken wurde abgebrochen. 1 von 20 Dateien wurden nach " + dest_ +
              " geschrieben."),
      MessageIcon::Information);
}

// Six of the eight combinations: Ja with both commands and both requests, and Nein once for each
// command and once for each request. The lambda turns the title into the last part of the test's
// name.
INSTANTIATE_TEST_SUITE_P(
    Requests, StopDuringARunTest,
    ::testing::Values(StopCase{"ClosePackJa", Command::kPack, Request::kClose, true},
                      StopCase{"CloseUnpackJa", Command::kUnpack, Request::kClose, true},
                      StopCase{"ClosePackNein", Command::kPack, Request::kClose, false},
                      StopCase{"EscapePackJa", Command::kPack, Request::kEscape, true},
                      StopCase{"EscapeUnpackJa", Command::kUnpack, Request::kEscape, true},
                      StopCase{"EscapeUnpackNein", Command::kUnpack, Request::kEscape, false}),
    [](const ::testing::TestParamInfo<StopCase>& param) { return param.param.title; });

TEST_F(WindowTest, ATerminationSignalDuringARunStopsItWithoutAskingAndClosesTheWindow) {
  // The child process installs the handlers and raises SIGTERM during the
  // run; it must end by that signal, after the window closed, with nothing
  // asked and nothing shown (else it exits with 3).
  GTEST_FLAG_SET(death_test_style, "fast");
  const Entries entries = WriteTwentyFiles();
  struct SignalCase {
    const char* title;
    std::function<void()> prepare;  // the files and the dialogs' answers
    QPushButton* Form1::*command;
    std::function<void()> check;  // what the stopped run left
  };
  const SignalCase cases[] = {
      {"pack",
       [&] {
         WriteFile(archive_, "altes Archiv");
         ChooseSource(source_);
         dialogs_.save_answers.push_back(Q(archive_));
       },
       &Form1::cmdMakeArchiv,
       [&] {
         EXPECT_EQ(ReadFile(archive_), "altes Archiv");
         EXPECT_EQ(FolderNames(tmp_.path()), (Names{"archiv.dat", "quelle", "ziel"}));
       }},
      {"unpack",
       [&] {
         WriteFile(archive_, ArchiveBytes(entries));
         dialogs_.open_answers.push_back(Q(archive_));
         dialogs_.folder_answers.push_back(Q(dest_));
       },
       &Form1::cmdExtractArchiv, [&] { EXPECT_EQ(FolderNames(dest_), (Names{"f100"})); }},
  };
  // Runs in the child after the click. An exit code of 3 or 4 fails KilledBySignal: 3 if the
  // window is still open or something was asked or shown, 4 if raising the signal again did not
  // end the process. _Exit skips destructors and exit handlers, which belong to the parent's run
  // of the tests.
  const auto end_as_main_does = [this] {
    if (form_->isVisible() || !dialogs_.questions.empty() || !dialogs_.messages.empty()) {
      std::_Exit(3);
    }
    RaiseStopSignalAgain();
    std::_Exit(4);
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.title);
    // Runs in the parent before the fork. The fast style forks without starting the program anew,
    // so the child begins with these files, these answers and the window already built.
    c.prepare();
    // The signal is raised from a timer, so it lands inside the run, after the handlers were
    // installed at the start of the child's block.
    dialogs_.on_file_dialog = [] { QTimer::singleShot(0, [] { std::raise(SIGTERM); }); };
    EXPECT_EXIT(
        {
          InstallStopSignals();
          (form_.get()->*c.command)->click();
          end_as_main_does();
        },
        ::testing::KilledBySignal(SIGTERM), "");
    // What the child changed in memory is gone with it, so the parent can check just the files it
    // left on disk.
    c.check();
  }
}

TEST_F(WindowTest, EscapeOutsideARunAsksNothing) {
  QTest::keyClick(form_.get(), Qt::Key_Escape);
  EXPECT_TRUE(form_->isVisible());
  EXPECT_TRUE(dialogs_.questions.empty());
}

TEST_F(WindowTest, StoppingAPackWithoutAnOlderArchiveSaysNoneWasWritten) {
  for (int i = 0; i < 5; ++i) WriteFile(source_ + "/f" + std::to_string(i), "x");
  ChooseSource(source_);
  dialogs_.save_answers.push_back(Q(archive_));
  dialogs_.question_answers.push_back(true);
  dialogs_.on_file_dialog = [this] {
    QTimer::singleShot(0, form_.get(), [this] { QTest::keyClick(form_.get(), Qt::Key_Escape); });
  };
  form_->cmdMakeArchiv->click();
  dialogs_.ExpectOnlyMessage(
      Q("Das Packen wurde abgebrochen. Die Archivdatei " + archive_ + " wurde nicht geschrieben."),
      MessageIcon::Information);
  // Neither an archive nor a partial file is left.
  EXPECT_EQ(FolderNames(tmp_.path()), (Names{"quelle", "ziel"}));
}

TEST_F(WindowTest, TheLinkAndTheLogoOpenTheAddress) {
  QTest::mouseClick(form_->lblURL, Qt::LeftButton);
  QTest::mouseClick(form_->Image3, Qt::LeftButton);
  // The label shows the address without its scheme; both clicks must open the same full one.
  const QUrl expected(QStringLiteral("http://") + form_->lblURL->text());
  EXPECT_EQ(dialogs_.opened, (std::vector<QUrl>{expected, expected}));
  // The wait pointer has to be up while each address is opened. The next line checks that it was
  // taken back, as an override cursor would otherwise stay on the whole application.
  EXPECT_EQ(dialogs_.pointer_was_wait, (std::vector<bool>{true, true}));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace ordnerpack
