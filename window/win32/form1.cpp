// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/win32/form1.h"

#include <string>
#include <vector>

#include "archive/messages.h"
#include "archive/pack.h"
#include "archive/unpack.h"
#include "platform/files/win32/long_path.h"
#include "platform/text/translate.h"
#include "platform/text/win32/utf16.h"
#include "platform/ui/win32/message_loop.h"
#include "platform/ui/win32/user_dialogs.h"
#include "window/web_address.h"
#include "window/win32/bFolder.h"
#include "window/win32/shown_path.h"
#include "window/win32/window_progress.h"

namespace ordnerpack::win32 {
namespace {

// The folder a file path names, as the folder browser gives folders: a
// drive root keeps its "\".
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t last = path.find_last_of(L"\\/");
  if (last == std::wstring::npos) return std::wstring();
  if (last == 2 && path.size() > 1 && path[1] == L':') return path.substr(0, 3);
  return path.substr(0, last);
}

// Posted after a drop: the dropped path is opened once the drop is over.
constexpr UINT kOpenDropped = WM_APP + 1;

// `path` made full against the current folder, as the system does it.
std::wstring FullPath(const std::wstring& path) {
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  full.resize(::GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
  return full;
}

}  // namespace

std::wstring TextOf(HWND control) {
  const int length = ::GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

Form1::Form1(const Form1Table& table, int forced_dpi) : table_(table), forced_dpi_(forced_dpi) {
  CreateWindowItself();
  CreateControls();
  ApplyDpi(forced_dpi_ != 0 ? forced_dpi_ : static_cast<int>(::GetDpiForWindow(window_)));
  PlaceWindow();
  CommonDialog1.SetOwner(window_);
  // A folder or an archive may be dropped on the window, from Explorer.
  ::DragAcceptFiles(window_, TRUE);
  run_ = std::make_unique<ArchiveRun>(window_, picProgress);
  Form_Load();
}

Form1::~Form1() {
  if (::IsWindow(window_)) ::DestroyWindow(window_);  // and its tooltip, which it owns
  if (folder_icon_ != nullptr) ::DestroyIcon(folder_icon_);
  if (logo_ != nullptr) ::DeleteObject(logo_);
}

void Form1::Show(int show_command) {
  ::ShowWindow(window_, show_command);
  ::UpdateWindow(window_);
  ::SetFocus(txtOrdner);
}

void Form1::Form_Load() {
  ::SendMessageW(cmbPattern, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"*.*"));
  ::SendMessageW(cmbPattern, CB_SETCURSEL, 0, 0);
}

void Form1::txtOrdner_Change() {
  ::EnableWindow(cmdMakeArchiv, ::GetWindowTextLengthW(txtOrdner) > 0 ? TRUE : FALSE);
}

void Form1::cmdOrdner_Click() {
  if (IsBusy()) return;
  const std::wstring folder =
      // TRANSLATORS: prompt of the folder chooser for the folder to pack.
      ChooseFolder(ToWide(Tr("Wählen Sie das Verzeichnis aus:")), window_);
  if (folder.empty()) return;
  ::SetWindowTextW(txtOrdner, folder.c_str());
}

void Form1::cmdMakeArchiv_Click() {
  if (IsBusy()) return;
  CommonDialog1.CancelError = true;
  // TRANSLATORS: file type filter of the save dialog: the description, a
  // bar, then the mask, which stays as it is.
  CommonDialog1.Filter = ToWide(Tr("Archiv (*.dat)|*.dat"));
  CommonDialog1.DefaultExt = L".dat";
  if (!CommonDialog1.ShowSave()) return;
  const std::wstring sArchiv = CommonDialog1.FileName;
  const std::wstring sPath = TextOf(txtOrdner);
  const std::wstring sPattern = TextOf(cmbPattern);
  const auto count = run_->Run(
      [&](Progress& progress) { return SaveFilesToArchiv(sPath, sArchiv, sPattern, progress); },
      [&](const WindowProgress&) { return ArchiveRun::PackStoppedDetail(sArchiv); });
  if (!count) return;
  ShowMessage(ToWide(PackedText(*count, ToUtf8(sArchiv))), MessageIcon::Information);
}

void Form1::cmdExtractArchiv_Click() {
  if (IsBusy()) return;
  CommonDialog1.CancelError = true;
  // TRANSLATORS: file type filter of the open dialog: the description, a
  // bar, then the mask, which stays as it is.
  CommonDialog1.Filter = ToWide(Tr("Archiv-Datei (*.dat)|*.dat"));
  if (!CommonDialog1.ShowOpen()) return;
  UnpackArchive(CommonDialog1.FileName);
}

void Form1::UnpackArchive(const std::wstring& sArchiv) {
  // The browser starts beside the archive.
  const std::wstring sDestDir =
      // TRANSLATORS: prompt of the folder chooser for the unpack destination.
      ChooseFolder(ToWide(Tr("Bitte Ziel-Verzeichnis auswählen:")), window_, FolderOf(sArchiv));
  if (sDestDir.empty()) return;
  const auto count = run_->Run(
      [&](Progress& progress) { return ExtractFilesFromArchiv(sArchiv, sDestDir, progress); },
      [&](const WindowProgress& run) { return ArchiveRun::UnpackStoppedDetail(run, sDestDir); });
  if (!count) return;
  ShowMessage(ToWide(UnpackedText(*count, ToUtf8(sDestDir))), MessageIcon::Information);
}

void Form1::OpenArguments(const std::vector<std::wstring>& arguments) {
  // An empty argument (an unset variable in a shortcut) names nothing; it is
  // never taken for the current folder.
  std::vector<std::wstring> paths;
  for (const auto& argument : arguments) {
    if (!argument.empty()) paths.push_back(argument);
  }
  if (paths.empty()) return;
  if (paths.size() > 1) {
    ShowMessage(ToWide(Format(TrN(
                                  // TRANSLATORS: %1 is the number of paths given on the command
                                  // line, at least 2.
                                  "Es wurden %1 Ordner oder Dateien angegeben; Ordnerpack öffnet "
                                  "nur einen Ordner oder eine Archivdatei.",
                                  "Es wurden %1 Ordner oder Dateien angegeben; Ordnerpack öffnet "
                                  "nur einen Ordner oder eine Archivdatei.",
                                  static_cast<unsigned long>(paths.size())),
                              {std::to_string(paths.size())})),
                MessageIcon::Critical);
    return;
  }
  if (::GetFileAttributesW(LongPath(ToUtf8(paths[0])).c_str()) == INVALID_FILE_ATTRIBUTES) {
    ShowMessage(ToWide(Format(
                    // TRANSLATORS: %1 is the path given on the command line.
                    Tr("Der Ordner oder die Datei »%1« existiert nicht."), {ShownUtf8(paths[0])})),
                MessageIcon::Critical);
    return;
  }
  OpenPath(paths[0]);
}

void Form1::OpenPath(const std::wstring& path) {
  if (IsBusy()) return;
  const std::wstring absolute = FullPath(path);
  const DWORD attributes = ::GetFileAttributesW(LongPath(ToUtf8(absolute)).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::SetWindowTextW(txtOrdner, absolute.c_str());
    return;
  }
  // Later dialogs start with this archive, as after choosing it in one.
  CommonDialog1.FileName = absolute;
  UnpackArchive(absolute);
}

void Form1::OnDropFiles(HDROP drop) {
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  if (count == 1 && !IsBusy()) {
    std::wstring path(::DragQueryFileW(drop, 0, nullptr, 0) + 1, L'\0');
    path.resize(::DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size())));
    dropped_ = path;
    ::PostMessageW(window_, kOpenDropped, 0, 0);
  }
  ::DragFinish(drop);
}

std::int32_t Form1::SaveFilesToArchiv(const std::wstring& sPath, const std::wstring& sArchiv,
                                      const std::wstring& sPattern, Progress& progress) {
  return ordnerpack::SaveFilesToArchiv(ToUtf8(sPath), ToUtf8(sArchiv), ToUtf8(sPattern), progress);
}

std::int32_t Form1::ExtractFilesFromArchiv(const std::wstring& sArchiv,
                                           const std::wstring& sDestDir, Progress& progress) {
  return ordnerpack::ExtractFilesFromArchiv(ToUtf8(sArchiv), ToUtf8(sDestDir), progress);
}

void Form1::ShowMessage(const std::wstring& text, MessageIcon icon) {
  CurrentDialogs().Message(window_, text, icon);
}

void Form1::lblURL_Click() { OpenLink(TextOf(lblURL)); }

void Form1::Image3_Click() { lblURL_Click(); }

void Form1::OpenLink(const std::wstring& sURL) {
  SetWaitPointer();
  CurrentDialogs().OpenUrl(window_, ToWide(AddressWithHttpScheme(ToUtf8(sURL))));
  SetDefaultPointer();
}

void Form1::PressFocused() {
  HWND focused = ::GetFocus();
  if (focused == lblURL) {
    lblURL_Click();
  } else if (focused == cmdOrdner || focused == cmdMakeArchiv || focused == cmdExtractArchiv) {
    ::SendMessageW(focused, BM_CLICK, 0, 0);
  }
}

void Form1::OnClose() {
  // During a run the window closes only after it, once a person said so.
  if (run_->MayClose()) ::DestroyWindow(window_);
}

void Form1::OnCommand(WORD id, WORD code, HWND control) {
  if (id == IDOK) {  // Enter, from the dialog manager
    PressFocused();
  } else if (id == IDCANCEL) {          // Esc
    if (IsBusy()) run_->ConfirmStop();  // on Yes the window stays and says what was done
  } else if (control == txtOrdner && code == EN_CHANGE) {
    txtOrdner_Change();
  } else if (code == BN_CLICKED && control == cmdOrdner) {
    cmdOrdner_Click();
  } else if (code == BN_CLICKED && control == cmdMakeArchiv) {
    cmdMakeArchiv_Click();
  } else if (code == BN_CLICKED && control == cmdExtractArchiv) {
    cmdExtractArchiv_Click();
  } else if (code == STN_CLICKED && control == lblURL) {
    lblURL_Click();
  } else if (code == STN_CLICKED && control == Image3) {
    Image3_Click();
  }
}

LRESULT CALLBACK Form1::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    form->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<Form1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return form->OnMessage(message, wparam, lparam);
}

LRESULT Form1::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ColourOf(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_SETCURSOR: {
      if (WaitPointerShown()) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      const auto over = reinterpret_cast<HWND>(wparam);
      if ((over == lblURL || over == Image3) && LOWORD(lparam) == HTCLIENT) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    }
    case WM_ACTIVATE:
      // The focus comes back to the control that had it.
      if (LOWORD(wparam) == WA_INACTIVE) {
        focus_before_deactivation_ = ::GetFocus();
      } else if (focus_before_deactivation_ != nullptr &&
                 ::IsChild(window_, focus_before_deactivation_)) {
        ::SetFocus(focus_before_deactivation_);
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      if (forced_dpi_ != 0) return 0;
      ApplyDpi(HIWORD(wparam));
      // Where the system suggests, in the size the table gives at the new dpi.
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      const SIZE outer = OuterSize();
      ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, outer.cx, outer.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      // The controls keep their places; a smaller window would hide some.
      const SIZE outer = OuterSize();
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      limits->ptMinTrackSize = {outer.cx, outer.cy};
      return 0;
    }
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wparam));
      return 0;
    case kOpenDropped: {
      const std::wstring path = std::move(dropped_);
      dropped_.clear();
      if (!path.empty()) OpenPath(path);
      return 0;
    }
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_DESTROY:
      if (quit_when_closed_) ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace ordnerpack::win32
