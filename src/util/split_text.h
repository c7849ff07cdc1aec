#pragma once
// Splitting texts into lines, and lines into the items of a list, for every reader of the
// program: playlists, initialisation files and desktop entries, the file manager's URI lists,
// comma-separated options.

#include <cstddef>
#include <string_view>

namespace quillarno {

// Calls `line(text, ending)` for every line of `text`, in order: a line ends with CR LF, a lone CR
// or a lone LF, which `ending` holds ("\r\n", "\r" or "\n"); a last line without one counts, with
// an empty `ending`. The views point into `text`. An empty text has no lines.
template <typename LineFn>
void ForEachLine(std::string_view text, LineFn&& line) {
  // The end of a line is looked for with memchr: the next LF, found once for every LF, and a CR
  // before it.
  std::size_t start = 0;
  std::size_t lf = text.find('\n');
  while (start < text.size()) {
    if (lf != std::string_view::npos && lf < start) lf = text.find('\n', start);
    std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    if (const std::size_t cr = text.substr(start, end - start).find('\r');
        cr != std::string_view::npos) {
      end = start + cr;
    }
    std::size_t next = end;
    if (next < text.size()) {
      next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
    }
    line(text.substr(start, end - start), text.substr(end, next - end));
    start = next;
  }
}

// Calls `item(text)` for every part of `text` between two `separator`s, empty parts included:
// "a,,b" gives "a", "" and "b"; an empty text gives one empty item.
template <typename ItemFn>
void ForEachItem(std::string_view text, char separator, ItemFn&& item) {
  for (;;) {
    const std::size_t at = text.find(separator);
    item(text.substr(0, at));
    if (at == std::string_view::npos) return;
    text.remove_prefix(at + 1);
  }
}

}  // namespace quillarno
