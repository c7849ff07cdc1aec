#pragma once
// Small text functions: trimming blanks, zero-filling numbers, letter case, numbers, control
// characters.
// A blank is a space or a tab; nothing else counts as one.

#include <optional>
#include <string>
#include <string_view>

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

// True when the text holds a carriage return or a line feed.
bool HasLineBreak(std::string_view text);

// One character of a text as it can stand in one line of a message or on a terminal
// (ShowCharacter).
struct ShownCharacter {
  std::string_view text;  // the character itself, or the "\xHH" escapes of its bytes
  std::size_t width;      // the characters `text` takes: 1, or 4 per escaped byte
  std::size_t end;        // where the next character of the text starts
};

// The character of `text` that starts at `i` (Utf8CharEnd) as a message shows it: a control
// character (a byte 0x00 to 0x1F or 0x7F, a UTF-8 sequence of U+0080 to U+009F) as "\xHH"
// escapes of its bytes, written into `escapes`, which the result then views; any other as it is.
ShownCharacter ShowCharacter(std::string_view text, std::size_t i, std::string& escapes);

// The text with its control characters written as "\xHH" escapes (ShowCharacter). Every other
// byte stays as it is.
std::string EscapeControls(std::string_view text);

}  // namespace quillarno
