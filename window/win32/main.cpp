// SPDX-License-Identifier: GPL-3.0-or-later
// ordnerpack.exe: the window on Windows, in German, or in English where the
// display language of Windows is not German.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "platform/text/translate.h"
#include "platform/text/win32/utf16.h"
#include "platform/ui/win32/message_loop.h"
#include "platform/ui/win32/user_dialogs.h"
#include "platform/ui/win32/windows_api.h"
#include "window/win32/form1.h"

namespace {

// The program's arguments, without its own name, as the system splits its
// command line.
std::vector<std::wstring> Arguments() {
  int count = 0;
  LPWSTR* split = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (split == nullptr) return {};
  std::vector<std::wstring> arguments(split + std::min(count, 1), split + count);
  ::LocalFree(split);
  return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE /*program*/, HINSTANCE /*unused*/, PWSTR /*arguments*/,
                    int show_command) {
  ordnerpack::UseUserLanguage();
  try {
    ordnerpack::win32::Form1 form;
    form.QuitWhenClosed();
    form.Show(show_command);
    form.OpenArguments(Arguments());
    return ordnerpack::win32::RunMessageLoop();
  } catch (const std::exception& e) {
    // Nothing else can be shown when the window itself does not open.
    ::MessageBoxW(nullptr, ordnerpack::win32::ToWide(e.what()).c_str(),
                  ordnerpack::win32::ApplicationTitle().c_str(), MB_OK | MB_ICONERROR);
    return 1;
  }
}
