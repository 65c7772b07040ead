// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/win32/message_loop.h"

namespace ordnerpack::win32 {
namespace {

// Both loops take messages from the thread's queue and hand them to DispatchOne, while this flag
// remembers the wait pointer for windows that ask.
bool g_wait_pointer = false;

}  // namespace

void DispatchOne(MSG& message) {
  HWND root = message.hwnd != nullptr ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  // A message the dialog manager has handled must not be dispatched a second time.
  if (root != nullptr && ::IsDialogMessageW(root, &message)) return;
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

int RunMessageLoop() {
  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) DispatchOne(message);
  return static_cast<int>(message.wParam);
}

void PumpMessages() {
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      // PM_REMOVE took WM_QUIT off the queue; pumping on would swallow the reposted one.
      return;
    }
    DispatchOne(message);
  }
}

void SetWaitPointer() {
  g_wait_pointer = true;
  ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
}

void SetDefaultPointer() {
  g_wait_pointer = false;
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
}

bool WaitPointerShown() { return g_wait_pointer; }

}  // namespace ordnerpack::win32
