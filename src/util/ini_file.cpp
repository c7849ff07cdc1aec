/*
 * Splits the text of a key file into lines, each held apart from its own line end, and records
 * which of them are section headers. Lookups go through that list of header indices to a section's
 * range of lines, then scan the range for the key. A write either replaces one line's text and end
 * or inserts lines, and the header indices are shifted along with them. Joining the lines again
 * gives back the bytes of those no write has touched.
 */
#include "util/ini_file.h"

#include <algorithm>
#include <cerrno>

#include "util/errors.h"
#include "util/filedir.h"
#include "util/safe_write.h"
#include "util/split_text.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool IsBlankLine(std::string_view line) { return TrimBlanks(line).empty(); }

// The name of a section header line ("[name]", the "]" optional), or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
  const std::string_view text = TrimBlanks(line);
  if (!text.starts_with('[')) return std::nullopt;
  // Without a "]", find gives npos and substr takes the rest of the line, so "[a" and "[ a ] x"
  // both name "a".
  const std::string_view inside = text.substr(1);
  return TrimBlanks(inside.substr(0, inside.find(']')));
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool IsQuoted(std::string_view s) {
  // The size test keeps a lone quotation mark, whose front and back are the same character, from
  // counting as a pair.
  return s.size() >= 2 && IsQuote(s.front()) && s.back() == s.front();
}

}  // namespace

IniFile::IniFile(std::string_view text, IniDialect dialect) : dialect_(dialect) {
  // Editors that save UTF-8 may put a byte-order mark first; it belongs to no line, and left in
  // it would hide the first section's header.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) {
    byteOrderMark_ = kByteOrderMark;
    text.remove_prefix(kByteOrderMark.size());
  }
  ForEachLine(text, [this](std::string_view line, std::string_view end) {
    // Must run before the push: the size is then the index this line is about to get.
    if (SectionName(line)) headers_.push_back(lines_.size());
    lines_.push_back({std::string(line), std::string(end)});
  });
}

IniFile IniFile::Open(const std::string& fileName) {
  try {
    return IniFile(ReadWholeFile(fileName, nullptr, kMaxBytes));
  } catch (const IoError& e) {
    if (e.errorCode() == ENOENT) return IniFile();
    throw;
  }
}

bool IniFile::SameName(std::string_view a, std::string_view b) const {
  return dialect_ == IniDialect::kIni ? EqualsAsciiNoCase(a, b) : a == b;
}

std::optional<IniFile::Span> IniFile::FindSection(std::string_view section) const {
  for (std::size_t h = 0; h < headers_.size(); ++h) {
    // The dereference relies on headers_ holding only lines for which SectionName gives a name.
    if (SameName(*SectionName(lines_[headers_[h]].text), TrimBlanks(section))) {
      // With headers at 0 and 4 in nine lines, the spans are [1, 4) and [5, 9).
      return Span{headers_[h] + 1, h + 1 < headers_.size() ? headers_[h + 1] : lines_.size()};
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> IniFile::FindKey(const Span& span, std::string_view key) const {
  for (std::size_t i = span.begin; i < span.end; ++i) {
    const std::string_view text = lines_[i].text;
    const std::size_t eq = text.find('=');
    if (eq != std::string_view::npos && SameName(TrimBlanks(text.substr(0, eq)), TrimBlanks(key))) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
  const auto span = FindSection(section);
  if (!span) return std::nullopt;
  const auto line = FindKey(*span, key);
  if (!line) return std::nullopt;
  const std::string_view text = lines_[*line].text;
  std::string_view value = TrimBlanks(text.substr(text.find('=') + 1));
  if (dialect_ == IniDialect::kIni && IsQuoted(value)) value = value.substr(1, value.size() - 2);
  return std::string(value);
}

void IniFile::InsertLine(std::size_t at, std::string text) {
  // The line before may have been the file's last, without a line end of its own.
  if (at > 0 && lines_[at - 1].end.empty()) lines_[at - 1].end = kLineEnd;
  // Worked out before the text is moved into the new line.
  const bool header = SectionName(text).has_value();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                Line{std::move(text), std::string(kLineEnd)});
  // headers_ stays sorted: each index at or after the insertion point moves up by one. With
  // headers {0, 4}, a key inserted at 4 gives {0, 5}, so the new line falls in the first section.
  const auto later = std::lower_bound(headers_.begin(), headers_.end(), at);
  for (auto h = later; h != headers_.end(); ++h) ++*h;
  if (header) headers_.insert(later, at);
}

void IniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  const std::string_view sectionName = TrimBlanks(section), keyName = TrimBlanks(key);
  // Such names would read back differently: "a]b" as section "a", "a=b" as key "a", and a key line
  // starting with "[" as a header. Both checks come before any change, so a throw leaves the lines
  // as they were.
  if (sectionName.empty() || keyName.empty() ||
      sectionName.find_first_of("]\r\n") != std::string_view::npos ||
      keyName.find_first_of("=\r\n") != std::string_view::npos || keyName.starts_with('[')) {
    throw Error(Message(MessageKind::kNotAnIniKey, {section, key}));
  }
  if (value.find_first_of(kLineEnd) != std::string_view::npos) {
    throw Error(Message(MessageKind::kIniValueWithLineBreak, {section, key}));
  }
  std::string stored(value);
  // Value() strips one pair under kIni, so "x" with its own quotation marks is stored as ""x"".
  if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || IsQuoted(value))) {
    stored = '"' + stored + '"';
  }

  if (const auto span = FindSection(section)) {
    if (const auto line = FindKey(*span, key)) {
      Line& found = lines_[*line];
      found.text =
          std::string(TrimBlanks(std::string_view(found.text).substr(0, found.text.find('=')))) +
          '=' + stored;
      found.end = kLineEnd;
      return;
    }
    // Stepping back over trailing blank lines keeps them between the sections; in an empty section
    // the line lands right below the header.
    std::size_t at = span->end;
    while (at > span->begin && IsBlankLine(lines_[at - 1].text)) --at;
    InsertLine(at, std::string(keyName) + '=' + stored);
    return;
  }
  if (!lines_.empty() && !IsBlankLine(lines_.back().text)) InsertLine(lines_.size(), "");
  InsertLine(lines_.size(), '[' + std::string(sectionName) + ']');
  InsertLine(lines_.size(), std::string(keyName) + '=' + stored);
}

std::string IniFile::Text() const {
  std::size_t size = byteOrderMark_.size();
  for (const Line& line : lines_) size += line.text.size() + line.end.size();
  std::string text;
  text.reserve(size);
  text += byteOrderMark_;
  for (const Line& line : lines_) {
    text += line.text;
    text += line.end;
  }
  return text;
}

void IniFile::Save(const std::string& fileName) const {
  WriteTextFile(fileName, Text(), Backup::None);
}

}  // namespace quillarno
