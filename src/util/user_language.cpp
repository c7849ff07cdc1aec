/*
 * Chooses the language of the messages from the environment's locale and the user's list of
 * preferred languages. UserLanguage lets a C locale decide for English before the list is looked
 * at; otherwise FirstKnownLanguage takes the first entry it has a language for.
 */
#include "util/user_language.h"

#include <algorithm>

namespace quillarno {
namespace {

constexpr Language kLanguages[] = {Language::kEnglish, Language::kJapanese};

// The language part of a BCP 47 or locale name: "ja" of "ja-JP", "ja_JP.UTF-8" and "ja".
std::string_view LanguagePart(std::string_view name) {
  return name.substr(0, std::min(name.find_first_of("-_.@"), name.size()));
}

}  // namespace

std::string_view LanguageCode(Language language) {
  switch (language) {
    case Language::kEnglish:
      return "en";
    case Language::kJapanese:
      return "ja";
  }
  return "en";
}

std::string MessagesLocale(const std::function<const char*(const char*)>& variable) {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = variable(name);
    // A variable set to an empty text counts as unset, and the next one is asked.
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

bool IsCLocale(std::string_view messagesLocale) {
  return messagesLocale == "C" || messagesLocale == "POSIX";
}

Language FirstKnownLanguage(const std::vector<std::string>& uiLanguages) {
  // The user's order outranks that of kLanguages: "fr", "ja-JP", "en" gives Japanese.
  for (const std::string& wanted : uiLanguages) {
    for (const Language language : kLanguages) {
      if (LanguagePart(wanted) == LanguageCode(language)) return language;
    }
  }
  return Language::kEnglish;
}

Language UserLanguage(std::string_view messagesLocale,
                      const std::vector<std::string>& uiLanguages) {
  return IsCLocale(messagesLocale) ? Language::kEnglish : FirstKnownLanguage(uiLanguages);
}

}  // namespace quillarno
