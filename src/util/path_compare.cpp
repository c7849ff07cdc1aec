#include "util/path_compare.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "util/stru3.h"
#include "util/utf16_text.h"

namespace quillarno {
namespace {

struct CollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

CollatorPtr OpenCollator(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  CollatorPtr collator(ucol_open(locale.c_str(), &status));
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    collator.reset(ucol_open("", &status));
  }
  return collator;
}

class PlainKeys;

// The collator that orders paths, and its plain keys once asked for.
struct OpenedCollator {
  CollatorPtr collator;
  std::once_flag plainKeysMade;
  std::unique_ptr<const PlainKeys> plainKeys;
};

std::unique_ptr<OpenedCollator>& CollatorSlot() {
  static std::unique_ptr<OpenedCollator> slot;
  return slot;
}

OpenedCollator& Opened() {
  auto& slot = CollatorSlot();
  if (!slot) {
    slot = std::make_unique<OpenedCollator>();
    slot->collator = OpenCollator(CollationLocaleFromEnvironment());
  }
  return *slot;
}

const UCollator* Collator() { return Opened().collator.get(); }

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string AsciiFold(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = AsciiLower(c);
  return folded;
}

// The text as UTF-16 (invalid bytes as characters of their own), case-folded, into `folded`.
void FoldUtf16(std::string_view text, std::u16string& folded) {
  folded.clear();
  if (IsAscii(text)) {
    folded.reserve(text.size());
    for (const char c : text) folded.push_back(static_cast<char16_t>(AsciiLower(c)));
    return;
  }
  const std::u16string decoded = Utf16FromBytes(text);
  folded.resize(decoded.size() + 8);
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), decoded.data(),
                      static_cast<int32_t>(decoded.size()), U_FOLD_CASE_DEFAULT, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      folded.resize(static_cast<std::size_t>(n));
      continue;
    }
    if (U_FAILURE(status)) {
      folded = decoded;
      return;
    }
    folded.resize(static_cast<std::size_t>(n));
    return;
  }
}

std::u16string FoldedUtf16(std::string_view text) {
  std::u16string folded;
  FoldUtf16(text, folded);
  return folded;
}

bool IsUtf8(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

// The letters A to Z folded, except the byte after a Shift_JIS lead byte, which belongs to its
// character ("ア" 83 41 and "ヂ" 83 61 stay two names).
std::string ShiftJisFold(std::string_view text) {
  std::string folded(text);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(folded[i]))) {
      ++i;
    } else {
      folded[i] = AsciiLower(folded[i]);
    }
  }
  return folded;
}

// Appends the collator's sort key of `folded`, without its terminating zero, to `key`.
void AppendSortKey(const std::u16string& folded, std::string& key) {
  const std::size_t start = key.size();
  std::size_t room = folded.size() * 4 + 16;
  for (;;) {
    key.resize(start + room);
    const int32_t n =
        ucol_getSortKey(Collator(), folded.data(), static_cast<int32_t>(folded.size()),
                        reinterpret_cast<uint8_t*>(key.data() + start), static_cast<int32_t>(room));
    if (n <= 0) {
      key.resize(start);
      return;
    }
    if (static_cast<std::size_t>(n) > room) {
      room = static_cast<std::size_t>(n);
      continue;
    }
    key.resize(start + static_cast<std::size_t>(n - 1));
    return;
  }
}

// The collator's own sort keys, byte for byte, of texts of letters, digits and punctuation that
// it orders plainly, made without it: a path's key is the costliest step of sorting a large
// library, and most paths are made of such characters alone. A key of the default strength is
// the text's primary weights, then its secondary and its tertiary weights, where a run of common
// weights is written as a count. A plain character gives one collation element of common
// secondary and tertiary weights (ASCII characters and letters the tailoring sets apart, such as
// Spanish "ñ"); an accented one two, its base letter's and its accent's, whose secondary weight
// alone is not common ("é": "e" and the acute accent). So the key of a plain text is made from
// each character's primary and accent weights: the characters' weights are taken from the
// collator's keys of each alone, and the result is checked against the collator's own keys
// where it could differ (pairs of characters whose weights could be written together, runs of
// every length); with a contraction of such characters (a tailoring's Czech "ch"), a numeric
// order of digits, accents read backwards, case levels or another strength, no key is made here.
class PlainKeys {
 public:
  // The longest text made here, in bytes.
  static constexpr std::size_t kLongest = 1024;

  explicit PlainKeys(const UCollator* collator) : collator_(collator) {
    if (!PlainSettings() || HasPlainTailoring()) return;
    std::vector<char32_t> ones;  // characters of one collation element, to be checked in pairs
    for (char32_t c = 1; c < kCharacters; ++c) {
      if (!MayBePlain(c)) continue;
      const std::u16string text(1, static_cast<char16_t>(c));
      const std::u16string folded = Folded(text);
      if (folded.size() != 1 || folded[0] >= kCharacters) continue;
      if (folded[0] != c) continue;  // taken from the folded character below
      const std::string key = Key(text);
      const std::size_t first = key.find('\x01');
      const std::size_t second = first == std::string::npos ? first : key.find('\x01', first + 1);
      if (first == 0 || second == std::string::npos ||
          key.find('\x01', second + 1) != std::string::npos) {
        continue;
      }
      const std::string primary = key.substr(0, first);
      const std::string_view secondary =
          std::string_view(key).substr(first + 1, second - first - 1);
      const std::string_view tertiary = std::string_view(key).substr(second + 1);
      if (primary.size() > sizeof(Weights::primary)) continue;
      Weights weights;
      std::memcpy(weights.primary, primary.data(), primary.size());
      weights.length = static_cast<unsigned char>(primary.size());
      if (secondary == "\x05" && tertiary == "\x05") {
        table_[c] = weights;
        ones.push_back(c);
      } else if (secondary.size() == 2 && secondary[0] == '\x45' &&
                 static_cast<unsigned char>(secondary[1]) > 0x05 && tertiary == "\x06") {
        weights.accent = static_cast<unsigned char>(secondary[1]);
        table_[c] = weights;
      }
    }
    // An accented letter's primary must be one of a plain character, whose pairs are checked.
    for (char32_t c = 0; c < kCharacters; ++c) {
      if (table_[c].length == 0 || table_[c].accent == 0) continue;
      const bool known = std::any_of(ones.begin(), ones.end(), [&](char32_t one) {
        return table_[one].length == table_[c].length &&
               std::memcmp(table_[one].primary, table_[c].primary, table_[c].length) == 0;
      });
      if (!known) table_[c] = {};
    }
    if (!PairsAreConcatenated(ones) || !LevelsAreAsWritten()) {
      table_ = {};
      return;
    }
    // Letters in upper case as their folded forms.
    for (char32_t c = 1; c < kCharacters; ++c) {
      const std::u16string folded = Folded(std::u16string(1, static_cast<char16_t>(c)));
      if (folded.size() == 1 && folded[0] != c && folded[0] < kCharacters) {
        table_[c] = table_[folded[0]];
      }
    }
    usable_ = true;
  }

  // Appends the key of `text` (UTF-8, letters in either case, as they are folded) and returns
  // true when the text is plain; otherwise appends nothing and returns false.
  bool Append(std::string_view text, std::string& key) const {
    return usable_ && Make(text, {}, key);
  }
  // The same for the text `head` followed by `tail`.
  bool Append(std::string_view head, std::string_view tail, std::string& key) const {
    return usable_ && Make(head, tail, key);
  }
  bool usable() const { return usable_; }

  // A plain text's key as far as the text has been read: its primary weights (the first
  // `length` bytes of `primaries`), its secondary weights written so far and the common ones not
  // written yet, and its collation elements.
  struct Partial {
    std::string primaries = std::string(4 * kLongest + 4, '\0');
    std::size_t length = 0;
    std::string secondaries;
    std::size_t commons = 0;
    std::size_t elements = 0;

    void Clear() {
      length = commons = elements = 0;
      secondaries.clear();
    }
    void CopyFrom(const Partial& other) {
      std::memcpy(primaries.data(), other.primaries.data(), other.length);
      length = other.length;
      secondaries.assign(other.secondaries);
      commons = other.commons;
      elements = other.elements;
    }
  };

  // Reads `text` on into `partial`; false when it is not plain, or the whole too long.
  bool Read(std::string_view text, Partial& partial) const {
    if (partial.length + 4 * text.size() > 4 * kLongest) return false;
    char* out = partial.primaries.data() + partial.length;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      char32_t c = byte;
      if (byte >= 0x80) {
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (byte < 0xC2 || byte > 0xDF || (next & 0xC0) != 0x80) return false;
        c = static_cast<char32_t>(((byte & 0x1F) << 6) | (next & 0x3F));
        ++i;
      }
      const Weights& weights = table_[c < kCharacters ? c : 0];
      if (weights.length == 0) return false;
      std::memcpy(out, weights.primary, sizeof weights.primary);
      out += weights.length;
      ++partial.commons;
      ++partial.elements;
      if (weights.accent != 0) {
        WriteCommons(partial.secondaries, partial.commons, weights.accent);
        partial.secondaries.push_back(static_cast<char>(weights.accent));
        ++partial.elements;
      }
    }
    partial.length = static_cast<std::size_t>(out - partial.primaries.data());
    return true;
  }

  // Appends the key of the text that `partial` has read (not empty).
  static void Finish(Partial& partial, std::string& key) {
    WriteCommons(partial.secondaries, partial.commons, 0x01);
    key.append(partial.primaries.data(), partial.length);
    key.push_back('\x01');
    key += partial.secondaries;
    key.push_back('\x01');
    WriteTertiary(key, partial.elements);
  }

 private:
  // Characters up to the end of Latin Extended-B.
  static constexpr char32_t kCharacters = 0x250;

  // A character's weights; none (0 bytes of primary weight) for one that is not plain.
  struct Weights {
    char primary[4] = {};
    unsigned char length = 0;  // of the primary weight, in bytes
    unsigned char accent = 0;  // the accent's secondary weight; 0 for none
  };

  // A character that may be plain: not a control character nor a sign of Latin-1.
  static bool MayBePlain(char32_t c) { return c < 0x80 || (c >= 0xC0 && c < kCharacters); }

  // Append without asking whether the table is complete, of `head` followed by `tail`.
  bool Make(std::string_view head, std::string_view tail, std::string& key) const {
    thread_local Partial partial;
    partial.Clear();
    if (!Read(head, partial) || !Read(tail, partial) || partial.elements == 0) return false;
    Finish(partial, key);
    return true;
  }

  // Writes a run of `commons` common secondary weights before the weight `next` (the level's
  // end: 1), as the collator counts them: in bytes of up to 0x21 weights, the last of which
  // counts up from 05 before a lower weight and down from 45 before a higher one.
  static void WriteCommons(std::string& out, std::size_t& commons, unsigned char next) {
    if (commons == 0) return;
    --commons;
    for (; commons >= 0x21; commons -= 0x21) out.push_back('\x25');
    out.push_back(static_cast<char>(next < 0x05 ? 0x05 + commons : 0x45 - commons));
    commons = 0;
  }

  // The tertiary weights of `elements` collation elements, all common: in bytes of up to 0x61.
  static void WriteTertiary(std::string& out, std::size_t elements) {
    std::size_t commons = elements - 1;
    for (; commons >= 0x61; commons -= 0x61) out.push_back('\x65');
    out.push_back(static_cast<char>(0x05 + commons));
  }

  bool PlainSettings() const {
    UErrorCode status = U_ZERO_ERROR;
    const bool plain = ucol_getAttribute(collator_, UCOL_NUMERIC_COLLATION, &status) == UCOL_OFF &&
                       ucol_getAttribute(collator_, UCOL_FRENCH_COLLATION, &status) == UCOL_OFF &&
                       ucol_getAttribute(collator_, UCOL_CASE_LEVEL, &status) == UCOL_OFF &&
                       ucol_getAttribute(collator_, UCOL_CASE_FIRST, &status) == UCOL_OFF &&
                       ucol_getAttribute(collator_, UCOL_STRENGTH, &status) == UCOL_TERTIARY;
    return plain && U_SUCCESS(status);
  }

  // True when the collator's tailoring holds a text of two or more characters of those made
  // here (a contraction).
  bool HasPlainTailoring() const {
    UErrorCode status = U_ZERO_ERROR;
    USet* tailored = ucol_getTailoredSet(collator_, &status);
    if (U_FAILURE(status)) return true;
    bool found = false;
    UChar text[64];
    for (int32_t i = 0; !found && i < uset_getItemCount(tailored); ++i) {
      UChar32 first = 0, last = 0;
      status = U_ZERO_ERROR;
      const int32_t length = uset_getItem(tailored, i, &first, &last, text, 64, &status);
      if (length <= 0) continue;  // a range of single characters
      found = length > 64 || std::all_of(text, text + length, MayBePlain);
    }
    uset_close(tailored);
    return found;
  }

  // True when every pair of characters of one element has the key made here.
  bool PairsAreConcatenated(const std::vector<char32_t>& ones) const {
    for (const char32_t x : ones) {
      for (const char32_t y : ones) {
        if (!SameAsCollator(std::u16string{static_cast<char16_t>(x), static_cast<char16_t>(y)})) {
          return false;
        }
      }
    }
    return true;
  }

  // True when runs of common weights of every count are written as here, also between accents.
  bool LevelsAreAsWritten() const {
    std::vector<std::u16string> texts;
    for (const std::size_t length : {1, 2, 32, 33, 34, 66, 67, 96, 97, 98, 99, 195, 300, 520}) {
      texts.emplace_back(length, u'a');
      texts.push_back(std::u16string(length, u'a') + u'é');
      texts.push_back(u'é' + std::u16string(length, u'a'));
      texts.emplace_back(length, u'é');
    }
    for (const char16_t* text : {u"ñandú", u"aïeul ça", u"Über Straße", u"çàéèêëîïôœùûüÿ"}) {
      texts.emplace_back(text);
    }
    return std::all_of(texts.begin(), texts.end(),
                       [this](const std::u16string& text) { return SameAsCollator(text); });
  }

  // True when the key made here is the collator's, or none is made.
  bool SameAsCollator(const std::u16string& text) const {
    std::string made;
    return !Make(Utf8(Folded(text)), {}, made) || made == Key(Folded(text));
  }

  static std::u16string Folded(const std::u16string& text) {
    std::u16string folded(text.size() * 3 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n =
        u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), text.data(),
                      static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
    folded.resize(U_SUCCESS(status) ? static_cast<std::size_t>(n) : 0);
    return folded;
  }

  static std::string Utf8(const std::u16string& text) {
    std::string utf8(text.size() * 3 + 4, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
    utf8.resize(U_SUCCESS(status) ? static_cast<std::size_t>(length) : 0);
    return utf8;
  }

  static std::string Key(const std::u16string& text) {
    std::string key;
    AppendSortKey(text, key);
    return key;
  }

  const UCollator* collator_;
  std::array<Weights, kCharacters> table_;
  bool usable_ = false;  // the table is complete and checked
};

const PlainKeys& Plain() {
  OpenedCollator& opened = Opened();
  std::call_once(opened.plainKeysMade, [&opened] {
    opened.plainKeys = std::make_unique<const PlainKeys>(opened.collator.get());
  });
  return *opened.plainKeys;
}

}  // namespace

std::string PathIdentityKey(std::string_view path, PathSyntax syntax) {
  if (syntax == PathSyntax::Posix) return std::string(path);
  if (IsAscii(path)) return AsciiFold(path);
  if (!IsUtf8(path)) return ShiftJisFold(path);
  return BytesFromUtf16(FoldedUtf16(path));
}

bool SamePath(std::string_view a, std::string_view b, PathSyntax syntax) {
  if (syntax == PathSyntax::Posix) return a == b;
  if (IsAscii(a) && IsAscii(b)) return EqualsAsciiNoCase(a, b);
  return PathIdentityKey(a, syntax) == PathIdentityKey(b, syntax);
}

std::string PathCollationKey(std::string_view path) {
  std::string key;
  AppendPathCollationKey(path, key);
  return key;
}

void AppendPathCollationKey(std::string_view head, std::string_view tail, std::string& key) {
  if (Plain().Append(head, tail, key)) return;
  thread_local std::string text;
  text.assign(head).append(tail);
  AppendPathCollationKey(text, key);
}

struct PathKeys::Shared {
  std::string head;
  bool plain = false;  // `read` holds the head's plain key so far
  PlainKeys::Partial read;
  PlainKeys::Partial work;
};

PathKeys::PathKeys() : shared_(std::make_unique<Shared>()) {}
PathKeys::~PathKeys() = default;

void PathKeys::Begin(std::string_view head) {
  shared_->head.assign(head);
  shared_->read.Clear();
  shared_->plain = Plain().Read(head, shared_->read);
}

void PathKeys::Append(std::string_view tail, std::string& key) {
  Shared& s = *shared_;
  if (s.plain) {
    s.work.CopyFrom(s.read);
    if (Plain().Read(tail, s.work) && s.work.elements > 0) {
      PlainKeys::Finish(s.work, key);
      return;
    }
  }
  AppendPathCollationKey(s.head, tail, key);
}

void AppendPathCollationKey(std::string_view path, std::string& key) {
  if (Plain().Append(path, key)) return;
  thread_local std::u16string folded;
  FoldUtf16(path, folded);
  AppendSortKey(folded, key);
}

bool CollationReadsSecondaryBackwards() {
  UErrorCode status = U_ZERO_ERROR;
  return ucol_getAttribute(Collator(), UCOL_FRENCH_COLLATION, &status) == UCOL_ON &&
         U_SUCCESS(status);
}

int ComparePaths(std::string_view a, std::string_view b) {
  const int order = PathCollationKey(a).compare(PathCollationKey(b));
  if (order != 0) return order < 0 ? -1 : 1;
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

std::string CollationLocaleFromEnvironment() {
  std::string name;
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  // ja_JP.UTF-8@variant -> ja_JP
  name = name.substr(0, name.find_first_of(".@"));
  if (name == "C" || name == "POSIX") name.clear();
  return name;
}

void SetCollationLocale(const std::string& locale) {
  auto slot = std::make_unique<OpenedCollator>();
  slot->collator = OpenCollator(locale);
  CollatorSlot() = std::move(slot);
}

}  // namespace quillarno
