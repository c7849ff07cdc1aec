#pragma once
// The audio and video formats the program knows of by their file extensions.

#include <string_view>

namespace quillarno {

// The audio formats that a folder may hold besides mp3 and mp4 files, lower case, without the
// ".", in ascending order: those that ExtOther can add to the search.
inline constexpr std::string_view kOtherAudioExtensions[] = {
    "aac", "aif", "aiff", "ape", "dff",  "dsf", "flac", "m4a", "m4b", "mka",
    "mp2", "mpc", "oga",  "ogg", "opus", "spx", "tta",  "wav", "wma", "wv"};

// The common video formats besides mp4, lower case, without the ".", in ascending order: files
// that no playlist may be written over.
inline constexpr std::string_view kVideoExtensions[] = {"avi", "m4v", "mkv", "mov", "webm"};

}  // namespace quillarno
