/*
 * Sorts the items of a typed list into three groups, then carries two of them into the settings.
 * ChooseExtensions does not look at the refused names, so a caller that wants to reject a list
 * must check them between the two calls.
 */
#include "core/extension_choice.h"

#include <algorithm>

#include "util/split_text.h"
#include "util/stru3.h"

namespace quillarno {
namespace {

// Capitals fail here, so a name must be lowered before this test.
bool IsExtensionCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '+';
}

void AddOnce(std::vector<std::string>& names, std::string name) {
  if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

bool Named(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

ExtensionChoice CheckExtensions(std::string_view list) {
  ExtensionChoice choice;
  ForEachItem(list, ',', [&choice](std::string_view part) {
    std::string_view written = TrimBlanks(part);
    // Only one dot goes: "..flac" keeps its second and is refused, while "." becomes empty and is
    // skipped.
    if (written.starts_with('.')) written.remove_prefix(1);
    if (written.empty()) return;
    std::string name(written);
    for (char& c : name) c = AsciiLower(c);
    if (!std::all_of(name.begin(), name.end(), IsExtensionCharacter)) {
      // The written form keeps case and dot, so "A*" and ".a*" are two refused names.
      AddOnce(choice.refused, std::string(TrimBlanks(part)));
    } else if (name == "m3u" || name == "m3u8" || name == "mp3" || name == "mp4") {
      AddOnce(choice.boxed, std::move(name));
    } else {
      AddOnce(choice.others, std::move(name));
    }
  });
  return choice;
}

void ChooseExtensions(const ExtensionChoice& choice, Settings& s) {
  s.Extm3u = Named(choice.boxed, "m3u") || Named(choice.boxed, "m3u8");
  s.Extmp3 = Named(choice.boxed, "mp3");
  s.Extmp4 = Named(choice.boxed, "mp4");
  // Replaces the earlier list, so a choice of "mp3" alone empties it.
  s.ExtOther = choice.others;
}

std::string ExtensionText(const std::vector<std::string>& extensions) {
  std::string text;
  for (const std::string& extension : extensions) {
    if (!text.empty()) text += ',';
    text += extension;
  }
  return text;
}

}  // namespace quillarno
