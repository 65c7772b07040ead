// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/other_user.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace ordnerpack::testing {
namespace {

// Whether a child may switch to `id`: only root may, and only where the id
// is mapped (a user namespace may map no other user).
bool MayBecome(unsigned id) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(::setgid(id) == 0 && ::setuid(id) == 0 ? 0 : 1);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace

OtherUser::OtherUser() : folder_("/tmp") {
  if (::chmod(folder_.path().c_str(), 0755) != 0) throw std::runtime_error("chmod failed");
}

std::unique_ptr<OtherUser> OtherUser::Find(std::string& why_not) {
  if (::geteuid() != 0) {
    why_not = "cannot run here: running as another user needs root";
    return nullptr;
  }
  if (!MayBecome(kNobody)) {
    why_not = "cannot run here: this root cannot become user 65534 (a user namespace?)";
    return nullptr;
  }
  return std::unique_ptr<OtherUser>(new OtherUser());
}

std::string OtherUser::Reachable(const std::string& program) const {
  std::string copy = folder_ / std::filesystem::path(program).filename().string();
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
  if (::chmod(copy.c_str(), 0755) != 0) throw std::runtime_error("chmod failed: " + copy);
  return copy;
}

}  // namespace ordnerpack::testing
