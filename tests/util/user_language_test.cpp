/*
 * Checks how the message locale is picked from environment variables, and how that locale and an
 * ordered list of UI languages together decide between Japanese and English. Both tests pass their
 * input as arguments, so the results don't depend on the environment of the machine running them.
 */
#include "util/user_language.h"

#include <gtest/gtest.h>

#include <map>

namespace quillarno {
namespace {

// LC_ALL wins over LC_MESSAGES, which wins over LANG; with none of them set the result is "C".
// LANGUAGE alone doesn't change that.
TEST(UserLanguage, TheMessagesLocaleIsTheFirstVariableSet) {
  struct {
    std::map<std::string, std::string> variables;
    std::string locale;
  } cases[] = {
      {{}, "C"},
      {{{"LANG", "ja_JP.UTF-8"}}, "ja_JP.UTF-8"},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_MESSAGES", "C"}}, "C"},
      {{{"LANG", "C"}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "POSIX"}}, "POSIX"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_ALL", ""}}, "de_DE.UTF-8"},  // empty counts as unset
      {{{"LANGUAGE", "ja"}}, "C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // The lookup stands in for getenv: null for a missing variable, an empty string for one set to
    // nothing. The returned pointer belongs to the case's map, which outlives the call.
    EXPECT_EQ(MessagesLocale([&](const char* name) -> const char* {
                const auto found = c.variables.find(name);
                return found == c.variables.end() ? nullptr : found->second.c_str();
              }),
              c.locale);
  }
}

// The UI languages as Qt gives them for each environment (LANGUAGE's list first).
TEST(UserLanguage, JapaneseWhereTheUsersLanguagesPutItFirst) {
  // The first entry that is Japanese or English decides, and others are passed over: fr, fr-FR, ja
  // gives Japanese, but fr, fr-FR, en, ja gives English. A list with neither, or an empty one,
  // falls back to English even under ja_JP.UTF-8.
  struct {
    const char* messagesLocale;
    std::vector<std::string> uiLanguages;
    Language expect;
  } cases[] = {
      {"ja_JP.UTF-8", {"ja-JP", "ja-Jpan-JP", "ja"}, Language::kJapanese},
      {"en_US.UTF-8", {"en-US", "en-Latn-US", "en"}, Language::kEnglish},
      {"de_DE.UTF-8", {"de-DE", "de-Latn-DE", "de"}, Language::kEnglish},
      {"en_US.UTF-8", {"ja", "ja-Jpan-JP", "ja-JP", "en", "en-US"}, Language::kJapanese},
      {"ja_JP.UTF-8", {"en", "en-Latn-US", "en-US"}, Language::kEnglish},
      {"de_DE.UTF-8", {"fr", "fr-FR", "ja", "ja-JP"}, Language::kJapanese},
      {"fr_FR.UTF-8", {"fr", "fr-FR", "en", "ja"}, Language::kEnglish},
      {"ja_JP", {"ja_JP"}, Language::kJapanese},
      // Under C and POSIX, LANGUAGE is not read, as gettext does; C.UTF-8 is not C for gettext.
      {"C", {"ja", "ja-Jpan-JP", "ja-JP"}, Language::kEnglish},
      {"POSIX", {"ja"}, Language::kEnglish},
      {"C.UTF-8", {"ja", "ja-Jpan-JP", "ja-JP"}, Language::kJapanese},
      {"C.UTF-8", {"C"}, Language::kEnglish},
      {"ja_JP.UTF-8", {}, Language::kEnglish},
      {"jav_ID", {"jav-ID"}, Language::kEnglish},  // Javanese is not Japanese
  };
  for (const auto& c : cases) {
    // One row has no UI languages, and front() on an empty vector is undefined, hence the check.
    SCOPED_TRACE(c.messagesLocale + std::string(" ") +
                 (c.uiLanguages.empty() ? "" : c.uiLanguages.front()));
    EXPECT_EQ(UserLanguage(c.messagesLocale, c.uiLanguages), c.expect);
  }
}

}  // namespace
}  // namespace quillarno
