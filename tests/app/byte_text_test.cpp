#include "app/byte_text.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <random>

namespace quillarno {
namespace {

QString Text(std::u16string_view units) {
  return QString(reinterpret_cast<const QChar*>(units.data()),
                 static_cast<qsizetype>(units.size()));
}

std::string Hex(std::string_view bytes) {
  std::string out;
  for (const unsigned char byte : bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
    out += ' ';
  }
  return out;
}

TEST(ByteText, ValidUtf8BecomesItsCharactersAndEveryOtherByteItsEscape) {
  using namespace std::string_literals;
  struct {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"", u""},
      {"C:\\Music\\a b.mp3", u"C:\\Music\\a b.mp3"},
      {"a\0b"s, u"a\0b"s},
      {"\xE6\x97\xA5\xE6\x9C\xAC", u"日本"},
      {"ﾌｧｲﾙ", u"ﾌｧｲﾙ"},
      {"\xF0\x9F\x8E\xB5", u"\U0001F3B5"},                   // four bytes: a surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},                   // the last code point
      {"\xED\x9F\xBF", u"\uD7FF"},                           // just below the surrogates
      {"\x93\xFA\x96\x7B.mp3", u"\xDC93\xDCFA\xDC96{.mp3"},  // 日本.mp3 in Shift_JIS
      {"\xCC\xA7\xB2\xD9", u"\u0327\xDCB2\xDCD9"},  // ﾌｧｲﾙ in Shift_JIS: its first pair is UTF-8
      {"\x80", u"\xDC80"},                          // lone continuation bytes
      {"a\xBF\xBF"
       "b",
       u"a\xDCBF\xDCBF"
       "b"},
      {"\xE6\x97", u"\xDCE6\xDC97"},  // truncated at the end
      {"\xE6\x97"
       "a",
       u"\xDCE6\xDC97"
       "a"},  // truncated by a letter
      {"\xF0\x9F\x8E", u"\xDCF0\xDC9F\xDC8E"},
      {"\xE6\xE6\x97\xA5", u"\xDCE6日"},  // a broken lead does not eat the next character
      {"\xC0\xAF", u"\xDCC0\xDCAF"},      // overlong forms of "/"
      {"\xC1\xBF", u"\xDCC1\xDCBF"},
      {"\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
      {"\xF0\x80\x80\xAF", u"\xDCF0\xDC80\xDC80\xDCAF"},
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},  // U+D800 encoded: surrogates are no characters
      {"\xED\xBF\xBF", u"\xDCED\xDCBF\xDCBF"},
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // above U+10FFFF
      {"\xF5\x80\x80\x80", u"\xDCF5\xDC80\xDC80\xDC80"},
      {"\xFF\xFE", u"\xDCFF\xDCFE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Hex(c.bytes));
    EXPECT_EQ(QStringFromBytes(c.bytes), Text(c.text));
    EXPECT_EQ(BytesFromQString(Text(c.text)), c.bytes);
  }
}

TEST(ByteText, EveryHighByteAloneIsEscaped) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    const std::string bytes(1, static_cast<char>(byte));
    const QString text = QStringFromBytes(bytes);
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text[0].unicode(), 0xDC00 + byte);
    EXPECT_EQ(BytesFromQString(text), bytes);
  }
}

TEST(ByteText, RandomBytesComeBackUnchanged) {
  // Pieces that make the decoder take every path: valid characters of each length, and their
  // broken halves; between them random bytes.
  const std::string pieces[] = {"a",        "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x8E\xB5",
                                "\xE6",     "\x97\xA5", "\xF0\x9F",     "\xED\xA0\x80",
                                "\xC0\x80", "\x93\x5C"};
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<int> pick(0, 2 * std::size(pieces) - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  for (int round = 0; round < 5000; ++round) {
    std::string bytes;
    for (int n = length(random); n > 0; --n) {
      const auto choice = static_cast<std::size_t>(pick(random));
      if (choice < std::size(pieces)) {
        bytes += pieces[choice];
      } else {
        bytes += static_cast<char>(anyByte(random));
      }
    }
    ASSERT_EQ(BytesFromQString(QStringFromBytes(bytes)), bytes) << Hex(bytes);
  }
}

TEST(ByteText, LoneSurrogatesThatStandForNoByteBecomeTheReplacementCharacter) {
  EXPECT_EQ(BytesFromQString(Text(u"\xD800"
                                  "a")),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(BytesFromQString(Text(u"\xDC41")), "\xEF\xBF\xBD");            // below the escapes
  EXPECT_EQ(BytesFromQString(Text(u"\xD800\xDC80")), "\xF0\x90\x82\x80");  // a pair, not an escape
}

// The escapes must survive the widgets that show names and give them back.
TEST(ByteText, EscapesSurviveTheWidgetsThatHoldNames) {
  const std::string name = "/music/\x93\xFA\x96\x7B/\xE6\x97\xA5.mp3";
  const QString text = QStringFromBytes(name);

  QLineEdit edit;
  edit.setText(text);
  EXPECT_EQ(BytesFromQString(edit.text()), name);

  QComboBox combo;
  combo.setEditable(true);
  combo.addItem(text);
  combo.setEditText(text);
  EXPECT_EQ(BytesFromQString(combo.currentText()), name);
  EXPECT_EQ(BytesFromQString(combo.itemText(0)), name);

  QTableWidget table(1, 1);
  table.setItem(0, 0, new QTableWidgetItem(text));
  EXPECT_EQ(BytesFromQString(table.item(0, 0)->text()), name);
}

}  // namespace
}  // namespace quillarno
