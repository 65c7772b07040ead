// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "archive/format.h"
#include "platform/files/codepage.h"
#include "platform/files/error.h"

namespace ordnerpack {
namespace {

constexpr std::size_t kReadAhead = 256UL * 1024;
constexpr std::int64_t kBufferedContentLimit = 64LL * 1024;

// A stored name for messages: control characters and NUL as \xNN.
std::string PrintableStoredName(const std::string& stored) {
  std::string out;
  for (char c : Cp1252ToUtf8(stored)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

ArchiveReader::ArchiveReader(std::string archive)
    : archive_(std::move(archive)),
      read_failed_("Die Archivdatei " + Quoted(DisplayName(archive_)) +
                   " kann nicht gelesen werden") {
  const std::string& what = read_failed_;
  handle_ = FileHandle(::open(archive_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!handle_.valid()) ThrowSystemError(what, errno);
  struct stat st {};
  if (::fstat(handle_.get(), &st) != 0) ThrowSystemError(what, errno);
  if (!S_ISREG(st.st_mode)) throw Error(what + ": Sie ist keine gewöhnliche Datei.");
  size_ = st.st_size;
}

void ArchiveReader::ThrowDamaged(const std::string& what) const {
  throw Error("Das Archiv " + Quoted(DisplayName(archive_)) + " ist beschädigt: " + what + ".");
}

std::string ArchiveReader::EntryLabel(const std::string& name) const {
  std::string label = "Eintrag " + std::to_string(number_) + " von " + std::to_string(count_);
  if (!name.empty()) label += " (" + Quoted(name) + ")";
  return label;
}

const char* ArchiveReader::Peek(std::size_t n) {
  const bool inside =
      position_ >= buffer_start_ && position_ + static_cast<std::int64_t>(n) <=
                                        buffer_start_ + static_cast<std::int64_t>(buffer_length_);
  if (!inside) {
    buffer_.resize(std::max(n, kReadAhead));
    buffer_start_ = position_;
    buffer_length_ = ReadAt(handle_.get(), buffer_.data(), buffer_.size(), position_, read_failed_);
    if (buffer_length_ < n) ThrowDamaged("Die Datei endet vorzeitig");
  }
  return buffer_.data() + (position_ - buffer_start_);
}

std::int32_t ArchiveReader::ReadCount() {
  if (Remaining() < kCountSize) ThrowDamaged("Die Anzahl der Einträge fehlt");
  count_ = DecodeInt32(Peek(kCountSize));
  position_ += kCountSize;
  if (count_ < 0) {
    ThrowDamaged("Die Anzahl der Einträge ist negativ (" + std::to_string(count_) + ")");
  }
  const std::int64_t smallest_entry = kNameLengthSize + kContentLengthSize;
  if (count_ > Remaining() / smallest_entry) {
    ThrowDamaged("Es gibt " + std::to_string(count_) + (count_ == 1 ? " Eintrag" : " Einträge") +
                 " an, ist dafür aber viel zu kurz");
  }
  return count_;
}

ArchiveEntry ArchiveReader::ReadEntryHeader(std::int32_t number) {
  number_ = number;
  if (Remaining() < kNameLengthSize) {
    ThrowDamaged(EntryLabel() + " ist unvollständig: Die Länge des Namens fehlt");
  }
  const std::int16_t name_length = DecodeInt16(Peek(kNameLengthSize));
  position_ += kNameLengthSize;
  if (name_length < 0) {
    ThrowDamaged(EntryLabel() + " hat eine negative Namenslänge (" + std::to_string(name_length) +
                 ")");
  }
  if (Remaining() < name_length) {
    ThrowDamaged("Der Name von " + EntryLabel() + " ist unvollständig (" +
                 std::to_string(name_length) + " Bytes angegeben, " + std::to_string(Remaining()) +
                 " vorhanden)");
  }
  const std::string stored = name_length > 0
                                 ? std::string(Peek(static_cast<std::size_t>(name_length)),
                                               static_cast<std::size_t>(name_length))
                                 : std::string();
  position_ += name_length;
  const std::string shown = PrintableStoredName(stored);
  if (Remaining() < kContentLengthSize) {
    ThrowDamaged(EntryLabel(shown) + " ist unvollständig: Die Länge des Inhalts fehlt");
  }
  const std::int32_t content_length = DecodeInt32(Peek(kContentLengthSize));
  position_ += kContentLengthSize;
  if (content_length < 0) {
    ThrowDamaged(EntryLabel(shown) + " hat eine negative Inhaltslänge (" +
                 std::to_string(content_length) + ")");
  }
  if (Remaining() < content_length) {
    ThrowDamaged("Der Inhalt von " + EntryLabel(shown) + " ist unvollständig (" +
                 std::to_string(content_length) + " Bytes angegeben, " +
                 std::to_string(Remaining()) + " vorhanden)");
  }
  if (!IsSafeStoredName(stored)) {
    throw Error("Das Archiv " + Quoted(DisplayName(archive_)) + " enthält in " + EntryLabel() +
                " den unzulässigen Dateinamen " + Quoted(shown) +
                "; es wird nichts außerhalb des Zielordners geschrieben.");
  }
  return ArchiveEntry{Cp1252ToUtf8(stored), content_length};
}

void ArchiveReader::SkipContent(const ArchiveEntry& entry) { position_ += entry.content_length; }

void ArchiveReader::CopyContentTo(const ArchiveEntry& entry, int out_fd,
                                  const std::string& write_what, const BlockHook& between_blocks) {
  const std::int64_t length = entry.content_length;
  if (length <= kBufferedContentLimit) {
    if (length > 0) {
      WriteAll(out_fd, Peek(static_cast<std::size_t>(length)), static_cast<std::size_t>(length),
               write_what);
    }
  } else {
    // Whatever the read-ahead already holds goes out first; CopyRange copies the rest.
    const std::int64_t buffered = std::max<std::int64_t>(
        0, buffer_start_ + static_cast<std::int64_t>(buffer_length_) - position_);
    const std::int64_t from_buffer = std::min(buffered, length);
    if (from_buffer > 0) {
      WriteAll(out_fd, buffer_.data() + (position_ - buffer_start_),
               static_cast<std::size_t>(from_buffer), write_what);
    }
    CopyRange(handle_.get(), position_ + from_buffer, out_fd, length - from_buffer, read_failed_,
              write_what, between_blocks);
  }
  position_ += length;
}

void ListArchiv(const std::string& sArchiv, const std::function<void(const ListedEntry&)>& visit) {
  ArchiveReader reader(sArchiv);
  const std::int32_t count = reader.ReadCount();
  for (std::int32_t i = 1; i <= count; ++i) {
    auto entry = reader.ReadEntryHeader(i);
    reader.SkipContent(entry);
    visit(ListedEntry{std::move(entry.name), entry.content_length});
  }
}

std::vector<ListedEntry> ListArchiv(const std::string& sArchiv) {
  std::vector<ListedEntry> entries;
  ListArchiv(sArchiv, [&entries](const ListedEntry& entry) { entries.push_back(entry); });
  return entries;
}

}  // namespace ordnerpack
