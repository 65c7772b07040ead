// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows Form1's commands with the real engine and real files: the
// dialogs' settings, the runs, the progress box, the messages, Cancel, a
// failed run, the missing archive, and a run stopped by Esc or by closing
// the window; only a person's choices in the dialogs are scripted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win32/support/form1_fixture.h"
#include "window/win32/window_progress.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::Exists;
using testing::FolderNames;
using testing::ReadFile;
using testing::Utf8;
using testing::Wide;
using testing::WriteFile;
using win32::TextOf;
using Names = std::vector<std::string>;
using Entries = std::vector<std::pair<std::string, std::string>>;

using Form1CommandsTest = testing::Form1Fixture;

// Clicks the form's real buttons and lets the engine work on real files, while dialogs_ plays the
// person. Answers are queued before the click and used up as the dialogs open; the prompts,
// requests, owners and messages recorded there are checked once Click has returned, when the run
// is over. To act during a run, a test posts a window message from on_file_dialog, and it waits in
// the queue until the run handles messages.
TEST_F(Form1CommandsTest, ChoosingAFolderEnablesPackingAndCancelKeepsTheField) {
  // An empty string stands for Cancel in the folder browser; the file dialogs use std::nullopt for
  // it.
  dialogs_.folder_answers.push_back(std::wstring());
  Click(form_->cmdOrdner);
  EXPECT_EQ(Utf8(TextOf(form_->txtOrdner)), "");
  EXPECT_FALSE(::IsWindowEnabled(form_->cmdMakeArchiv));
  dialogs_.folder_answers.push_back(Wide(source_));
  Click(form_->cmdOrdner);
  EXPECT_EQ(Utf8(TextOf(form_->txtOrdner)), source_);
  EXPECT_TRUE(::IsWindowEnabled(form_->cmdMakeArchiv));
  dialogs_.folder_answers.push_back(Wide(dest_));
  Click(form_->cmdOrdner);
  EXPECT_EQ(Utf8(TextOf(form_->txtOrdner)), dest_);
  EXPECT_TRUE(::IsWindowEnabled(form_->cmdMakeArchiv));
  EXPECT_EQ(Utf8(dialogs_.folder_prompts.at(0)), "Wählen Sie das Verzeichnis aus:");
  EXPECT_EQ(dialogs_.owners, (std::vector<HWND>(3, form_->Handle())));
}

TEST_F(Form1CommandsTest, PacksAndUnpacksEndToEnd) {
  WriteFile(source_ + "\\a.txt", "abc");
  WriteFile(source_ + "\\Größe €.txt", "de");
  ChooseSource(source_);
  dialogs_.save_answers.push_back(Wide(archive_));
  Click(form_->cmdMakeArchiv);
  // Guards the index below: a missing request ends the test instead of reading past the vector.
  ASSERT_EQ(dialogs_.save_requests.size(), 1u);
  EXPECT_EQ(Utf8(dialogs_.save_requests[0].filter), "Archiv (*.dat)|*.dat");
  EXPECT_EQ(Utf8(dialogs_.save_requests[0].default_extension), "dat");
  // In the file system's order, the name in the archive's code page.
  EXPECT_EQ(ReadFile(archive_), ArchiveBytes({{"a.txt", "abc"},
                                              {"Gr\xF6\xDF"
                                               "e \x80.txt",
                                               "de"}}));
  dialogs_.ExpectOnlyMessage(Wide("2 Dateien in Archivdatei " + archive_ + " gepackt!"),
                             MessageIcon::Information);
  EXPECT_FALSE(::IsWindowVisible(form_->picProgress.Handle()));
  // The bar was painted once per file: 2 of 2 is a full bar in its blue.
  EXPECT_EQ(form_->picProgress.Value(), 2);
  // This pixel lies near the bar's start, so it proves the colour; how far the bar got is shown by
  // Value() above.
  EXPECT_EQ(form_->picProgress.PixelAt(3, 3), RGB(0, 0, 0xC0));

  // ExpectOnlyMessage accepts a single message, so the one from packing has to go before unpacking
  // adds its own.
  dialogs_.messages.clear();
  // Unpacking opens two dialogs, first the archive and then the destination folder, so both
  // answers must be waiting before the click.
  dialogs_.open_answers.push_back(Wide(archive_));
  dialogs_.folder_answers.push_back(Wide(dest_));
  Click(form_->cmdExtractArchiv);
  ASSERT_EQ(dialogs_.open_requests.size(), 1u);
  EXPECT_EQ(Utf8(dialogs_.open_requests[0].filter), "Archiv-Datei (*.dat)|*.dat");
  // The component keeps the last file name and the default extension.
  EXPECT_EQ(Utf8(dialogs_.open_requests[0].initial_file), archive_);
  EXPECT_EQ(Utf8(dialogs_.open_requests[0].default_extension), "dat");
  EXPECT_EQ(Utf8(dialogs_.folder_prompts.back()), "Bitte Ziel-Verzeichnis auswählen:");
  EXPECT_EQ(ReadFile(dest_ + "\\a.txt"), "abc");
  EXPECT_EQ(ReadFile(dest_ + "\\Größe €.txt"), "de");
  dialogs_.ExpectOnlyMessage(Wide("2 Dateien nach " + dest_ + " extrahiert!"),
                             MessageIcon::Information);
  EXPECT_FALSE(::IsWindowVisible(form_->picProgress.Handle()));

  // A pack after the unpack starts with the unpacked archive's name.
  dialogs_.save_answers.push_back(std::nullopt);
  // The save dialog is cancelled, so nothing is packed; the click serves to record which file name
  // the dialog was offered.
  Click(form_->cmdMakeArchiv);
  EXPECT_EQ(Utf8(dialogs_.save_requests.back().initial_file), archive_);
  for (HWND owner : dialogs_.owners) EXPECT_EQ(owner, form_->Handle());
}

// A mask that matches nothing is not an error: the archive is still written, as a bare entry count
// of 0, and the usual completion message reports 0 files.
TEST_F(Form1CommandsTest, PackingANonMatchingMaskReportsZeroFiles) {
  WriteFile(source_ + "\\a.txt", "abc");
  ChooseSource(source_);
  ::SetWindowTextW(form_->cmbPattern, L"*.doc");
  dialogs_.save_answers.push_back(Wide(archive_));
  Click(form_->cmdMakeArchiv);
  EXPECT_EQ(ReadFile(archive_), std::string(4, '\0'));
  dialogs_.ExpectOnlyMessage(Wide("0 Dateien in Archivdatei " + archive_ + " gepackt!"),
                             MessageIcon::Information);
}

TEST_F(Form1CommandsTest, CancelInAnyDialogEndsSilently) {
  ChooseSource(source_);
  dialogs_.save_answers.push_back(std::nullopt);
  Click(form_->cmdMakeArchiv);
  dialogs_.open_answers.push_back(std::nullopt);
  Click(form_->cmdExtractArchiv);
  // The archive must exist from here on, so that the third cancel happens in the folder browser,
  // after a file was chosen.
  WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}}));
  dialogs_.open_answers.push_back(Wide(archive_));
  dialogs_.folder_answers.push_back(std::wstring());
  Click(form_->cmdExtractArchiv);
  // Covers all three cancels at once, as no message was cleared in between.
  EXPECT_TRUE(dialogs_.messages.empty());
  // The destination's browser was asked, and started beside the archive.
  ASSERT_EQ(dialogs_.folder_starts.size(), 1u);
  EXPECT_EQ(Utf8(dialogs_.folder_starts[0]), tmp_.path());
  EXPECT_FALSE(::IsWindowVisible(form_->picProgress.Handle()));
  EXPECT_TRUE(FolderNames(dest_).empty());
  // archiv.dat is the file this test wrote itself; the cancelled pack added nothing beside it.
  EXPECT_EQ(FolderNames(tmp_.path()), (Names{"archiv.dat", "quelle", "ziel"}));
}

TEST_F(Form1CommandsTest, AFailedRunIsReportedAndNotDressedAsSuccess) {
  const std::string broken = In("kaputt.dat");
  // The first 10 bytes end inside the entry's name: 4 bytes of entry count and 2 of name length
  // leave 4 of the 5 bytes of "a.txt", which are the numbers in the message.
  WriteFile(broken, ArchiveBytes({{"a.txt", "abc"}}).substr(0, 10));
  dialogs_.open_answers.push_back(Wide(broken));
  dialogs_.folder_answers.push_back(Wide(dest_));
  Click(form_->cmdExtractArchiv);
  dialogs_.ExpectOnlyMessage(
      Wide("Das Archiv »" + broken +
           "« ist beschädigt: Der Name von Eintrag 1 von 1 ist unvollständig (5 Bytes "
           "angegeben, 4 vorhanden)."),
      MessageIcon::Critical);
  EXPECT_FALSE(::IsWindowVisible(form_->picProgress.Handle()));
  EXPECT_TRUE(FolderNames(dest_).empty());

  // A pack of a folder that is not there leaves no archive behind.
  dialogs_.messages.clear();
  ChooseSource(In("fehlt"));
  dialogs_.save_answers.push_back(Wide(archive_));
  Click(form_->cmdMakeArchiv);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Critical);
  // Asks only that the message names the missing folder, not for its full wording.
  EXPECT_NE(Utf8(dialogs_.messages[0].text).find(In("fehlt")), std::string::npos)
      << Utf8(dialogs_.messages[0].text);
  EXPECT_FALSE(Exists(archive_));
}

TEST_F(Form1CommandsTest, AMissingArchiveGetsItsMessageAndNoCompletion) {
  dialogs_.open_answers.push_back(Wide(In("fehlt.dat")));
  // The destination is asked for before the archive is found missing, so this answer is needed as
  // well.
  dialogs_.folder_answers.push_back(Wide(dest_));
  Click(form_->cmdExtractArchiv);
  dialogs_.ExpectOnlyMessage(L"Das Archiv existiert nicht!", MessageIcon::Critical);
  EXPECT_TRUE(FolderNames(dest_).empty());
}

TEST_F(Form1CommandsTest, EscapeOutsideARunAsksNothing) {
  // Addressed to the text field rather than to the form, because a key press goes to the control
  // that has the focus.
  MSG escape{form_->txtOrdner, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
  win32::DispatchOne(escape);
  EXPECT_TRUE(dialogs_.questions.empty());
  EXPECT_TRUE(::IsWindowVisible(form_->Handle()));
}

enum class Command { kPack, kUnpack };
enum class Request { kClose, kEscape };

// One way of interrupting a run: what is running, how the stop is requested, and the reply to the
// question, where true means Yes, stop. The title becomes part of the test's name.
struct StopCase {
  const char* title;
  Command command;
  Request request;
  bool answer;
};

// GoogleTest finds this by argument-dependent lookup and prints the title where it would otherwise
// dump the struct's bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.title; }

class StopDuringARunTest : public Form1CommandsTest,
                           public ::testing::WithParamInterface<StopCase> {
 protected:
  // Returns the entries in the order written, so ArchiveBytes(entries) serves both as the input
  // for unpacking and as the expected result of packing. Counting from 100 to 119 keeps the names
  // equally long, so sorting by name agrees with the numbers and f100 comes first.
  Entries WriteTwentyFiles() {
    Entries entries;
    for (int i = 100; i < 120; ++i) {
      entries.push_back({"f" + std::to_string(i), std::string(1000, 'x')});
      WriteFile(source_ + "\\f" + std::to_string(i), entries.back().second);
    }
    return entries;
  }
  // Posts the request once the file dialog is answered; the run's first
  // turn after its first file delivers it, as it delivers a person's.
  void RequestDuringTheRun(Request request) {
    dialogs_.on_file_dialog = [this, request] {
      dialogs_.on_file_dialog = nullptr;
      if (request == Request::kClose) {
        ::PostMessageW(form_->Handle(), WM_CLOSE, 0, 0);
      } else {
        ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
      }
    };
  }
};

// Runs once per StopCase. Both commands work on the same twenty files, and the expected result
// then splits on the answer, the command and the request.
TEST_P(StopDuringARunTest, AsksAndStopsOnlyOnYes) {
  const StopCase& c = GetParam();
  const Entries entries = WriteTwentyFiles();
  dialogs_.question_answers.push_back(c.answer);
  RequestDuringTheRun(c.request);
  if (c.command == Command::kPack) {
    // An archive already in place shows both outcomes: a stopped pack must leave this text
    // untouched, a finished one must replace it.
    WriteFile(archive_, "altes Archiv");
    ChooseSource(source_);
    dialogs_.save_answers.push_back(Wide(archive_));
    Click(form_->cmdMakeArchiv);
  } else {
    WriteFile(archive_, ArchiveBytes(entries));
    dialogs_.open_answers.push_back(Wide(archive_));
    dialogs_.folder_answers.push_back(Wide(dest_));
    Click(form_->cmdExtractArchiv);
  }
  // Exactly one question: the run may not ask again after a No, nor ask a second time while it
  // stops.
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(Utf8(dialogs_.questions[0]), "Der Vorgang läuft noch. Abbrechen?");
  // The form object outlives its window, so this can be checked even in the cases where the window
  // was closed.
  EXPECT_FALSE(form_->IsBusy());

  if (!c.answer) {  // No: the run goes on to its end
    EXPECT_TRUE(::IsWindowVisible(form_->Handle()));
    dialogs_.ExpectOnlyMessage(c.command == Command::kPack
                                   ? Wide("20 Dateien in Archivdatei " + archive_ + " gepackt!")
                                   : Wide("20 Dateien nach " + dest_ + " extrahiert!"),
                               MessageIcon::Information);
    if (c.command == Command::kPack) {
      EXPECT_EQ(ReadFile(archive_), ArchiveBytes(entries));
    } else {
      EXPECT_EQ(FolderNames(dest_).size(), 20u);
    }
    return;
  }
  // Yes: the run stopped after its first file, the way a cancel does.
  if (c.command == Command::kPack) {
    EXPECT_EQ(ReadFile(archive_), "altes Archiv");
    // A temporary file left beside the archive by the stopped pack would show up here as an extra
    // name.
    EXPECT_EQ(FolderNames(tmp_.path()), (Names{"archiv.dat", "quelle", "ziel"}));
  } else {
    // f100 is the first entry of the archive; it stays because it was complete when the stop took
    // effect.
    EXPECT_EQ(FolderNames(dest_), (Names{"f100"}));
  }
  // With a close request, Yes also destroys the window, and no message about the cancelled run is
  // shown.
  if (c.request == Request::kClose) {
    EXPECT_FALSE(::IsWindow(form_->Handle()));
    EXPECT_TRUE(dialogs_.messages.empty());
    return;
  }
  // Esc keeps the window and says what was done.
  EXPECT_TRUE(::IsWindowVisible(form_->Handle()));
  EXPECT_FALSE(::IsWindowVisible(form_->picProgress.Handle()));
  // The two texts differ because the results do: packing keeps the old archive as it was, while
  // unpacking leaves the finished files, here 1 of 20.
  dialogs_.ExpectOnlyMessage(
      c.command == Command::kPack
          ? Wide("Das Packen wurde abgebrochen. Es wurde kein neues Archiv geschrieben; die "
                 "Archivdatei " +
                 archive_ + " ist unverändert.")
          : Wide("Das Entpacken wurde abgebrochen. 1 von 20 Dateien wurden nach " + dest_ +
                 " geschrieben."),
      MessageIcon::Information);
}

// Yes is tried for all four pairs of command and request; No is tried once for each command and
// once for each request. Titles must be unique and made of letters and digits, because the last
// argument turns them into test names, where GoogleTest allows no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Requests, StopDuringARunTest,
    ::testing::Values(StopCase{"ClosePackYes", Command::kPack, Request::kClose, true},
                      StopCase{"CloseUnpackYes", Command::kUnpack, Request::kClose, true},
                      StopCase{"ClosePackNo", Command::kPack, Request::kClose, false},
                      StopCase{"EscapePackYes", Command::kPack, Request::kEscape, true},
                      StopCase{"EscapeUnpackYes", Command::kUnpack, Request::kEscape, true},
                      StopCase{"EscapeUnpackNo", Command::kUnpack, Request::kEscape, false}),
    [](const ::testing::TestParamInfo<StopCase>& param) { return param.param.title; });

TEST_F(Form1CommandsTest, TheWindowHandlesItsMessagesWhileALargeFileIsPacked) {
  // One file of two blocks of the engine's copy (32 MiB each): Esc, posted
  // before the run, is handled between them, and the pack stops there.
  WriteFile(source_ + "\\gross.bin", std::string((32 << 20) + (1 << 20), 'x'));
  ChooseSource(source_);
  dialogs_.question_answers.push_back(true);
  dialogs_.on_file_dialog = [this] {
    dialogs_.on_file_dialog = nullptr;
    ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
  };
  dialogs_.save_answers.push_back(Wide(archive_));
  Click(form_->cmdMakeArchiv);
  EXPECT_EQ(dialogs_.questions.size(), 1u);
  // No archive was there before, so the text says that the file was not written, not that it is
  // unchanged as in the stopped run over an old archive.
  dialogs_.ExpectOnlyMessage(Wide("Das Packen wurde abgebrochen. Die Archivdatei " + archive_ +
                                  " wurde nicht geschrieben."),
                             MessageIcon::Information);
  EXPECT_EQ(form_->picProgress.Value(), 0);  // no file was finished
  EXPECT_FALSE(Exists(archive_));
  EXPECT_EQ(FolderNames(tmp_.path()), (Names{"quelle", "ziel"}));
}

TEST_F(Form1CommandsTest, ClicksDuringARunDoNothing) {
  for (int i = 0; i < 20; ++i) WriteFile(source_ + "\\f" + std::to_string(i), "x");
  ChooseSource(source_);
  // Once the save dialog is answered, the run starts and the clicks arrive
  // during it, in its first turn.
  dialogs_.on_file_dialog = [this] {
    dialogs_.on_file_dialog = nullptr;
    // Each of these buttons opens a dialog when its click is obeyed, so a click that got through
    // would show up in the recorded requests.
    for (HWND button : {form_->cmdOrdner, form_->cmdMakeArchiv, form_->cmdExtractArchiv}) {
      ::PostMessageW(button, BM_CLICK, 0, 0);
    }
  };
  dialogs_.save_answers.push_back(Wide(archive_));
  Click(form_->cmdMakeArchiv);
  // The one request is from the click that started the run; the posted click on the same button
  // added none.
  EXPECT_EQ(dialogs_.save_requests.size(), 1u);
  EXPECT_TRUE(dialogs_.open_requests.empty());
  EXPECT_TRUE(dialogs_.folder_prompts.empty());
  // The run also has to finish with all 20 files, so the stray clicks neither stopped nor
  // restarted it.
  dialogs_.ExpectOnlyMessage(Wide("20 Dateien in Archivdatei " + archive_ + " gepackt!"),
                             MessageIcon::Information);
}

TEST_F(Form1CommandsTest, ClosingOutsideARunClosesAtOnce) {
  ::SendMessageW(form_->Handle(), WM_CLOSE, 0, 0);
  // SendMessage returns only after the window has handled the close, so the window must already be
  // gone here without pumping any messages.
  EXPECT_FALSE(::IsWindow(form_->Handle()));
  EXPECT_TRUE(dialogs_.questions.empty());
}

}  // namespace
}  // namespace ordnerpack
