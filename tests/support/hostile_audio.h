#pragma once
// Music files built to make a tag reader crash, hang or bloat, for the tag reader's tests and its
// benchmark (bench/hostile_tags_bench.cpp). Each function gives the bytes of one file.

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quillarno::testing {

inline void AppendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

inline void AppendLittleEndian(std::string& out, std::uint32_t value, int bytes = 4) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

inline void AppendSynchsafe(std::string& out, std::uint32_t value) {
  for (int shift = 21; shift >= 0; shift -= 7)
    out.push_back(static_cast<char>(value >> shift & 0x7F));
}

// An .m4a whose "moov" atoms nest `levels` deep, each the only child of the one before (8 bytes
// a level).
inline std::string DeepMp4(std::uint32_t levels) {
  std::string out;
  AppendBigEndian(out, 16);
  out += "ftypM4A ";
  AppendBigEndian(out, 0);
  for (std::uint32_t level = 0; level < levels; ++level) {
    AppendBigEndian(out, 8 * (levels - level));
    out += "moov";
  }
  return out;
}

// An .m4a of `bytes` of empty "free" atoms side by side.
inline std::string FlatMp4(std::size_t bytes) {
  std::string out;
  AppendBigEndian(out, 16);
  out += "ftypM4A ";
  AppendBigEndian(out, 0);
  while (out.size() + 8 <= bytes) {
    AppendBigEndian(out, 8);
    out += "free";
  }
  return out;
}

// An .mp3 of `bytes` of MPEG frame headers (MPEG-1 layer III, 128 kbit/s) every four bytes, none
// where its length says the next one is.
inline std::string FrameSyncMp3(std::size_t bytes) {
  std::string out;
  out.reserve(bytes);
  while (out.size() + 4 <= bytes) out += "\xFF\xFB\x90\x64";
  return out;
}

// A .wav of `bytes`: a format chunk, then empty chunks.
inline std::string EmptyChunksWav(std::size_t bytes) {
  std::string body = "WAVEfmt ";
  AppendLittleEndian(body, 16);
  for (const auto& [value, size] :
       {std::pair{1u, 2}, {2u, 2}, {44100u, 4}, {176400u, 4}, {4u, 2}, {16u, 2}}) {
    AppendLittleEndian(body, value, size);
  }
  while (body.size() + 16 <= bytes) {
    body += "JUNK";
    AppendLittleEndian(body, 0);
  }
  std::string out = "RIFF";
  AppendLittleEndian(out, static_cast<std::uint32_t>(body.size()));
  return out + body;
}

// An ID3v2.4 tag holding `frames`, before the MPEG audio `audio`.
inline std::string Id3v24(const std::string& frames, const std::string& audio) {
  std::string out("ID3\x04\x00\x00", 6);
  AppendSynchsafe(out, static_cast<std::uint32_t>(frames.size()));
  return out + frames + audio;
}

inline std::string Id3v24Frame(const char* id, const std::string& data, char flags = 0) {
  std::string out(id, 4);
  AppendSynchsafe(out, static_cast<std::uint32_t>(data.size()));
  out.push_back(0);
  out.push_back(flags);
  return out + data;
}

// ID3v2.4 chapter frames, each holding the next, `levels` deep, the last holding a title.
inline std::string NestedChapters(int levels) {
  const std::string title = Id3v24Frame("TIT2", std::string("\x03"
                                                            "deep",
                                                            5));
  const std::string fields = std::string("c\0", 2) + std::string(16, '\0');
  std::string out;
  out.reserve(static_cast<std::size_t>(levels) * (10 + fields.size()) + title.size());
  for (int level = 0; level < levels; ++level) {
    // Each chapter's data: its fields, then the chapters within it and the title.
    const auto inner = static_cast<std::uint32_t>((levels - level - 1) * (10 + fields.size()) +
                                                  title.size() + fields.size());
    out += "CHAP";
    AppendSynchsafe(out, inner);
    out += std::string(2, '\0') + fields;
  }
  return out + title;
}

// An ID3v2.4 picture frame, compressed, that inflates to `bytes` of zeros.
inline std::string CompressedPicture(std::size_t bytes) {
  const std::string zeros(bytes, '\0');
  uLongf size = compressBound(static_cast<uLong>(bytes));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uLong>(bytes),
                9) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  packed.resize(size);
  std::string data;
  AppendSynchsafe(data, static_cast<std::uint32_t>(bytes));  // the data length
  return Id3v24Frame("APIC", data + packed, 0x09);           // compressed, data length given
}

// An ASF (.wma) header of a content description object holding the title "Found", then an
// extended content description object that declares `count` attributes and holds none.
inline std::string AsfWithAttributeCount(std::uint16_t count) {
  const auto object = [](const char* guid, const std::string& body) {
    std::string out(guid, 16);
    AppendLittleEndian(out, static_cast<std::uint32_t>(24 + body.size()));
    AppendLittleEndian(out, 0);  // the size's high half
    return out + body;
  };
  std::string description;
  for (const std::uint32_t length : {12u, 0u, 0u, 0u, 0u})
    AppendLittleEndian(description, length, 2);
  description += std::string("F\0o\0u\0n\0d\0\0\0", 12);
  std::string counted;
  AppendLittleEndian(counted, count, 2);
  const std::string objects =
      object("\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", description) +
      object("\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50", counted);
  std::string header;
  AppendLittleEndian(header, 2);  // objects
  header += "\x01\x02";           // reserved
  return object("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C",
                header + objects);
}

}  // namespace quillarno::testing
