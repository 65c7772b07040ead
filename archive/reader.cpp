// SPDX-License-Identifier: GPL-3.0-or-later
#include "archive/reader.h"

#include "archive/format.h"
#include "platform/text/codepage.h"
#include "platform/text/error.h"
#include "platform/text/file_names.h"
#include "platform/text/translate.h"

namespace ordnerpack {

ArchiveReader::ArchiveReader(ByteSource& archive, std::string shown)
    : in_(archive), shown_(std::move(shown)) {}

void ArchiveReader::ThrowDamaged(const std::string& what) const {
  // TRANSLATORS: %1 is the archive's quoted name, %2 what is wrong with it.
  throw Error(Format(Tr("Das Archiv %1 ist beschädigt: %2."), {Quoted(shown_), what}));
}

void ArchiveReader::ThrowEndsEarly() const { ThrowDamaged(Tr("Die Datei endet vorzeitig")); }

std::string ArchiveReader::EntryLabel(const std::string& name) const {
  std::string label =
      // TRANSLATORS: names an entry of an archive in messages: %1 is its number, %2 the number
      // of entries.
      Format(Tr("Eintrag %1 von %2"), {std::to_string(number_), std::to_string(count_)});
  if (!name.empty()) label += " (" + Quoted(name) + ")";
  return label;
}

bool ArchiveReader::HoldsLess(std::int64_t length) const {
  const auto remaining = in_.remaining();
  return remaining && *remaining < length;
}

const char* ArchiveReader::Peek(std::size_t n) {
  const std::string_view bytes = in_.Peek(n);
  if (bytes.size() < n) ThrowEndsEarly();
  return bytes.data();
}

std::int32_t ArchiveReader::ReadCount() {
  if (HoldsLess(kCountSize)) ThrowDamaged(Tr("Die Anzahl der Einträge fehlt"));
  count_ = DecodeInt32(Peek(kCountSize));
  in_.Consume(kCountSize);
  // A negative count is damage: such an archive is refused as damaged
  // rather than unpacked as no entries and reported as "-3 files".
  if (count_ < 0) {
    // TRANSLATORS: %1 is the count the archive gives.
    ThrowDamaged(Format(Tr("Die Anzahl der Einträge ist negativ (%1)"), {std::to_string(count_)}));
  }
  const std::int64_t smallest_entry = kNameLengthSize + kContentLengthSize;
  if (const auto remaining = in_.remaining(); remaining && count_ > *remaining / smallest_entry) {
    // TRANSLATORS: "Es gibt ... an" means "it gives"; %1 is the count the
    // archive gives.
    ThrowDamaged(Format(TrN("Es gibt %1 Eintrag an, ist dafür aber viel zu kurz",
                            "Es gibt %1 Einträge an, ist dafür aber viel zu kurz",
                            static_cast<unsigned long>(count_)),
                        {std::to_string(count_)}));
  }
  return count_;
}

ArchiveEntry ArchiveReader::ReadEntryHeader(std::int32_t number) {
  number_ = number;
  if (HoldsLess(kNameLengthSize)) {
    // TRANSLATORS: %1 names the entry, as in "Eintrag 3 von 5".
    ThrowDamaged(Format(Tr("%1 ist unvollständig: Die Länge des Namens fehlt"), {EntryLabel()}));
  }
  const std::int16_t name_length = DecodeInt16(Peek(kNameLengthSize));
  in_.Consume(kNameLengthSize);
  if (name_length < 0) {
    // TRANSLATORS: %1 names the entry, %2 is the length it gives.
    ThrowDamaged(Format(Tr("%1 hat eine negative Namenslänge (%2)"),
                        {EntryLabel(), std::to_string(name_length)}));
  }
  if (HoldsLess(name_length)) {
    // TRANSLATORS: %1 names the entry, %2 is the length it gives, %3 how
    // many bytes are left.
    ThrowDamaged(
        Format(Tr("Der Name von %1 ist unvollständig (%2 Bytes angegeben, %3 vorhanden)"),
               {EntryLabel(), std::to_string(name_length), std::to_string(*in_.remaining())}));
  }
  const auto length = static_cast<std::size_t>(name_length);
  const std::string stored = length > 0 ? std::string(Peek(length), length) : std::string();
  in_.Consume(length);
  std::string name = Cp1252ToUtf8(stored);
  // The name as messages show it; only a damaged entry needs it.
  const auto shown = [&name] { return DisplayName(name); };
  if (HoldsLess(kContentLengthSize)) {
    ThrowDamaged(
        // TRANSLATORS: %1 names the entry, as in "Eintrag 3 von 5".
        Format(Tr("%1 ist unvollständig: Die Länge des Inhalts fehlt"), {EntryLabel(shown())}));
  }
  const std::int32_t content_length = DecodeInt32(Peek(kContentLengthSize));
  in_.Consume(kContentLengthSize);
  if (content_length < 0) {
    // TRANSLATORS: %1 names the entry, %2 is the length it gives.
    ThrowDamaged(Format(Tr("%1 hat eine negative Inhaltslänge (%2)"),
                        {EntryLabel(shown()), std::to_string(content_length)}));
  }
  if (HoldsLess(content_length)) {
    ThrowDamaged(Format(
        // TRANSLATORS: %1 names the entry, %2 is the length it gives, %3 how many bytes are
        // left.
        Tr("Der Inhalt von %1 ist unvollständig (%2 Bytes angegeben, %3 vorhanden)"),
        {EntryLabel(shown()), std::to_string(content_length), std::to_string(*in_.remaining())}));
  }
  // A name the system would take as a device or as another name (Windows)
  // is refused like a path.
  if (!IsSafeStoredName(stored) || !IsPlainFileNameHere(name)) {
    // TRANSLATORS: %1 is the archive's quoted name, %2 names the entry, %3 is
    // the quoted file name it holds.
    throw Error(Format(Tr("Das Archiv %1 enthält in %2 den unzulässigen Dateinamen %3; es wird "
                          "nichts außerhalb des Zielordners geschrieben."),
                       {Quoted(shown_), EntryLabel(), Quoted(shown())}));
  }
  return ArchiveEntry{std::move(name), content_length};
}

void ArchiveReader::SkipContent(const ArchiveEntry& entry) {
  if (in_.Skip(entry.content_length) < entry.content_length) ThrowEndsEarly();
}

void ArchiveReader::CopyContentTo(const ArchiveEntry& entry, ByteSink& out,
                                  const BlockHook& between_blocks) {
  const std::int64_t length = entry.content_length;
  if (length <= kBufferedContentLimit) {
    if (length > 0) {
      const auto n = static_cast<std::size_t>(length);
      out.Write(Peek(n), n);
      in_.Consume(n);
    }
    return;
  }
  if (in_.CopyTo(out, length, between_blocks) < length) ThrowEndsEarly();
}

std::string_view ArchiveReader::ReadBufferedContent(const ArchiveEntry& entry) {
  const auto n = static_cast<std::size_t>(entry.content_length);
  if (n == 0) return {};
  const char* bytes = Peek(n);
  in_.Consume(n);
  return {bytes, n};
}

void ListArchiv(ByteSource& archive, const std::string& shown,
                const std::function<void(const ArchiveEntry&)>& visit) {
  ArchiveReader reader(archive, shown);
  const std::int32_t count = reader.ReadCount();
  for (std::int32_t i = 1; i <= count; ++i) {
    const ArchiveEntry entry = reader.ReadEntryHeader(i);
    reader.SkipContent(entry);
    visit(entry);
  }
}

}  // namespace ordnerpack
