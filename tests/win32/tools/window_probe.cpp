// SPDX-License-Identifier: GPL-3.0-or-later
// window_probe [--wait SECONDS] [--class CLASS] [CAPTION]: finds a visible
// top-level window by its caption ("Eigene Datei-Archive erstellen" unless
// given), by its window class (the dialogs and message boxes are #32770),
// or by both, waiting for it up to SECONDS (10 unless given; 0 looks once),
// and prints what a test outside the program needs to know of it, in
// UTF-8, one tab-separated line each:
//   window  HWND  CLIENT_X  CLIENT_Y  CLIENT_WIDTH  CLIENT_HEIGHT  DPI  TITLE
//     the client area's origin on the screen and its size in pixels
//   control  HWND  PARENT_HWND  ID  CLASS  VISIBLE  ENABLED  LEFT  TOP  WIDTH  HEIGHT  TEXT
//     every child window, its children too, in the order the system keeps
//     them; LEFT and TOP are in the window's client coordinates, whatever
//     its parent; tabs and line breaks in TEXT are shown as \t and \n.
// Status 0 when found, 1 when no such window appeared, 2 for a wrong call.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

// Writes the bytes as they are: the C library would convert them to the
// console's code page.
void Print(const std::string& line) {
  DWORD written = 0;
  const std::string with_end = line + "\n";
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), with_end.data(), static_cast<DWORD>(with_end.size()),
            &written, nullptr);
}

std::wstring TextOf(HWND window) {
  // WM_GETTEXT reaches controls of another process too: the system copies
  // the text across.
  wchar_t text[1024] = {};
  SendMessageTimeoutW(window, WM_GETTEXT, sizeof text / sizeof text[0],
                      reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
  std::wstring shown;
  for (const wchar_t* c = text; *c != L'\0'; ++c) {
    if (*c == L'\t') {
      shown += L"\\t";
    } else if (*c == L'\n') {
      shown += L"\\n";
    } else if (*c != L'\r') {
      shown += *c;
    }
  }
  return shown;
}

std::string Handle(HWND window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
  return text;
}

HWND g_top = nullptr;

BOOL CALLBACK PrintControl(HWND control, LPARAM /*unused*/) {
  RECT rect{};
  GetWindowRect(control, &rect);
  // Screen to the top-level window's client coordinates, with its
  // right-to-left mirroring if it had any.
  MapWindowPoints(HWND_DESKTOP, g_top, reinterpret_cast<POINT*>(&rect), 2);
  wchar_t class_name[256] = {};
  GetClassNameW(control, class_name, sizeof class_name / sizeof class_name[0]);
  const std::string line = "control\t" + Handle(control) + "\t" + Handle(GetParent(control)) +
                           "\t" + std::to_string(GetDlgCtrlID(control)) + "\t" + Utf8(class_name) +
                           "\t" + (IsWindowVisible(control) ? "1" : "0") + "\t" +
                           (IsWindowEnabled(control) ? "1" : "0") + "\t" +
                           std::to_string(rect.left) + "\t" + std::to_string(rect.top) + "\t" +
                           std::to_string(rect.right - rect.left) + "\t" +
                           std::to_string(rect.bottom - rect.top) + "\t" + Utf8(TextOf(control));
  Print(line);
  return TRUE;
}

int DpiOfScreen() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi;
}

struct Wanted {
  const wchar_t* window_class;  // or nullptr: any
  const wchar_t* caption;       // or nullptr: any
  HWND found;
};

// The first visible top-level window in the system's order (the topmost
// first) that has the class and the caption asked for.
BOOL CALLBACK TakeIfWanted(HWND window, LPARAM wanted_pointer) {
  auto& wanted = *reinterpret_cast<Wanted*>(wanted_pointer);
  if (!IsWindowVisible(window)) return TRUE;
  wchar_t class_name[256] = {};
  GetClassNameW(window, class_name, sizeof class_name / sizeof class_name[0]);
  if (wanted.window_class != nullptr && std::wcscmp(class_name, wanted.window_class) != 0) {
    return TRUE;
  }
  if (wanted.caption != nullptr && TextOf(window) != wanted.caption) return TRUE;
  wanted.found = window;
  return FALSE;
}

HWND WaitForWindow(const wchar_t* window_class, const wchar_t* caption, double seconds) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (;;) {
    Wanted wanted{window_class, caption, nullptr};
    EnumWindows(TakeIfWanted, reinterpret_cast<LPARAM>(&wanted));
    if (wanted.found != nullptr) return wanted.found;
    if (GetTickCount64() >= end) return nullptr;
    Sleep(100);
  }
}

int Usage() {
  std::fprintf(stderr, "Aufruf: window_probe [--wait SEKUNDEN] [--class KLASSE] [TITEL]\n");
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The rectangles in the screen's real pixels, not scaled for a program
  // that knows no dpi.
  SetProcessDPIAware();
  double seconds = 10;
  std::wstring window_class;
  std::wstring caption;
  int next = 1;
  for (; next + 1 < argc && argv[next][0] == L'-'; next += 2) {
    if (std::wcscmp(argv[next], L"--wait") == 0) {
      seconds = std::wcstod(argv[next + 1], nullptr);
    } else if (std::wcscmp(argv[next], L"--class") == 0) {
      window_class = argv[next + 1];
    } else {
      return Usage();
    }
  }
  if (next < argc) caption = argv[next++];
  if (next != argc) return Usage();
  if (caption.empty() && window_class.empty()) caption = L"Eigene Datei-Archive erstellen";

  g_top = WaitForWindow(window_class.empty() ? nullptr : window_class.c_str(),
                        caption.empty() ? nullptr : caption.c_str(), seconds);
  if (g_top == nullptr) {
    std::fprintf(stderr, "window_probe: Kein Fenster »%s« erschienen.\n",
                 Utf8(caption.empty() ? window_class : caption).c_str());
    return 1;
  }
  POINT origin{0, 0};
  ClientToScreen(g_top, &origin);
  RECT client{};
  GetClientRect(g_top, &client);
  Print("window\t" + Handle(g_top) + "\t" + std::to_string(origin.x) + "\t" +
        std::to_string(origin.y) + "\t" + std::to_string(client.right) + "\t" +
        std::to_string(client.bottom) + "\t" + std::to_string(DpiOfScreen()) + "\t" +
        Utf8(TextOf(g_top)));
  EnumChildWindows(g_top, PrintControl, 0);
  return 0;
}
