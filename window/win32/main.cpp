// SPDX-License-Identifier: GPL-3.0-or-later
// ordnerpack.exe: the window on Windows, in German, or in English where the
// display language of Windows is not German.
#include <exception>

#include "platform/text/translate.h"
#include "platform/text/win32/utf16.h"
#include "platform/ui/win32/message_loop.h"
#include "platform/ui/win32/user_dialogs.h"
#include "platform/ui/win32/windows_api.h"
#include "window/win32/form1.h"

int WINAPI wWinMain(HINSTANCE /*program*/, HINSTANCE /*unused*/, PWSTR /*arguments*/,
                    int show_command) {
  ordnerpack::UseUserLanguage();
  try {
    ordnerpack::win32::Form1 form;
    form.QuitWhenClosed();
    form.Show(show_command);
    return ordnerpack::win32::RunMessageLoop();
  } catch (const std::exception& e) {
    // Nothing else can be shown when the window itself does not open.
    ::MessageBoxW(nullptr, ordnerpack::win32::ToWide(e.what()).c_str(),
                  ordnerpack::win32::ApplicationTitle().c_str(), MB_OK | MB_ICONERROR);
    return 1;
  }
}
