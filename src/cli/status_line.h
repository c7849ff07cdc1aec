#pragma once
// Progress texts on standard error: on a terminal one line, rewritten in place and cut to the
// terminal's width; otherwise one line per text.

#include <cstdio>
#include <string>
#include <string_view>

namespace quillarno {

// `text` cut from the front, with a leading "…", to at most `columns` terminal columns (East
// Asian wide characters count two).
std::string FitToColumns(std::string_view text, int columns);

class StatusLine {
 public:
  explicit StatusLine(std::FILE* stream);
  ~StatusLine() { Clear(); }
  StatusLine(const StatusLine&) = delete;
  StatusLine& operator=(const StatusLine&) = delete;

  // Shows `text`, its control characters escaped; "" empties the line.
  void Show(const std::string& text);
  void Clear() { Show(""); }

 private:
  std::FILE* stream_;
  bool terminal_;
  bool shown_ = false;  // a text stands on the terminal's line
};

}  // namespace quillarno
