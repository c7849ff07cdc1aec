#pragma once
// What TagLib reads a music file through: a read-only stream over a descriptor opened by the tag
// reader, with a budget of bytes and of calls per file, and the checks of the structures whose
// parsers in TagLib recurse (MP4 atoms, ID3v2 chapter frames) or inflate (compressed ID3v2
// frames) without a bound of their own. Part of quillarno_tags, the one library that links
// TagLib.

#include <taglib/tiostream.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillarno {

// The budget of one file. The largest real files need about a tenth of each: an ID3v2 tag or a
// FLAC picture is read in one block of its own size (cover art up to several MiB), and TagLib asks
// a few dozen blocks and seeks of an ordinary file (about a hundred of an MP4 video), at most a few
// KiB of them in small blocks. What costs more is a file built to make TagLib scan: zeros of a
// sparse file, MPEG frame headers that lead nowhere, RIFF chunks or MP4 atoms by the hundred
// thousand. TagLib looks at each byte of its small blocks (1 KiB) several times, at about 70 ns a
// byte on this machine: kTagScanBytes keeps that to about 20 ms.
inline constexpr std::int64_t kTagReadBytes = std::int64_t{16} << 20;   // 16 MiB in all
inline constexpr std::int64_t kTagScanBytes = std::int64_t{256} << 10;  // 256 KiB in small blocks
inline constexpr std::int64_t kSmallBlock = 4096;
inline constexpr std::int64_t kTagReadCalls = 4096;  // reads and seeks
// MP4 atoms nest six deep in real files; TagLib reads them by recursion.
inline constexpr int kMaxAtomDepth = 32;
inline constexpr std::int64_t kMaxAtoms = 10000;
// What the compressed frames of one ID3v2 tag may inflate to, in all.
inline constexpr std::int64_t kMaxInflated = std::int64_t{1} << 20;  // 1 MiB
// The largest ID3v2 frame that TagLib would read as text (titles, comments, lyrics): TagLib keeps
// text in four bytes a character and copies it several times, ten times its size in all.
inline constexpr std::int64_t kMaxTextFrame = std::int64_t{1} << 20;  // 1 MiB

// Whether TagLib's MP4 parser, walking the atoms from the start of the file open as `fd`
// (`length` bytes) as it does, nests at most kMaxAtomDepth deep and meets at most kMaxAtoms.
// Reads the atom headers only, with a loop of its own; any file may be given.
bool AtomsWithinBounds(int fd, std::int64_t length);

// Whether the body of an ID3v2 tag (what follows its 10-byte `header`) may be handed to TagLib:
// no chapter frame (CHAP, CTOC) within another, whose parsers recurse, none compressed or
// unsynchronised, which would hide such a nesting, compressed frames that inflate to at most
// kMaxInflated, and no frame but a picture or a binary object larger than kMaxTextFrame. (The
// stream also refuses FLAC's Vorbis comments and MP4 items but cover art larger than that.)
bool Id3v2BodyWithinBounds(const unsigned char (&header)[10], const char* body, std::size_t size);

// A TagLib stream over a descriptor open for reading, named by the file's path so that TagLib
// chooses the format class by its extension. Nothing is ever written. Once the budget is spent,
// or a guard refuses what TagLib is about to parse, every later read gives no bytes (TagLib then
// stops as at the end of the file) and refused() holds: the file counts as unreadable.
class TagStream final : public TagLib::IOStream {
 public:
  // Closes `fd` when destroyed. `length`: the file's size when it was opened.
  TagStream(int fd, std::string path, std::int64_t length);
  ~TagStream() override;
  TagStream(const TagStream&) = delete;
  TagStream& operator=(const TagStream&) = delete;

  TagLib::FileName name() const override { return path_.c_str(); }
  TagLib::ByteVector readBlock(unsigned long length) override;
  void writeBlock(const TagLib::ByteVector&) override {}
  void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
  void removeBlock(unsigned long, unsigned long) override {}
  bool readOnly() const override { return true; }
  bool isOpen() const override { return true; }
  void seek(long offset, Position from) override;
  long tell() const override { return static_cast<long>(position_); }
  long length() override { return static_cast<long>(length_); }
  void truncate(long) override {}

  bool refused() const { return refused_; }
  // What TagLib took so far.
  std::int64_t bytes() const { return bytes_; }
  std::int64_t calls() const { return calls_; }

 private:
  bool Spend();  // one more call; false once refused
  // Whether the ASF attribute counts read so far, `block` (read at `at`) included, can be parsed
  // within the budget.
  bool AsfCountWithinBudget(const TagLib::ByteVector& block, std::int64_t at);

  const int fd_;
  const std::string path_;
  const std::int64_t length_;
  std::int64_t position_ = 0;
  std::int64_t bytes_ = 0;
  std::int64_t scanned_ = 0;  // in blocks of at most kSmallBlock
  std::int64_t calls_ = 0;
  bool refused_ = false;
  // The last read when it was a header's size (ID3v2: 10 bytes, FLAC metadata block: 4), and
  // where it began.
  unsigned char last_[10] = {};
  std::size_t lastSize_ = 0;
  std::int64_t lastAt_ = -1;
  // ASF: where the attribute count of an object whose GUID and size TagLib has just read would
  // be read next (-1: none), whether that size is still to come, and the attributes counted.
  std::int64_t asfCountAt_ = -1;
  bool asfSizeNext_ = false;
  std::int64_t asfAttributes_ = 0;
};

}  // namespace quillarno
