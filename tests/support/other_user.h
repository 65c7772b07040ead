// SPDX-License-Identifier: GPL-3.0-or-later
// Another user to run a program as. The build may live where no other user
// can reach it (a clone in a 0700 home), so that user gets a folder of its
// own under /tmp, reachable through 0755 folders only, with a copy of each
// program it runs and the files it works on.
#pragma once

#include <memory>
#include <string>

#include "tests/support/temp_folder.h"

namespace ordnerpack::testing {

class OtherUser {
 public:
  // The user "nobody" (65534), when this process may become it; otherwise
  // nothing, and `why_not` says why, for the skip message.
  static std::unique_ptr<OtherUser> Find(std::string& why_not);

  // The user and group id, for ChildOptions::user.
  unsigned id() const { return kNobody; }
  // A folder under /tmp that the user can reach and read; files for it go
  // here.
  const std::string& folder() const { return folder_.path(); }
  std::string operator/(const std::string& name) const { return folder_ / name; }
  // A copy of `program` in folder() that the user may run.
  std::string Reachable(const std::string& program) const;

 private:
  static constexpr unsigned kNobody = 65534;
  OtherUser();
  TempFolder folder_;
};

}  // namespace ordnerpack::testing
