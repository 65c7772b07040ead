// What the archive operations take from the window that runs them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/error.h"
#include "platform/message_icon.h"

namespace ordnerpack {

class WindowServices {
 public:
  virtual ~WindowServices() = default;

  // Sent once after each file: position, lowest and highest position, and
  // whether the percentage is drawn.
  virtual void ReportProgress(std::int32_t nValue, std::int32_t nMin, std::int32_t nMax,
                              bool bShowPercent) = 0;
  // Lets the window process its pending events, then returns.
  virtual void PumpEvents() = 0;
  // A modal message titled with the application's title, with one OK button.
  virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;
  // Asked after every pump; true stops the running operation (CancelledError).
  virtual bool CancelRequested() const { return false; }
};

// Gives the window its turn, then stops the operation (CancelledError with
// `cancelled_text`) if the window asked for that meanwhile.
inline void PumpAndCheckCancel(WindowServices& services, const char* cancelled_text) {
  services.PumpEvents();
  if (services.CancelRequested()) throw CancelledError(cancelled_text);
}

}  // namespace ordnerpack
