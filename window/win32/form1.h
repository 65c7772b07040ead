// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one window on Windows, built from the system's own
// controls: folder chooser, mask, pack and unpack buttons, the progress bar
// in the "Status" frame, and the maker's branding. Its look comes from the
// shared table of Form1's controls.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/message_icon.h"
#include "platform/ui/win32/common_dialog.h"
#include "platform/ui/win32/windows_api.h"
// After windows.h, which it needs.
#include <shellapi.h>

#include "window/form1_table.h"
#include "window/win32/archive_run.h"
#include "window/win32/progress_box.h"

namespace ordnerpack::win32 {

class WindowProgress;

class Form1 {
 public:
  // Builds the window from `table`, hidden. `forced_dpi` 0 follows the dpi
  // of the monitor the window stands on; any other value keeps that dpi
  // whatever the monitor says (for tests and screenshots at a given scale).
  explicit Form1(const Form1Table& table = BuiltInForm1Table(), int forced_dpi = 0);
  ~Form1();
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  // Shows the window with the focus in the folder field.
  void Show(int show_command = SW_SHOWNORMAL);
  // Ends the message loop (PostQuitMessage) when the window is destroyed.
  void QuitWhenClosed() { quit_when_closed_ = true; }

  HWND Handle() const { return window_; }
  // The window of the control `name` (element `index` of a control array).
  HWND Control(std::string_view name, int index = -1) const;
  const Form1Table& Table() const { return table_; }
  int Dpi() const { return dpi_; }

  // The controls, by the names the event handlers use.
  std::array<HWND, 3> Label1{};
  std::array<HWND, 2> Label2{};
  HWND txtOrdner = nullptr;
  HWND cmdOrdner = nullptr;
  HWND cmbPattern = nullptr;
  HWND cmdMakeArchiv = nullptr;
  HWND cmdExtractArchiv = nullptr;
  HWND Frame1 = nullptr;
  ProgressBox picProgress;
  HWND Image3 = nullptr;
  std::array<HWND, 2> lblCopyright{};
  HWND lblURL = nullptr;
  CommonDialog CommonDialog1;

  // The two archive operations, on the window's paths and mask; the engine
  // does the work, `progress` sees it.
  std::int32_t SaveFilesToArchiv(const std::wstring& sPath, const std::wstring& sArchiv,
                                 const std::wstring& sPattern, Progress& progress);
  std::int32_t ExtractFilesFromArchiv(const std::wstring& sArchiv, const std::wstring& sDestDir,
                                      Progress& progress);

  // The running pack or unpack, or nullptr between runs.
  WindowProgress* CurrentRun() const { return run_->Current(); }
  bool IsBusy() const { return run_->Busy(); }

  // Starts as the command line asks (empty arguments are passed over): with
  // no path the window waits; with one it opens that path (OpenPath); more
  // than one, or one that does not exist, is a message and then the window
  // as usual.
  void OpenArguments(const std::vector<std::wstring>& arguments);
  // A folder becomes the folder to pack; a file is unpacked as an archive,
  // with the folder browser asking for the destination.
  void OpenPath(const std::wstring& path);

  void cmdOrdner_Click();
  void cmdMakeArchiv_Click();
  void cmdExtractArchiv_Click();
  void lblURL_Click();
  void Image3_Click();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void OnCommand(WORD id, WORD code, HWND control);

  // The window's look and its controls' places (form1_layout.cpp).
  void CreateWindowItself();
  void CreateControls();
  HWND CreateControl(const ControlSpec& row, int id);
  void NameTheFolderButton();
  void ApplyDpi(int dpi);
  void MakeFonts();
  void PlaceWindow();
  // The window's outer size for the table's client area.
  SIZE OuterSize() const;
  void PlaceControls();
  void FitComboHeight(int height);
  void LoadPictures();
  LRESULT ColourOf(HDC dc, HWND control);
  const ControlSpec* SpecOf(HWND control) const;

  void Form_Load();
  void txtOrdner_Change();
  void OpenLink(const std::wstring& sURL);
  // Unpacks `sArchiv` into a folder the browser asks for.
  void UnpackArchive(const std::wstring& sArchiv);
  // One folder or file dropped on the window is opened once the drop is
  // over; several at once, or any during a run, are passed over.
  void OnDropFiles(HDROP drop);
  void ShowMessage(const std::wstring& text, MessageIcon icon);
  // Enter on a focused button or on the link presses it, as Space does.
  void PressFocused();
  void OnClose();

  Form1Table table_;
  int forced_dpi_;
  int dpi_ = 96;
  HWND window_ = nullptr;
  bool quit_when_closed_ = false;
  std::array<HWND, kForm1ControlCount> controls_{};
  // One font for the window and one per control, made for the current dpi.
  struct FontDeleter {
    void operator()(HFONT__* font) const { ::DeleteObject(font); }
  };
  using Font = std::unique_ptr<HFONT__, FontDeleter>;
  Font window_font_;
  std::array<Font, kForm1ControlCount> fonts_;
  HWND tooltip_ = nullptr;
  HICON folder_icon_ = nullptr;
  HBITMAP logo_ = nullptr;
  HWND focus_before_deactivation_ = nullptr;
  std::unique_ptr<ArchiveRun> run_;
  std::wstring dropped_;  // the path of the last drop, until it is opened
};

// The text of a control, as the window shows it.
std::wstring TextOf(HWND control);

}  // namespace ordnerpack::win32
