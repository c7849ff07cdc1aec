#pragma once
// Small text functions: trimming blanks, zero-filling numbers, base names of files.
// A blank is a space or a tab; nothing else counts as one.

#include <optional>
#include <string>
#include <string_view>

#include "util/path_parts.h"

namespace quillarno {

// True for a space or a tab.
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without its leading blanks: a view into `s`.
std::string_view TrimBlanksLeft(std::string_view s);

// The text without its trailing blanks: a view into `s`.
std::string_view TrimBlanksRight(std::string_view s);

// The text without blanks at either end: a view into `s`.
std::string_view TrimBlanks(std::string_view s);

// The trimmed text with zeros inserted after its sign ("+" or "-") until it is `width`
// characters long; never shortens: ZeroPad("-5", 3) is "-05", ZeroPad("123", 2) is "123".
std::string ZeroPad(std::string_view s, int width);

// The file name part of the path without its last extension: C:\Lists\mix.tar.m3u gives mix.tar.
std::string FileBaseName(std::string_view path, PathSyntax syntax = kHostSyntax);

// The character with A to Z made a to z; every other byte unchanged.
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when the texts are equal with only A to Z folded to a to z.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);

// The end of the UTF-8 character that starts at `i`: a lead byte takes along the continuation
// bytes that follow it, as many as it announces at most; any other byte stands alone.
std::size_t Utf8CharEnd(std::string_view text, std::size_t i);

// The text as a 32-bit decimal integer: leading blanks, an optional sign and digits, nothing else
// (" 050" is 50, "5 " is none).
// Nothing when the text is anything else or lies outside the 32-bit range.
std::optional<int> ParseInteger(std::string_view text);

// As ParseInteger, but throws ConversionError quoting the text.
int StrToInt(std::string_view text);

// The text with its control characters written as "\xHH" escapes, so that it can stand in one
// line of a message or on a terminal: the bytes 0x00 to 0x1F and 0x7F, and the UTF-8 sequences
// of U+0080 to U+009F. Every other byte stays as it is.
std::string EscapeControls(std::string_view text);

// A file name as a message shows it: EscapeControls, and a name of more than 300 characters
// shortened to 300 by a "…" in its middle.
std::string NameForMessage(std::string_view name);

}  // namespace quillarno
