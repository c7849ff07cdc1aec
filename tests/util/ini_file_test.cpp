/*
 * Exercises the INI reader and editor through its public calls: an IniFile is built from text or
 * opened from disk, asked for values, changed with Write and compared byte for byte through Text
 * or the saved file. The reading and writing tests each run a table, so one rule of the layout is
 * one row of input and expected result. The rows of the writing table are also read back, which
 * ties the quoting done by Write to the unquoting done by Value. The other tests take the
 * desktop-entry dialect, refused writes, arbitrary bytes and files on disk.
 */
#include "util/ini_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "support/temp_dir.h"
#include "util/errors.h"

namespace quillarno {
namespace {

using namespace std::string_literals;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(IniFile, ReadsValues) {
  // The s suffix keeps the literal's full length; as a plain char pointer the text would end at
  // the NUL, and the row could not show that a NUL is an ordinary byte of a value.
  const std::string nul = "[Other]\nComment=a\0b\n"s;
  struct {
    std::string text;
    std::string section, key;
    // An absent key gives nullopt and a present key without text gives an empty string: "Comment="
    // reads as "", while "Comment" with no equals sign reads as nullopt.
    std::optional<std::string> expect;
  } cases[] = {
      {"[Other]\r\nComment=hi\r\n", "Other", "Comment", "hi"},
      {"[other]\ncomment=hi\n", "Other", "Comment", "hi"},
      {"[ OTHER ]\n  Comment  =  hi  there \t\n", "Other", "Comment", "hi  there"},
      {"[Other]\nComment=\"  padded  \"\n", "Other", "Comment", "  padded  "},
      {"[Other]\nComment='x'\n", "Other", "Comment", "x"},
      {"[Other]\nComment=\"x'\n", "Other", "Comment", "\"x'"},
      {"[Other]\nComment=\"\"x\"\"\n", "Other", "Comment", "\"x\""},
      {"[Other]\nComment=\"\n", "Other", "Comment", "\""},
      {"[Other]\nComment=\n", "Other", "Comment", ""},
      {"[Other]\nComment=a=b\n", "Other", "Comment", "a=b"},
      {"[Other]\nComment\n", "Other", "Comment", std::nullopt},
      {"[Other]\n;Comment=x\n", "Other", "Comment", std::nullopt},
      {"[Other]\nPageSize=5\n", "Other", "Comment", std::nullopt},
      {"[Others]\nComment=x\n", "Other", "Comment", std::nullopt},
      {"Comment=before any section\n", "Other", "Comment", std::nullopt},
      {"[Other\nComment=no bracket\n", "Other", "Comment", "no bracket"},
      {"[Program]\nComment=x\n[Other]\n", "Other", "Comment", std::nullopt},
      // The first section of a name counts, and in it the first line of a key.
      {"[Other]\nComment=first\nComment=second\n[other]\nComment=third\n", "Other", "Comment",
       "first"},
      {"[Other]\nPageSize=1\n[Other]\nComment=later\n", "Other", "Comment", std::nullopt},
      // Lone CR line ends, and a last line without one.
      {"[Other]\rPageSize=7\rComment=cr", "Other", "Comment", "cr"},
      {nul, "Other", "Comment", "a\0b"s},
      // A UTF-8 byte-order mark before the first section.
      {"\xEF\xBB\xBF[Other]\r\nComment=bom\r\n", "Other", "Comment", "bom"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF[Other]\r\nComment=x\r\n", "Other", "Comment", std::nullopt},
      {"", "Other", "Comment", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IniFile(c.text).Value(c.section, c.key), c.expect);
  }
}

TEST(IniFile, DesktopEntriesKeepTheirQuotationMarksAndTheLetterCaseOfNames) {
  // The two sections differ only in letter case, and the first spells its key "terminal", so a
  // lookup that ignored case anywhere would return a value where none is expected.
  const IniFile entry(
      "[Desktop Entry]\nExec=\"/opt/My Editor/ed\" %F\nName='Ed'\nterminal=true\n"
      "[desktop entry]\nTerminal=true\n",
      IniDialect::kDesktopEntry);
  EXPECT_EQ(entry.Value("Desktop Entry", "Exec"), "\"/opt/My Editor/ed\" %F");
  EXPECT_EQ(entry.Value("Desktop Entry", "Name"), "'Ed'");
  EXPECT_EQ(entry.Value("Desktop Entry", "Terminal"), std::nullopt);
  EXPECT_EQ(entry.Value("desktop entry", "Terminal"), "true");
  // The default dialect is the counterpart: the same line loses its quotation marks, and names
  // match in any case.
  EXPECT_EQ(IniFile("[Desktop Entry]\nName='Ed'\n").Value("desktop entry", "name"), "Ed");
}

TEST(IniFile, WritesOneKeyKeepingEveryOtherLine) {
  struct Write {
    std::string section, key, value;
  };
  struct {
    std::string before;
    // Applied in order to one IniFile, so a later write meets what an earlier one added: the
    // second write to Program goes into the section that the first appended, and no second header
    // appears.
    std::vector<Write> writes;
    std::string after;
  } cases[] = {
      {"", {{"Program", "Shuffle", "0"}}, "[Program]\r\nShuffle=0\r\n"},
      // The key's line is rewritten with its own spelling; lines around it keep their bytes.
      {"; mine\n[program]\n  shuffle = 2\nUnknown=x\n",
       {{"Program", "Shuffle", "1"}},
       "; mine\n[program]\nshuffle=1\r\nUnknown=x\n"},
      {"[A]\rx=1\ry=2", {{"A", "x", "5"}}, "[A]\rx=5\r\ny=2"},
      // A new key goes after the section's last non-blank line.
      {"[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",
       {{"A", "z", "3"}},
       "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
      {"[A]\r\n[B]\r\n", {{"a", "k", "v"}}, "[A]\r\nk=v\r\n[B]\r\n"},
      {"[A]\r\nx=1", {{"A", "y", "2"}}, "[A]\r\nx=1\r\ny=2\r\n"},
      {"\xEF\xBB\xBF[A]\r\nx=1\r\n", {{"A", "x", "2"}}, "\xEF\xBB\xBF[A]\r\nx=2\r\n"},
      // A missing section comes at the end, after a blank line.
      {"[Position]\r\nTop=1\r\n",
       {{"Program", "Shuffle", "0"}, {"Program", "Path", "3"}},
       "[Position]\r\nTop=1\r\n\r\n[Program]\r\nShuffle=0\r\nPath=3\r\n"},
      {"[A]\r\nx=1", {{"B", "y", "2"}}, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
      {"[A]\r\nx=1\r\n\r\n", {{"B", "y", "2"}}, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
      {"stray\r\n", {{"B", "y", "2"}}, "stray\r\n\r\n[B]\r\ny=2\r\n"},
      // Duplicates: the first section and its first line are the ones written.
      {"[A]\r\nx=1\r\nx=2\r\n[A]\r\nx=3\r\n",
       {{"A", "x", "9"}},
       "[A]\r\nx=9\r\nx=2\r\n[A]\r\nx=3\r\n"},
      {"[A]\r\n[A]\r\nx=3\r\n", {{"A", "x", "9"}}, "[A]\r\nx=9\r\n[A]\r\nx=3\r\n"},
      // Values that would not read back as they are get quotation marks.
      {"", {{"P", "Editor", ""}}, "[P]\r\nEditor=\r\n"},
      {"", {{"P", "Editor", " padded "}}, "[P]\r\nEditor=\" padded \"\r\n"},
      {"", {{"P", "Editor", "'x'"}}, "[P]\r\nEditor=\"'x'\"\r\n"},
      {"", {{"P", "Editor", "it's \"x\" here"}}, "[P]\r\nEditor=it's \"x\" here\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    IniFile ini(c.before);
    for (const Write& w : c.writes) ini.Write(w.section, w.key, w.value);
    EXPECT_EQ(ini.Text(), c.after);
    // Comparing the text alone would not show that the quoting can be undone. 'x' is stored as
    // "'x'" because reading strips one matching outer pair; it's "x" here has no such pair and is
    // stored bare.
    for (const Write& w : c.writes) EXPECT_EQ(ini.Value(w.section, w.key), w.value);
  }
}

TEST(IniFile, RefusesWhatTheLayoutCannotHold) {
  IniFile ini("[A]\r\nx=1\r\n");
  // Stored as it stands, this value would read back as a value, a new section B and its key y.
  EXPECT_THROW(ini.Write("A", "x", "1\r\n[B]\r\ny=2"), Error);
  // A lone CR also ends a line for the reader, so it is refused like CR LF.
  EXPECT_THROW(ini.Write("A", "z", "a\rb"), Error);
  // The line would be k=v=1, which reads as key k with the value v=1.
  EXPECT_THROW(ini.Write("A", "k=v", "1"), Error);
  // A line that begins with [ reads as a section header even without the closing bracket.
  EXPECT_THROW(ini.Write("A", "[k", "1"), Error);
  EXPECT_THROW(ini.Write("A", " ", "1"), Error);
  EXPECT_THROW(ini.Write("A]", "k", "1"), Error);
  EXPECT_THROW(ini.Write("", "k", "1"), Error);
  // None of the refused writes may leave a trace, neither a changed x nor a new key or section.
  EXPECT_EQ(ini.Text(), "[A]\r\nx=1\r\n");
}

TEST(IniFile, AnyBytesReadBackUnchanged) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string text;
  for (int i = 0; i < 200000; ++i) {
    // Mostly the bytes that matter to the layout.
    const char special[] = {'[', ']', '=', '\r', '\n', ' ', '"', '\0'};
    // The 8 must stay equal to the number of bytes in special.
    text += random() % 3 == 0 ? special[random() % 8] : static_cast<char>(random() % 256);
  }
  text += std::string(3 << 20, 'x');  // a line of megabytes
  IniFile ini(text);
  EXPECT_EQ(ini.Text(), text);
  ini.Write("Program", "Shuffle", "2");
  EXPECT_EQ(ini.Value("Program", "Shuffle"), "2");
}

TEST(IniFile, OpenAndSave) {
  TempDir dir;
  EXPECT_EQ(IniFile::Open(dir.file("missing.ini")).Text(), "");
  EXPECT_THROW(IniFile::Open(dir.path().string()), IoError);

  const std::string file = dir.file("q.ini");
  WriteFile(file, "[a]\nk=v\n");
  IniFile ini = IniFile::Open(file);
  ini.Write("A", "n", "1");
  ini.Save(file);
  // Section A matches [a], whose spelling and LF ends stay; only the added line ends in CR LF.
  EXPECT_EQ(ReadFile(file), "[a]\nk=v\nn=1\r\n");
  EXPECT_FALSE(testing::Exists(dir.file("q.bak")));
}

}  // namespace
}  // namespace quillarno
