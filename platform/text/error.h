// SPDX-License-Identifier: GPL-3.0-or-later
// Failures of the file services and of the archive engine. Every failure
// carries a finished message in the user's language (German originals) that names what failed and
// which file; callers show it as it is.
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace ordnerpack {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The caller asked to stop a running operation (window closed, a signal);
// also raised by a wait for input that a stop signal ended.
class CancelledError : public Error {
 public:
  using Error::Error;
};

// Text for an error number of the system (errno on POSIX, a Win32 error
// code on Windows), in the words a German desktop uses, translated.
std::string SystemErrorText(int errnum);

// A failure of the system that the engine does not name itself (a thread or
// a lock the system refused), as a message in the user's language rather
// than the library's English.
std::string SystemFailureText(const std::system_error& failure);

// "»name«" as used in every message.
std::string Quoted(const std::string& name);

// Throws "<what>: <reason>." for an error number of the system; every
// message ends with a full stop.
[[noreturn]] void ThrowSystemError(const std::string& what, int errnum);

}  // namespace ordnerpack
