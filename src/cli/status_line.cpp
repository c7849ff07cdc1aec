#include "cli/status_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <vector>

#include "util/stru3.h"

namespace quillarno {
namespace {

// One character of UTF-8 text at `i`: its length in bytes and its columns on a terminal. A
// sequence cut short counts one column.
std::pair<std::size_t, int> NextCharacter(std::string_view text, std::size_t i) {
  const std::size_t length = Utf8CharEnd(text, i) - i;
  const auto lead = static_cast<unsigned char>(text[i]);
  if (length == 1 || length != (lead >= 0xF0 ? 4u : lead >= 0xE0 ? 3u : 2u)) return {length, 1};
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (text[i + k] & 0x3F);
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                    (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
                    (c >= 0x20000 && c <= 0x3FFFD);
  return {length, wide ? 2 : 1};
}

int TerminalColumns(std::FILE* stream) {
  winsize size{};
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

std::string FitToColumns(std::string_view text, int columns) {
  std::vector<std::pair<std::size_t, int>> characters;  // start, columns
  int total = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto [length, width] = NextCharacter(text, i);
    characters.emplace_back(i, width);
    total += width;
    i += length;
  }
  if (total <= columns) return std::string(text);
  // Keep the end, where the folder's own name and the progress word stand.
  int room = columns - 1;  // for the "…"
  std::size_t k = characters.size();
  while (k > 0 && room - characters[k - 1].second >= 0) room -= characters[--k].second;
  return "…" + std::string(text.substr(k < characters.size() ? characters[k].first : text.size()));
}

StatusLine::StatusLine(std::FILE* stream)
    : stream_(stream), terminal_(::isatty(::fileno(stream))) {}

void StatusLine::Show(const std::string& text) {
  // A folder's name may hold control characters; raw, they would steer the terminal.
  const std::string escaped = EscapeControls(text);
  if (!terminal_) {
    if (!escaped.empty()) std::fprintf(stream_, "%s\n", escaped.c_str());
    return;
  }
  if (escaped.empty() && !shown_) return;
  // Leave the last column free, so that the cursor never wraps to a new line.
  const std::string fitted = FitToColumns(escaped, TerminalColumns(stream_) - 1);
  std::fprintf(stream_, "\r%s\x1b[K", fitted.c_str());
  std::fflush(stream_);
  shown_ = !text.empty();
}

}  // namespace quillarno
