#include "input/tag_stream.h"

#include <taglib/tbytevector.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace quillarno {
namespace {

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// a + b for a >= 0, at most kInt64Max.
std::int64_t AddSaturated(std::int64_t a, std::int64_t b) {
  return b > 0 && a > kInt64Max - b ? kInt64Max : a + b;
}

// TagLib's undoing of ID3v2 unsynchronisation: FF 00 becomes FF.
std::vector<unsigned char> Resynchronised(const unsigned char* data, std::size_t size) {
  std::vector<unsigned char> out;
  out.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(data[i]);
    if (data[i] == 0xFF && i + 1 < size && data[i + 1] == 0x00) ++i;
  }
  return out;
}

// Up to `size` bytes at `offset`; how many were read.
std::size_t ReadAt(int fd, unsigned char* out, std::size_t size, std::int64_t offset) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, out + got, size - got, static_cast<off_t>(offset) + got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

std::uint64_t BigEndian(const unsigned char* bytes, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// The atoms TagLib 1.13 reads the children of; "meta" and "stsd" start with fields of their own.
bool IsContainer(const unsigned char* name) {
  static constexpr const char* kContainers[] = {"moov", "udta", "mdia", "meta", "ilst", "stbl",
                                                "minf", "moof", "traf", "trak", "stsd"};
  return std::any_of(std::begin(kContainers), std::end(kContainers),
                     [name](const char* c) { return std::memcmp(name, c, 4) == 0; });
}

// A frame ID that TagLib accepts: four capital letters or digits.
bool IsFrameId(const unsigned char* id) {
  return std::all_of(
      id, id + 4, [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// An ID3v2.4 size, as TagLib reads it: synchsafe, or where a byte has its high bit set a plain
// number.
std::uint64_t SynchsafeOrPlain(const unsigned char* bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < 4; ++i) {
    if (bytes[i] & 0x80) return BigEndian(bytes, 4);
    value = value << 7 | bytes[i];
  }
  return value;
}

// How many bytes the zlib stream at `data` inflates to, stopping past `limit`.
std::int64_t InflatedSize(const unsigned char* data, std::size_t size, std::int64_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return 0;
  z.next_in = const_cast<unsigned char*>(data);
  z.avail_in = static_cast<uInt>(std::min<std::size_t>(size, std::numeric_limits<uInt>::max()));
  unsigned char out[16384];
  std::int64_t total = 0;
  while (total <= limit) {
    z.next_out = out;
    z.avail_out = sizeof out;
    const int result = inflate(&z, Z_NO_FLUSH);
    total += static_cast<std::int64_t>(sizeof out - z.avail_out);
    if (result != Z_OK) break;
  }
  inflateEnd(&z);
  return total;
}

// An ID3v2.3 or 2.4 frame header as TagLib's frame factory reads it from `data` (the rest of
// the tag); none where TagLib makes no frame of it.
struct Id3v2Frame {
  std::uint64_t size;  // after the 10-byte header
  bool compressed, encrypted, unsynchronised;
};

std::optional<Id3v2Frame> Id3v2FrameAt(const unsigned char* data, std::size_t left,
                                       unsigned version, unsigned char tagFlags) {
  if (left < 10) return std::nullopt;
  // Some ID3v2.3 writers store ID3v2.2 frames, their three-letter IDs ended by a zero.
  const unsigned char id[4] = {
      data[0], data[1], data[2],
      static_cast<unsigned char>(version == 3 && data[3] == 0 ? '0' : data[3])};
  if (!IsFrameId(id)) return std::nullopt;
  std::uint64_t size = version == 3 ? BigEndian(data + 4, 4) : SynchsafeOrPlain(data + 4);
  if (version > 3 && size > 127) {
    // TagLib's way with the plain sizes of some ID3v2.4 writers.
    const auto validAt = [&](std::uint64_t s) {
      return s + 14 <= left && IsFrameId(data + s + 10);
    };
    if (!validAt(size) && validAt(BigEndian(data + 4, 4))) size = BigEndian(data + 4, 4);
  }
  const unsigned char flags = data[9];
  const bool lengthGiven = version > 3 && (flags & 0x01) != 0;
  if (size <= (lengthGiven ? 4u : 0u) || size > left) return std::nullopt;
  return Id3v2Frame{size, version == 3 ? (flags & 0x80) != 0 : (flags & 0x08) != 0,
                    version == 3 ? (flags & 0x40) != 0 : (flags & 0x04) != 0,
                    version > 3 && ((flags & 0x02) != 0 || (tagFlags & 0x80) != 0)};
}

}  // namespace

bool AtomsWithinBounds(int fd, std::int64_t length) {
  // TagLib's walk (MP4::Atoms, MP4::Atom) as a loop: `ends` holds the ends of the containers whose
  // children are being read, the innermost last. An atom that cannot be read, or whose size is
  // below 8, has length 0: TagLib then goes to the end of the file and its parent stops.
  std::vector<std::int64_t> ends;
  std::int64_t position = 0;
  std::int64_t atoms = 0;
  while (true) {
    if (ends.empty()) {
      if (position > length - 8) return true;
    } else if (position >= ends.back()) {
      ends.pop_back();
      continue;
    }
    if (++atoms > kMaxAtoms) return false;
    const std::int64_t offset = position;
    unsigned char header[16];
    std::int64_t size = -1;
    if (ReadAt(fd, header, 8, offset) == 8) {
      size = static_cast<std::int64_t>(BigEndian(header, 4));
      position = offset + 8;
      if (size == 0) {
        size = length - offset;  // to the end of the file
      } else if (size == 1) {
        const std::size_t got = ReadAt(fd, header + 8, 8, offset + 8);
        size = static_cast<std::int64_t>(BigEndian(header + 8, got));
        position += static_cast<std::int64_t>(got);
      }
    }
    if (size < 8) {
      position = length;
      if (ends.empty()) return true;
      ends.pop_back();
      continue;
    }
    const std::int64_t end = AddSaturated(offset, size);
    if (!IsContainer(header + 4)) {
      position = end;
      continue;
    }
    if (std::memcmp(header + 4, "meta", 4) == 0) {
      // A full atom (version and flags first) unless a child's name follows at once.
      unsigned char next[8] = {};
      const std::size_t got = ReadAt(fd, next, 8, position);
      bool full = true;
      for (const char* child : {"hdlr", "ilst", "mhdr", "ctry", "lang"}) {
        if (got == 8 && std::memcmp(next + 4, child, 4) == 0) full = false;
      }
      position += full ? 4 : 0;
    } else if (std::memcmp(header + 4, "stsd", 4) == 0) {
      position += 8;
    }
    ends.push_back(end);
    if (static_cast<int>(ends.size()) > kMaxAtomDepth) return false;
  }
}

bool Id3v2BodyWithinBounds(const unsigned char (&header)[10], const char* bodyBytes,
                           std::size_t bodySize) {
  const unsigned version = header[3];
  // ID3v2.2 knows neither chapters nor compressed frames.
  if (version < 3) return true;
  const unsigned char tagFlags = header[5];
  const auto* body = reinterpret_cast<const unsigned char*>(bodyBytes);
  std::vector<unsigned char> decoded;
  if ((tagFlags & 0x80) != 0 && version == 3) {
    // TagLib undoes the unsynchronisation of a whole ID3v2.3 tag before it reads the frames.
    decoded = Resynchronised(body, bodySize);
    body = decoded.data();
    bodySize = decoded.size();
  }
  const auto frameAt = [&](std::size_t at) -> std::optional<Id3v2Frame> {
    return Id3v2FrameAt(body + at, bodySize - at, version, tagFlags);
  };

  // Chapter frames, wherever one may start: TagLib parses the frames within them by recursion.
  // Real tags hold neither a chapter within a chapter nor a compressed frame within one.
  std::size_t chapterEnd = 0;  // the end of the chapters found so far
  for (std::size_t at = 0; at + 10 <= bodySize; ++at) {
    const unsigned char* found =
        static_cast<const unsigned char*>(std::memchr(body + at, 'C', bodySize - 10 - at + 1));
    if (found == nullptr) break;
    at = static_cast<std::size_t>(found - body);
    if (std::memcmp(found, "CHAP", 4) != 0 && std::memcmp(found, "CTOC", 4) != 0) continue;
    const std::optional<Id3v2Frame> chapter = frameAt(at);
    if (!chapter) continue;
    if (at < chapterEnd || chapter->compressed || chapter->unsynchronised) return false;
    chapterEnd = at + 10 + chapter->size;
    for (std::size_t in = at + 10; in + 10 <= chapterEnd; ++in) {
      const std::optional<Id3v2Frame> inner = frameAt(in);
      if (inner && inner->compressed) return false;
    }
  }

  // The frames as TagLib walks them (ID3v2::Tag::parse): what the compressed ones inflate to.
  std::size_t at = 0, end = bodySize;
  if ((tagFlags & 0x40) != 0 && end >= 4) {  // an extended header
    const std::uint64_t size = SynchsafeOrPlain(body);
    if (size <= end) at = size;
  }
  if ((tagFlags & 0x10) != 0 && end - at >= 10) end -= 10;  // a footer
  std::int64_t inflated = 0;
  while (at + 10 < end && body[at] != 0) {
    const std::optional<Id3v2Frame> frame = frameAt(at);
    if (!frame) break;
    const bool binary =
        std::memcmp(body + at, "APIC", 4) == 0 || std::memcmp(body + at, "GEOB", 4) == 0 ||
        std::memcmp(body + at, "PRIV", 4) == 0 || std::memcmp(body + at, "PIC\0", 4) == 0;
    if (!binary && static_cast<std::int64_t>(frame->size) > kMaxTextFrame) return false;
    if (frame->compressed && !frame->encrypted && frame->size > 4) {
      // TagLib inflates from after the frame's data length to the end of the zlib stream, from the
      // frame's own bytes where it undoes their unsynchronisation first.
      // A frame's size may run up to its header's length past the tag's end, as TagLib allows:
      // it takes the bytes that are there.
      const std::int64_t room = kMaxInflated - inflated;
      const std::size_t there = std::min<std::size_t>(frame->size, bodySize - at - 10);
      if (frame->unsynchronised) {
        const std::vector<unsigned char> data = Resynchronised(body + at + 10, there);
        if (data.size() > 4) inflated += InflatedSize(data.data() + 4, data.size() - 4, room);
      } else if (there > 4) {
        inflated += InflatedSize(body + at + 14, bodySize - at - 14, room);
      }
      if (inflated > kMaxInflated) return false;
    }
    at += 10 + frame->size;
  }
  return true;
}

TagStream::TagStream(int fd, std::string path, std::int64_t length)
    : fd_(fd), path_(std::move(path)), length_(length) {}

TagStream::~TagStream() { ::close(fd_); }

bool TagStream::Spend() {
  if (refused_) return false;
  if (++calls_ > kTagReadCalls) refused_ = true;
  return !refused_;
}

TagLib::ByteVector TagStream::readBlock(unsigned long length) {
  const bool followsHeader =
      lastAt_ >= 0 && lastAt_ + static_cast<std::int64_t>(lastSize_) == position_;
  lastAt_ = -1;
  if (!Spend() || length == 0) return {};
  const std::int64_t at = position_;
  const std::int64_t want = std::min<std::uint64_t>(
      length, static_cast<std::uint64_t>(std::max<std::int64_t>(0, length_ - at)));
  const bool small = want <= kSmallBlock;
  if (bytes_ + want > kTagReadBytes || (small && scanned_ + want > kTagScanBytes)) {
    refused_ = true;
    return {};
  }
  TagLib::ByteVector block(static_cast<unsigned int>(want), '\0');
  const std::size_t got = ReadAt(fd_, reinterpret_cast<unsigned char*>(block.data()),
                                 static_cast<std::size_t>(want), at);
  block.resize(static_cast<unsigned int>(got));
  bytes_ += static_cast<std::int64_t>(got);
  if (small) scanned_ += static_cast<std::int64_t>(got);
  position_ = at + static_cast<std::int64_t>(got);

  // TagLib reads an ID3v2 tag (wherever a format keeps it) as its 10-byte header, then as one
  // block of the size the header gives; a FLAC metadata block as its 4-byte header, then its body.
  // The text of those and of MP4 items is refused past kMaxTextFrame.
  const bool id3v2Body =
      lastSize_ == 10 &&
      std::all_of(last_ + 6, last_ + 10, [](unsigned char b) { return b < 0x80; }) &&
      ((std::uint64_t{last_[6]} << 21) | (last_[7] << 14) | (last_[8] << 7) | last_[9]) == length;
  const bool flacComments =
      lastSize_ == 4 && (last_[0] & 0x7F) == 4 && BigEndian(last_ + 1, 3) == length;
  // TagLib reads an MP4 item (artist, title, cover art) as one block after its 8-byte header.
  const auto mp4Text = [&] {
    unsigned char item[8];
    return at >= 8 && ReadAt(fd_, item, 8, at - 8) == 8 && BigEndian(item, 4) == length + 8 &&
           std::memcmp(item + 4, "covr", 4) != 0;
  };
  const bool large = static_cast<std::int64_t>(got) > kMaxTextFrame;
  if ((followsHeader && ((id3v2Body && !Id3v2BodyWithinBounds(last_, block.data(), got)) ||
                         (flacComments && large))) ||
      (large && mp4Text())) {
    refused_ = true;
    return {};
  }
  if (got == 10 || got == 4) {
    std::memcpy(last_, block.data(), got);
    lastSize_ = got;
    lastAt_ = at;
  }
  if (!AsfCountWithinBudget(block, at)) {
    refused_ = true;
    return {};
  }
  return block;
}

bool TagStream::AsfCountWithinBudget(const TagLib::ByteVector& block, std::int64_t at) {
  // TagLib reads an ASF object as its GUID (16 bytes) and its size (8); the extended content
  // description, metadata and metadata library objects then give a count of attributes that it
  // parses one by one, each with three reads at least, and goes on with once reads give nothing:
  // 65,535 empty attributes from a file of 2 KB take 60 MB. A count that the read budget cannot
  // hold is refused as it is read, so TagLib, which takes a failed read for 0, parses none.
  static const char* const kCountedObjects[] = {
      "\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50",  // extended content
      "\xEA\xCB\xF8\xC5\xAF\x5B\x77\x48\x84\x67\xAA\x8C\x44\xFA\x4C\xCA",  // metadata
      "\x94\x1C\x23\x44\x98\x94\xD1\x49\xA1\x41\x1D\x13\x4E\x45\x70\x54",  // metadata library
  };
  const std::int64_t countAt = std::exchange(asfCountAt_, -1);
  const bool sizeNext = std::exchange(asfSizeNext_, false);
  const std::size_t size = block.size();
  if (size == 16) {
    for (const char* guid : kCountedObjects) {
      if (std::memcmp(block.data(), guid, 16) == 0) {
        asfCountAt_ = at + 16;
        asfSizeNext_ = true;
      }
    }
  } else if (size == 8 && sizeNext && at == countAt) {
    asfCountAt_ = at + 8;
  } else if (size == 2 && !sizeNext && at == countAt) {
    asfAttributes_ += static_cast<unsigned char>(block[0]) | static_cast<unsigned char>(block[1])
                                                                 << 8;
    return asfAttributes_ * 3 <= kTagReadCalls;
  }
  return true;
}

void TagStream::seek(long offset, Position from) {
  // After a refusal the stream still moves, so that TagLib finds the end where it looks for it.
  if (!refused_) Spend();
  const std::int64_t base = from == Beginning ? 0 : from == Current ? position_ : length_;
  const std::int64_t target = AddSaturated(base, offset);
  if (target >= 0) position_ = target;  // as fseek, which fails before the start
}

}  // namespace quillarno
