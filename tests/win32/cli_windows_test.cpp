// SPDX-License-Identifier: GPL-3.0-or-later
// ordnerpack-cli.exe on Windows: arguments as typed (no wildcard expanded),
// paths with "\" and "/" and drive letters, binary standard streams, a
// hidden archive read, the display language where the environment says
// nothing, and what a killed run leaves.
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "tests/support/cli_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/win32/wide.h"

namespace ordnerpack {
namespace {

using testing::ArchiveBytes;
using testing::ChildOptions;
using testing::CliRun;
using testing::FolderNames;
using testing::ReadFile;
using testing::Wide;
using testing::WriteFile;
using Names = std::vector<std::string>;

// A run started by hand: the command line as given, standard streams on the
// given handles, the environment without the given variables.
struct Started {
  HANDLE process = nullptr;
  int Wait() const {
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    ::CloseHandle(process);
    return static_cast<int>(code);
  }
};

Started Start(const std::wstring& command_line, HANDLE in, HANDLE out, HANDLE err,
              const std::string& folder = "", const std::vector<std::wstring>& unset = {}) {
  for (const HANDLE h : {in, out, err}) ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, 1);
  std::wstring environment;
  wchar_t* block = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring text = entry;
    bool keep = true;
    for (const auto& name : unset) keep = keep && text.rfind(name + L"=", 0) != 0;
    if (keep) environment += text + L'\0';
  }
  ::FreeEnvironmentStringsW(block);
  environment += L'\0';
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  std::wstring line = command_line;
  const std::wstring cwd = Wide(folder);
  EXPECT_NE(
      ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                       environment.data(), cwd.empty() ? nullptr : cwd.c_str(), &startup, &process),
      0);
  ::CloseHandle(process.hThread);
  for (const HANDLE h : {in, out, err}) ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
  return Started{process.hProcess};
}

HANDLE Open(const std::string& path, bool write) {
  return ::CreateFileW(Wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::wstring Program() { return L"\"" + Wide(ORDNERPACK_CLI) + L"\""; }

// "C:\x\y" for "C:/x/y": a path as a Windows user types it.
std::string Backslashed(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

class CliWindowsTest : public testing::CliFixture {
 protected:
  // Runs `arguments` (as one command line, typed) with stdout and stderr in
  // files; returns the exit status.
  CliRun Typed(const std::wstring& arguments, const std::string& folder = "",
               const std::vector<std::wstring>& unset = {}) {
    const HANDLE in = Open("NUL", false);
    const HANDLE out = Open(io_ / "out", true);
    const HANDLE err = Open(io_ / "err", true);
    const int code = Start(Program() + L" " + arguments, in, out, err, folder, unset).Wait();
    for (const HANDLE h : {in, out, err}) ::CloseHandle(h);
    CliRun run;
    run.end.exit_code = code;
    run.out = ReadFile(io_ / "out");
    run.err = ReadFile(io_ / "err");
    return run;
  }
};

TEST_F(CliWindowsTest, AMaskReachesTheProgramAsTypedNotAsFileNames) {
  WriteFile(source_ + "/a.txt", "1");
  WriteFile(source_ + "/b.txt", "2");
  WriteFile(source_ + "/c.doc", "3");
  // Typed in cmd.exe in the folder itself, without quotes: a C runtime that
  // expands wildcards would hand over a.txt and b.txt.
  const CliRun run = Typed(L"pack -m *.txt . \"" + Wide(archive_) + L"\"", source_);
  EXPECT_EQ(run.end.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "2 Dateien in Archivdatei " + archive_ + " gepackt!\n");
  const CliRun list = Typed(L"list \"" + Wide(archive_) + L"\" *.txt", source_);
  EXPECT_EQ(list.out, "1\ta.txt\n1\tb.txt\n");
}

TEST_F(CliWindowsTest, PathsTakeBackslashesSlashesAndDriveLetters) {
  WriteFile(source_ + "/Größe €.txt", "12345");
  const std::string archive = Backslashed(archive_);  // "C:\...\archiv.dat"
  ASSERT_EQ(archive[1], ':');
  CliRun pack = Typed(L"pack \"" + Wide(Backslashed(source_)) + L"\" \"" + Wide(archive) + L"\"");
  EXPECT_EQ(pack.end.exit_code, 0) << pack.err;
  EXPECT_EQ(pack.out, "1 Dateien in Archivdatei " + archive + " gepackt!\n");
  // Relative, with both separators, from the folder above.
  const CliRun unpack = Typed(L"unpack archiv.dat ziel\\", tmp_.path());
  EXPECT_EQ(unpack.end.exit_code, 0) << unpack.err;
  EXPECT_EQ(unpack.out, "1 Dateien nach ziel\\ extrahiert!\n");
  EXPECT_EQ(ReadFile(dest_ + "/Größe €.txt"), "12345");
  // The same, drive-relative: "C:archiv.dat" in the current folder of C:.
  const std::string drive = tmp_.path().substr(0, 2);
  const CliRun list = Typed(Wide("list " + drive + "archiv.dat"), tmp_.path());
  EXPECT_EQ(list.out, "5\tGröße €.txt\n");
}

TEST_F(CliWindowsTest, AHiddenArchiveIsRead) {
  WriteFile(archive_, ArchiveBytes({{"a.txt", "abc"}}));
  ASSERT_NE(::SetFileAttributesW(Wide(archive_).c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
  const CliRun run = Cli({"unpack", archive_, dest_});
  EXPECT_EQ(run.end.exit_code, 0) << run.err;
  EXPECT_EQ(ReadFile(dest_ + "/a.txt"), "abc");
  EXPECT_EQ(Cli({"list", archive_}).out, "3\ta.txt\n");
}

TEST_F(CliWindowsTest, StandardStreamsCarryArchivesByteForByte) {
  // Line ends and the byte 0x1A, which a text-mode stream takes as its end.
  const std::string content = std::string(
                                  "eins\r\nzwei\n\x1A"
                                  "drei\r",
                                  15) +
                              std::string(1, '\0');
  WriteFile(source_ + "/a.bin", content);
  const CliRun pack = Cli({"-q", "pack", source_, "-"});
  EXPECT_EQ(pack.end.exit_code, 0) << pack.err;
  EXPECT_EQ(pack.out, ArchiveBytes({{"a.bin", content}}));
  WriteFile(io_ / "in.dat", pack.out);
  ChildOptions from_file;
  from_file.stdin_path = io_ / "in.dat";
  const CliRun unpack = Cli({"unpack", "-", dest_}, from_file);
  EXPECT_EQ(unpack.end.exit_code, 0) << unpack.err;
  EXPECT_EQ(ReadFile(dest_ + "/a.bin"), content);
}

TEST_F(CliWindowsTest, AnArchiveRoundTripsThroughAPipeBetweenTwoRuns) {
  WriteFile(source_ + "/Größe.txt", "12345");
  std::string binary(300000, '\0');
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 131 % 251);
  WriteFile(source_ + "/gross.bin", binary);
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_NE(::CreatePipe(&read_end, &write_end, nullptr, 0), 0);
  const HANDLE none = Open("NUL", false);
  const HANDLE pack_err = Open(io_ / "pack-err", true);
  const HANDLE out = Open(io_ / "out", true);
  const HANDLE err = Open(io_ / "err", true);
  const Started pack =
      Start(Program() + L" -q pack \"" + Wide(source_) + L"\" -", none, write_end, pack_err);
  ::CloseHandle(write_end);
  const Started unpack =
      Start(Program() + L" unpack - \"" + Wide(dest_) + L"\"", read_end, out, err);
  ::CloseHandle(read_end);
  EXPECT_EQ(pack.Wait(), 0);
  EXPECT_EQ(unpack.Wait(), 0);
  for (const HANDLE h : {none, pack_err, out, err}) ::CloseHandle(h);
  EXPECT_EQ(ReadFile(io_ / "out"), "2 Dateien nach " + dest_ + " extrahiert!\n")
      << ReadFile(io_ / "err");
  EXPECT_EQ(ReadFile(dest_ + "/Größe.txt"), "12345");
  EXPECT_EQ(ReadFile(dest_ + "/gross.bin"), binary);
}

TEST_F(CliWindowsTest, WhereTheEnvironmentNamesNoLanguageTheDisplayLanguageDecides) {
  // Without a locale, Wine gives a program the display language English (US).
  const std::vector<std::wstring> unset{L"LC_ALL", L"LC_MESSAGES", L"LANG", L"LANGUAGE"};
  const CliRun help = Typed(L"--help", "", unset);
  EXPECT_EQ(help.out.rfind("Usage:\n", 0), 0u) << help.out;
  // A locale in the environment goes first: C.UTF-8 is German.
  EXPECT_EQ(Cli({"--help"}).out.rfind("Aufruf:\n", 0), 0u);
}

TEST_F(CliWindowsTest, AKilledUnpackLeavesNoFileCutShortUnderItsName) {
  const std::string big(8 << 20, 'x');
  const std::string archive = ArchiveBytes({{"klein.txt", "1"}, {"gross.bin", big}});
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_NE(::CreatePipe(&read_end, &write_end, nullptr, 0), 0);
  const HANDLE out = Open(io_ / "out", true);
  const HANDLE err = Open(io_ / "err", true);
  const Started unpack =
      Start(Program() + L" unpack - \"" + Wide(dest_) + L"\"", read_end, out, err);
  ::CloseHandle(read_end);
  // Half the large entry, then the run is killed while it waits for more.
  const std::size_t half = archive.size() - big.size() / 2;
  DWORD written = 0;
  ASSERT_NE(::WriteFile(write_end, archive.data(), static_cast<DWORD>(half), &written, nullptr), 0);
  for (int i = 0; i < 500 && !testing::Exists(dest_ + "/klein.txt"); ++i) ::Sleep(10);
  ::Sleep(200);
  ::TerminateProcess(unpack.process, 9);
  EXPECT_EQ(unpack.Wait(), 9);
  ::CloseHandle(write_end);
  for (const HANDLE h : {out, err}) ::CloseHandle(h);
  EXPECT_EQ(ReadFile(dest_ + "/klein.txt"), "1");
  EXPECT_FALSE(testing::Exists(dest_ + "/gross.bin"));
  for (const auto& name : FolderNames(dest_)) {
    EXPECT_TRUE(name == "klein.txt" || name.rfind("~ordnerpack-", 0) == 0) << name;
  }
}

}  // namespace
}  // namespace ordnerpack
