#include "util/split_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillarno {
namespace {

using namespace std::string_literals;
using Parts = std::vector<std::string>;

// Each line followed by its ending in brackets: "a[\r\n]".
Parts Lines(std::string_view text) {
  Parts lines;
  ForEachLine(text, [&](std::string_view line, std::string_view ending) {
    EXPECT_EQ(line.data() + line.size(), ending.data()) << "the ending follows its line";
    lines.push_back(std::string(line) + "[" + std::string(ending) + "]");
  });
  return lines;
}

TEST(ForEachLine, EveryLineWithItsEnding) {
  struct {
    std::string text;
    Parts lines;
  } cases[] = {
      {"", {}},
      {"a", {"a[]"}},
      {"a\r\nb\rc\nd", {"a[\r\n]", "b[\r]", "c[\n]", "d[]"}},
      {"a\n", {"a[\n]"}},
      // A CR before a CR LF ends a line of its own; LF CR is two endings.
      {"a\r\r\nb", {"a[\r]", "[\r\n]", "b[]"}},
      {"a\n\rb", {"a[\n]", "[\r]", "b[]"}},
      {"\n\n", {"[\n]", "[\n]"}},
      {"\r", {"[\r]"}},
      {"a\rb\rc\nd\re\n\n", {"a[\r]", "b[\r]", "c[\n]", "d[\r]", "e[\n]", "[\n]"}},
      // Blanks and other bytes belong to the line.
      {" a \t\0b\r\n"s, {" a \t\0b[\r\n]"s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Lines(c.text), c.lines);
  }
}

TEST(ForEachItem, EveryPartBetweenTheSeparators) {
  struct {
    std::string text;
    Parts items;
  } cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a,,b", {"a", "", "b"}},
      {",a,", {"", "a", ""}},
      {" a ; b", {" a ; b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Parts items;
    ForEachItem(c.text, ',', [&](std::string_view item) { items.emplace_back(item); });
    EXPECT_EQ(items, c.items);
  }
}

}  // namespace
}  // namespace quillarno
