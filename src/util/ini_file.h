#pragma once
// An initialisation file ("[Section]" lines, then "Key=Value" lines) read and changed one key at a
// time, while every line the program does not change keeps its bytes.
//
// Section and key names match without regard to ASCII letter case; blanks around a key or a
// section name do not count. The first section of a name is the one that counts, and in it the
// first line of a key. Lines end in LF, CR LF or a lone CR; a UTF-8 byte-order mark at the start
// is skipped, and kept. Nothing in the text is ever refused when reading: a line that is neither
// a section nor a key is kept and skipped. Desktop entries and mimeapps.list files ("[Group]",
// "Key=Value") are read by the same rules in their own dialect.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillarno {

// The two kinds of key file that the program reads.
enum class IniDialect {
  kIni,           // an initialisation file, as above
  kDesktopEntry,  // a desktop entry or a mimeapps.list file: names match exactly, letter case
                  // included, and quotation marks belong to the value
};

class IniFile {
 public:
  // Files larger than this are refused rather than held in memory.
  static constexpr std::uint64_t kMaxBytes = 64u << 20;

  IniFile() = default;
  // The file's lines as `text` holds them.
  explicit IniFile(std::string_view text, IniDialect dialect = IniDialect::kIni);

  // Reads the file once. A file that does not exist gives an empty IniFile; any other failure
  // (a folder, no permission, over kMaxBytes) throws IoError naming the file.
  static IniFile Open(const std::string& fileName);

  // The value of the key: the text after the first "=" of its line, with the blanks around it
  // dropped and then (kIni) one pair of enclosing double or single quotation marks removed.
  // Nothing when the section or the key is missing.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // Sets the key's value. An existing line of the key is rewritten, keeping the key's spelling;
  // otherwise the line goes after the last non-blank line of its section, and a missing section
  // is added at the end of the file after a blank line. New and rewritten lines end in CR LF.
  // A value that Value() would not give back as it is (blanks or quotation marks at its ends) is
  // written in double quotation marks. Throws Error for a value holding a line break, and for a
  // name that the layout cannot hold (empty, a line break, "]" in a section, "=" in a key, or a
  // key that begins with "[").
  void Write(std::string_view section, std::string_view key, std::string_view value);

  // The whole file as it would be saved.
  std::string Text() const;

  // Writes Text() to the file through the safe file replacement, without a backup.
  void Save(const std::string& fileName) const;

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n", "\r", or empty for a last line without one
  };
  // The lines [begin, end) of the first section called `section`, the header excluded.
  struct Span {
    std::size_t begin, end;
  };
  bool SameName(std::string_view a, std::string_view b) const;
  std::optional<Span> FindSection(std::string_view section) const;
  std::optional<std::size_t> FindKey(const Span& span, std::string_view key) const;
  void InsertLine(std::size_t at, std::string text);

  IniDialect dialect_ = IniDialect::kIni;
  std::string byteOrderMark_;  // as the text began, or empty
  std::vector<Line> lines_;
  std::vector<std::size_t> headers_;  // the indices of the section lines, in order
};

}  // namespace quillarno
