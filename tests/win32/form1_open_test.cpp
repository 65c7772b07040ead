// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows Form1 opened with a path, from its command line or dropped on
// it from Explorer: a folder becomes the folder to pack, an archive is
// unpacked after the folder browser, anything else is a message.
#include <gtest/gtest.h>

#include "platform/ui/win32/windows_api.h"
// After windows.h, which it needs.
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/win32/support/form1_fixture.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::ReadFile;
using testing::Utf8;
using testing::Wide;
using testing::WriteFile;
using win32::TextOf;

class Form1OpenTest : public testing::Form1Fixture {
 protected:
  // An archive of two files, as the engine writes it.
  void MakeArchive() { WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}, {"b.txt", "de"}})); }
  // `path` as the system makes it full: with Windows' separator throughout.
  static std::string Full(std::string path) {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  }
  // The drop Explorer sends: a DROPFILES block with the wide paths, each
  // ended by a NUL, and one NUL more; the window frees it.
  void Drop(const std::vector<std::string>& paths) {
    std::wstring list;
    for (const auto& path : paths) list += Wide(path) + L'\0';
    list += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL block = ::GlobalAlloc(GHND, bytes);
    ASSERT_NE(block, nullptr);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    ::GlobalUnlock(block);
    ::SendMessageW(form_->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
    win32::PumpMessages();
  }
};

TEST_F(Form1OpenTest, AFolderOnTheCommandLineBecomesTheFolderToPack) {
  for (const auto& arguments : std::vector<std::vector<std::wstring>>{
           {Wide(source_)}, {L"", Wide(source_)}, {Wide(source_), L""}}) {
    ::SetWindowTextW(form_->txtOrdner, L"");
    form_->OpenArguments(arguments);
    EXPECT_EQ(Utf8(TextOf(form_->txtOrdner)), Full(source_));
    EXPECT_TRUE(::IsWindowEnabled(form_->cmdMakeArchiv));
  }
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Form1OpenTest, NoPathOnTheCommandLineLeavesTheWindowAsItIs) {
  form_->OpenArguments({});
  form_->OpenArguments({L"", L""});
  EXPECT_EQ(TextOf(form_->txtOrdner), L"");
  EXPECT_FALSE(::IsWindowEnabled(form_->cmdMakeArchiv));
  EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(Form1OpenTest, AnArchiveOnTheCommandLineIsUnpackedWhereTheBrowserSays) {
  MakeArchive();
  dialogs_.folder_answers.push_back(Wide(dest_));
  form_->OpenArguments({Wide(archive_)});
  ASSERT_EQ(dialogs_.folder_prompts.size(), 1u);
  EXPECT_EQ(Utf8(dialogs_.folder_prompts[0]), "Bitte Ziel-Verzeichnis auswählen:");
  EXPECT_EQ(Utf8(dialogs_.folder_starts[0]), Full(tmp_.path()));
  EXPECT_EQ(ReadFile(dest_ + "\\a.txt"), "abc");
  dialogs_.ExpectOnlyMessage(Wide("2 Dateien nach " + dest_ + " extrahiert!"),
                             MessageIcon::Information);
  // The open dialog starts with it next time.
  dialogs_.open_answers.push_back(std::nullopt);
  Click(form_->cmdExtractArchiv);
  EXPECT_EQ(Utf8(dialogs_.open_requests.at(0).initial_file), Full(archive_));
}

TEST_F(Form1OpenTest, ManyPathsOrAMissingOneAreAMessageAndNothingElse) {
  struct Case {
    std::vector<std::wstring> arguments;
    std::string message;
  };
  const std::string missing = In("fehlt");
  const std::vector<Case> cases = {
      {{Wide(source_), Wide(dest_)},
       "Es wurden 2 Ordner oder Dateien angegeben; Ordnerpack öffnet nur einen Ordner oder eine "
       "Archivdatei."},
      {{Wide(missing)}, "Der Ordner oder die Datei »" + missing + "« existiert nicht."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    dialogs_.messages.clear();
    form_->OpenArguments(c.arguments);
    dialogs_.ExpectOnlyMessage(Wide(c.message), MessageIcon::Critical);
    EXPECT_EQ(TextOf(form_->txtOrdner), L"");
    EXPECT_TRUE(dialogs_.folder_prompts.empty());
  }
}

TEST_F(Form1OpenTest, OneFolderOrArchiveDroppedOnTheWindowIsOpened) {
  Drop({source_});
  EXPECT_EQ(Utf8(TextOf(form_->txtOrdner)), Full(source_));

  MakeArchive();
  dialogs_.folder_answers.push_back(Wide(dest_));
  Drop({archive_});
  EXPECT_EQ(ReadFile(dest_ + "\\a.txt"), "abc");
  dialogs_.ExpectOnlyMessage(Wide("2 Dateien nach " + dest_ + " extrahiert!"),
                             MessageIcon::Information);
}

TEST_F(Form1OpenTest, SeveralThingsDroppedAtOnceArePassedOver) {
  MakeArchive();
  Drop({source_, archive_});
  EXPECT_EQ(TextOf(form_->txtOrdner), L"");
  EXPECT_TRUE(dialogs_.folder_prompts.empty());
  EXPECT_TRUE(dialogs_.messages.empty());
}

}  // namespace
}  // namespace ordnerpack
