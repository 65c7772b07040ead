// SPDX-License-Identifier: GPL-3.0-or-later
// The system's own dialogs behind the window's services, as they come up
// under Wine: the save and open dialogs with their filter and default
// extension, the message box and the question with their title, text,
// icon and buttons. A timer on the test's thread plays the person.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/win32/support/form1_fixture.h"

namespace ordnerpack {
namespace {

using testing::Utf8;
using testing::Wide;
using testing::WindowsCanBeShown;
using testing::WriteFile;
using win32::FileDialogRequest;
using win32::SystemDialogs;

// Waits for the next dialog box of this thread and hands it to `answer`,
// from inside the dialog's own message loop.
class Person {
 public:
  explicit Person(std::function<void(HWND)> answer) : answer_(std::move(answer)) {
    current_ = this;
    timer_ = ::SetTimer(nullptr, 0, 100, &Person::Tick);
  }
  ~Person() {
    ::KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  Person(const Person&) = delete;
  Person& operator=(const Person&) = delete;
  bool answered() const { return answered_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (current_ == nullptr || current_->answered_) return;
    HWND dialog = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM found) {
          wchar_t name[16] = {};
          ::GetClassNameW(window, name, 16);
          if (std::wstring(name) != L"#32770" || !::IsWindowVisible(window)) return TRUE;
          *reinterpret_cast<HWND*>(found) = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr) return;
    current_->answered_ = true;
    current_->answer_(dialog);
  }

  static inline Person* current_ = nullptr;
  std::function<void(HWND)> answer_;
  UINT_PTR timer_ = 0;
  bool answered_ = false;
};

// The ids of a file dialog's name field (dlgs.h, which needs more of
// windows.h than its order of includes allows here): the combo box of the
// explorer look and the edit field of the older one.
constexpr int kNameCombo = 0x47c;  // cmb13
constexpr int kNameEdit = 0x480;   // edt1

// Types `name` into a file dialog's name field and confirms it.
void TypeNameAndConfirm(HWND dialog, const std::wstring& name) {
  ::SetDlgItemTextW(dialog, kNameCombo, name.c_str());
  ::SetDlgItemTextW(dialog, kNameEdit, name.c_str());
  ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

std::wstring TextOf(HWND dialog, int id) {
  wchar_t text[512] = {};
  ::GetDlgItemTextW(dialog, id, text, 512);
  return text;
}

class SystemDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!WindowsCanBeShown(&reason)) GTEST_SKIP() << reason;
    folder_ = tmp_.path();
    for (char& c : folder_) c = c == '/' ? '\\' : c;  // as the dialogs give paths
  }
  FileDialogRequest Archives(const wchar_t* default_extension) const {
    return {L"Archiv (*.dat)|*.dat", default_extension, L"", Wide(folder_)};
  }
  testing::TempFolder tmp_;
  std::string folder_;
  SystemDialogs dialogs_;
};

TEST_F(SystemDialogsTest, TheSaveDialogStartsInTheFolderAndAddsTheDefaultExtension) {
  Person person([](HWND dialog) { TypeNameAndConfirm(dialog, L"neu"); });
  const auto chosen = dialogs_.SaveFileName(nullptr, Archives(L"dat"));
  ASSERT_TRUE(person.answered());
  ASSERT_TRUE(chosen);
  EXPECT_EQ(Utf8(*chosen), folder_ + "\\neu.dat");
}

TEST_F(SystemDialogsTest, CancelInAFileDialogChoosesNothing) {
  for (const bool save : {true, false}) {
    Person person([](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    const auto chosen = save ? dialogs_.SaveFileName(nullptr, Archives(L"dat"))
                             : dialogs_.OpenFileName(nullptr, Archives(L""));
    EXPECT_TRUE(person.answered());
    EXPECT_FALSE(chosen) << Utf8(chosen.value_or(L""));
  }
}

TEST_F(SystemDialogsTest, TheOpenDialogTakesTheFileTyped) {
  WriteFile(folder_ + "\\alt.dat", "x");
  Person person([](HWND dialog) { TypeNameAndConfirm(dialog, L"alt.dat"); });
  const auto chosen = dialogs_.OpenFileName(nullptr, Archives(L""));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(Utf8(*chosen), folder_ + "\\alt.dat");
}

TEST_F(SystemDialogsTest, MessagesAndTheQuestionCarryTheTitleTheTextAndTheirButtons) {
  struct Seen {
    std::wstring title, text;
    bool has_ok = false, has_yes = false, has_no = false;
    bool no_is_default = false;
  };
  const auto look = [](Seen& seen, int answer) {
    return [&seen, answer](HWND box) {
      wchar_t title[64] = {};
      ::GetWindowTextW(box, title, 64);
      seen.title = title;
      seen.text = TextOf(box, 0xFFFF);  // the message box's text
      seen.has_ok = ::GetDlgItem(box, IDOK) != nullptr;
      seen.has_yes = ::GetDlgItem(box, IDYES) != nullptr;
      seen.has_no = ::GetDlgItem(box, IDNO) != nullptr;
      HWND no = ::GetDlgItem(box, IDNO);
      seen.no_is_default =
          no != nullptr && (::GetWindowLongW(no, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
      ::PostMessageW(box, WM_COMMAND, answer, 0);
    };
  };
  Seen message;
  {
    Person person(look(message, IDOK));
    dialogs_.Message(nullptr, L"3 Dateien in Archivdatei C:\\a.dat gepackt!",
                     MessageIcon::Information);
  }
  EXPECT_EQ(Utf8(message.title), "Ordnerpack");
  EXPECT_EQ(Utf8(message.text), "3 Dateien in Archivdatei C:\\a.dat gepackt!");
  EXPECT_TRUE(message.has_ok);
  EXPECT_FALSE(message.has_yes || message.has_no);

  for (const int answer : {IDYES, IDNO}) {
    Seen question;
    bool stop = false;
    {
      Person person(look(question, answer));
      stop = dialogs_.Question(nullptr, L"Der Vorgang läuft noch. Abbrechen?");
    }
    EXPECT_EQ(stop, answer == IDYES);
    EXPECT_EQ(Utf8(question.title), "Ordnerpack");
    EXPECT_TRUE(question.has_yes && question.has_no);
    EXPECT_FALSE(question.has_ok);
    EXPECT_TRUE(question.no_is_default);
  }
}

TEST(SystemFilter, PairsAreSeparatedAndEndedByNuls) {
  EXPECT_EQ(win32::SystemFilter(L"Archiv (*.dat)|*.dat"),
            std::wstring(L"Archiv (*.dat)\0*.dat\0\0", 22));
  EXPECT_EQ(win32::SystemFilter(L"A|*.a|B|*.b;*.c"), std::wstring(L"A\0*.a\0B\0*.b;*.c\0\0", 17));
}

}  // namespace
}  // namespace ordnerpack
