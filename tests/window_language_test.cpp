// SPDX-License-Identifier: GPL-3.0-or-later
// The window in English: its captions, prompts, filters and messages from
// the English catalog, and Qt's own dialogs in English with them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "platform/text/translate.h"
#include "platform/ui/language.h"
#include "tests/support/file_dialog_probe.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "window/archive_run.h"
#include "window/clickable_label.h"
#include "window/form1.h"
#include "window/status_frame.h"
#include "window/window_progress.h"

namespace ordnerpack {
namespace {

using testing::ButtonTexts;
using testing::InspectNextFileDialog;
using testing::Q;
using testing::ScriptedDialogs;
using testing::TempFolder;
using testing::WriteFile;

// The program's language switched for one test, as the environment would
// set it at start; the tests' German comes back afterwards.
class ScopedLanguage {
 public:
  explicit ScopedLanguage(const char* locale) { Use(locale); }
  // Goes back to the fixed C.UTF-8 that the test program's main sets, not to the locale in force
  // before. Two of these must therefore not be nested: the end of the inner one would leave the
  // outer one's scope in German.
  ~ScopedLanguage() { Use("C.UTF-8"); }
  // Not copyable, since the destructor of a copy would switch the language back while the first
  // object is still in use.
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  // LC_ALL outranks LANG and the other LC_ variables, so the machine's own locale has no say.
  // LANGUAGE is a separate variable and is left as it is.
  static void Use(const char* locale) {
    ::setenv("LC_ALL", locale, 1);
    // Both calls read state that must already be set, so they follow the environment change, in
    // the same order as in main.
    UseUserLanguage();
    InstallQtTranslation();
  }
};

// The order of the members matters. They are built from top to bottom, so the language is switched
// first and the form is made last; they are destroyed in reverse, so the form is gone before
// German returns and before the temporary folder is removed.
class EnglishWindowTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so no caption is measured on a
  // window that never appeared.
  void SetUp() override {
    form_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
  }

  ScopedLanguage language_{"en_US.UTF-8"};  // before the window is made
  // Must stay above the three paths, whose initialisers call it.
  TempFolder tmp_;
  std::string source_ = tmp_.MakeFolder("quelle");
  std::string dest_ = tmp_.MakeFolder("ziel");
  std::string archive_ = tmp_ / "archiv.dat";
  ScriptedDialogs dialogs_;
  Form1 form_;
};

TEST_F(EnglishWindowTest, CaptionsAreEnglishAndNoneIsClipped) {
  EXPECT_EQ(ChosenLanguage(), "en");
  EXPECT_EQ(form_.windowTitle(), "Create your own file archives");
  EXPECT_EQ(form_.Label1[2]->text(), "Create your own file archives");
  EXPECT_EQ(form_.Label2[0]->text(), "Choose a folder:");
  EXPECT_EQ(form_.Label2[1]->text(), "File mask:");
  EXPECT_EQ(form_.cmdMakeArchiv->text(), "Create archive file");
  EXPECT_EQ(form_.cmdExtractArchiv->text(), "Unpack archive");
  EXPECT_EQ(form_.Frame1->title(), "Status");
  EXPECT_EQ(form_.cmdOrdner->accessibleName(), "Choose folder");
  EXPECT_EQ(form_.cmbPattern->currentText(), "*.*");
  for (QLabel* label : {form_.Label1[0], form_.Label1[1], form_.Label1[2], form_.Label2[0],
                        form_.Label2[1], form_.lblCopyright[0], form_.lblCopyright[1]}) {
    // Measured in the label's own font as a single line. A longer translation fails here, when it
    // no longer fits the width laid out for it.
    const QSize needed = QFontMetrics(label->font()).size(Qt::TextSingleLine, label->text());
    EXPECT_LE(needed.width(), label->width()) << label->text().toStdString();
  }
  for (QPushButton* button : {form_.cmdMakeArchiv, form_.cmdExtractArchiv}) {
    // The button must be at least 8 pixels wider than its text: a caption of 120 pixels needs a
    // button of 128.
    EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 8, button->width());
  }
}

TEST_F(EnglishWindowTest, DialogsAndMessagesAreEnglishWithEnglishPlurals) {
  WriteFile(source_ + "/a.txt", "abc");
  // Answers are queued before the click, because the dialogs are asked for and answered while
  // click() is still running.
  dialogs_.folder_answers.push_back(Q(source_));
  form_.cmdOrdner->click();
  EXPECT_EQ(dialogs_.folder_prompts.back(), "Choose the folder to pack");
  dialogs_.save_answers.push_back(Q(archive_));
  form_.cmdMakeArchiv->click();
  ASSERT_EQ(dialogs_.save_requests.size(), 1u);
  EXPECT_EQ(dialogs_.save_requests[0].name_filter, "Archive (*.dat)");
  dialogs_.ExpectOnlyMessage(Q("1 file packed into archive " + archive_ + "!"),
                             MessageIcon::Information);

  // Cleared so that ExpectOnlyMessage below judges the second run by itself.
  dialogs_.messages.clear();
  dialogs_.open_answers.push_back(Q(tmp_ / "fehlt.dat"));
  // The destination is needed even though the archive is missing: the prompt for it comes before
  // the error message, as the check of folder_prompts.back() shows.
  dialogs_.folder_answers.push_back(Q(dest_));
  form_.cmdExtractArchiv->click();
  EXPECT_EQ(dialogs_.open_requests[0].name_filter, "Archive file (*.dat)");
  EXPECT_EQ(dialogs_.folder_prompts.back(), "Choose the destination folder");
  dialogs_.ExpectOnlyMessage("The archive does not exist!", MessageIcon::Critical);
}

// After a stopped unpack: the verb agrees with no count, whichever number
// chose the plural ("1 of 5 files were written" would not do).
TEST_F(EnglishWindowTest, AStoppedUnpackSaysHowManyFilesItWrote) {
  // The noun follows the total, not the number written: {1, 5} gives "files" although 1 was
  // written, while {1, 1} gives "file".
  const std::pair<std::pair<int, int>, std::string> cases[] = {
      {{1, 5}, "Wrote 1 of 5 files to /ziel."},
      {{1, 1}, "Wrote 1 of 1 file to /ziel."},
      {{2, 3}, "Wrote 2 of 3 files to /ziel."},
  };
  for (const auto& [counts, expected] : cases) {
    // A new progress object for each case, so no count carries over. No unpack runs: FileDone
    // supplies the two numbers that the text is made from.
    WindowProgress progress(*form_.picProgress);
    progress.FileDone(counts.first, counts.second);
    EXPECT_EQ(ArchiveRun::UnpackStoppedDetail(progress, "/ziel").toStdString(), expected);
  }
}

TEST(EnglishQtDialogsTest, TheSaveDialogSpeaksEnglish) {
  const ScopedLanguage english("en_US.UTF-8");
  QtDialogs dialogs;
  bool seen = false;
  // Registered before SaveFileName, which does not return until the dialog has closed. The checks
  // inside run while it is open.
  InspectNextFileDialog([&](QFileDialog& dialog) {
    seen = true;
    const QStringList buttons = ButtonTexts(dialog);
    EXPECT_TRUE(buttons.contains("Save")) << buttons.join(",").toStdString();
    EXPECT_TRUE(buttons.contains("Cancel")) << buttons.join(",").toStdString();
  });
  EXPECT_EQ(dialogs.SaveFileName(nullptr, {"Archive (*.dat)", "dat", "", ""}), std::nullopt);
  // Without this the test would pass even if no dialog had appeared and the button checks had been
  // left out.
  EXPECT_TRUE(seen);
}

TEST(LanguageTest, UnderCAndGermanLocalesTheTextsStayGerman) {
  for (const char* locale : {"C", "POSIX", "C.UTF-8", "de_DE.UTF-8", "de_CH.UTF-8"}) {
    const ScopedLanguage language(locale);
    EXPECT_EQ(ChosenLanguage(), "de") << locale;
    // The German text is itself the key for the lookup, so an untranslated text comes back
    // unchanged.
    EXPECT_STREQ(Tr("Das Archiv existiert nicht!"), "Das Archiv existiert nicht!") << locale;
    EXPECT_EQ(QTr("Eigene Datei-Archive erstellen"), "Eigene Datei-Archive erstellen");
  }
}

// LANGUAGE is gettext's list of preferred languages, which has no effect under the C locale. It is
// unset at the end so that later tests do not inherit it.
TEST(LanguageTest, LanguageIsIgnoredUnderCAsUnderCUtf8) {
  ::setenv("LANGUAGE", "en", 1);
  for (const char* locale : {"C", "C.UTF-8", "POSIX"}) {
    const ScopedLanguage language(locale);
    EXPECT_STREQ(Tr("Das Archiv existiert nicht!"), "Das Archiv existiert nicht!") << locale;
  }
  {
    // The counterpart: under a German locale the same LANGUAGE does bring English. This shows that
    // the variable was in force above and was passed over because of the locale.
    const ScopedLanguage german("de_DE.UTF-8");
    EXPECT_STREQ(Tr("Das Archiv existiert nicht!"), "The archive does not exist!");
  }
  ::unsetenv("LANGUAGE");
}

TEST(LanguageTest, FormatFillsEachPlaceholderOnce) {
  EXPECT_EQ(Format("%2 vor %1", {"a", "b"}), "b vor a");
  // A value holding a placeholder stays as it is.
  EXPECT_EQ(Format("%1 und %2", {"%2", "x"}), "%2 und x");
  // With one value there is nothing for %3, so it stays as written, and so does a percent sign
  // with no digit after it.
  EXPECT_EQ(Format("100 %, %3 fehlt", {"a"}), "100 %, %3 fehlt");
  // A percent sign as the last character has nothing behind it to examine and must come through
  // unchanged.
  EXPECT_EQ(Format("am Ende %", {}), "am Ende %");
}

}  // namespace
}  // namespace ordnerpack
