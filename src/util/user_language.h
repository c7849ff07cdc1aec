#pragma once
// Which of the program's languages the user reads: the rule the window follows, kept apart from Qt
// so that it can be tried on any environment. quillarno-cli always speaks English.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/messages.h"

namespace quillarno {

// The code of a language as locales and file names write it ("en", "ja").
std::string_view LanguageCode(Language language);

// The locale that messages follow, as the C library finds it: the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty, "C" when none is. `variable` gives an environment
// variable's value, null when it is not set.
std::string MessagesLocale(const std::function<const char*(const char*)>& variable);

// True for the C and POSIX locales, under which programs speak English and gettext ignores
// LANGUAGE ("C.UTF-8" is not one of them: there gettext reads LANGUAGE).
bool IsCLocale(std::string_view messagesLocale);

// The first of `uiLanguages` (most wanted first) that the program has texts in; English when none
// is.
Language FirstKnownLanguage(const std::vector<std::string>& uiLanguages);

// The language of the program for a user whose messages follow `messagesLocale` and whose UI
// languages, most wanted first, are `uiLanguages` (BCP 47 or locale names: "ja-JP", "en_US",
// "fr"; LANGUAGE's list first, as Qt gives them). Under the C or POSIX locale it is English and
// the UI languages are not read, as gettext ignores LANGUAGE there; otherwise it is the first UI
// language the program has texts in, English when there is none.
Language UserLanguage(std::string_view messagesLocale, const std::vector<std::string>& uiLanguages);

}  // namespace quillarno
