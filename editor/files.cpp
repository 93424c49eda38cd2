/*
 * Reads a draft file once through the console, then notes, parses and classifies that same text.
 * Failure at either step leaves the draft unset and gives a printable refusal. Comparing the note
 * with a later one from note_file shows whether the bytes changed.
 */
#include "editor/files.h"

#include <functional>

#include "draft/formats.h"
#include "draft/wif.h"

namespace volan::editor {

std::string printable(std::string_view text) {
  std::string out(text);
  // Without the cast, bytes from 128 up would be negative where char is signed, and UTF-8 letters
  // would become "?".
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return out;
}

FileNote note_of(std::string_view bytes) {
  // std::hash is repeatable only within one run, so notes must not be stored for another.
  return {FileNote::held, bytes.size(), std::hash<std::string_view>{}(bytes)};
}

FileNote note_file(Console& con, const std::string& name) {
  FileResult file = con.read_text_file(name, draft::max_draft_bytes);
  if (file.ok) return note_of(file.text);
  // Size and hash stay 0 here, so two unreadable notes compare equal.
  return {con.file_exists(name) ? FileNote::unreadable : FileNote::absent};
}

OpenedFile open_draft_file(Console& con, const std::string& name) {
  OpenedFile opened;
  FileResult file = con.read_text_file(name, draft::max_draft_bytes);
  if (!file.ok) {
    opened.refusal = printable(file.message);
    return opened;
  }
  opened.note = note_of(file.text);
  draft::ReadResult read = draft::parse_draft(file.text);
  if (!read.draft) {
    opened.refusal = printable(draft::describe(read.refusal, name));
    return opened;
  }
  // Known by the reader that took it, however the file begins.
  opened.wif = draft::format_of(file.text) == draft::Format::wif;
  opened.draft = std::move(read.draft);
  opened.warnings = std::move(read.warnings);
  return opened;
}

}  // namespace volan::editor
