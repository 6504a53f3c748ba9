#pragma once
// User-interface texts through glibc's gettext: domain "default", catalogues in
// <program folder>/locale/<language>/LC_MESSAGES/default.mo.
#include <string>
#include <vector>

namespace vx {

// The translation of the text in the active language, or the text itself; "" stays "".
std::string _(const std::string& text);

// Where the catalogues are looked for (default: "locale" in the program's folder).
std::string LocaleFolder();
void SetLocaleFolder(const std::string& folder);

// Language codes such as "de", "pt_BR" or "sr@latin"; anything else is refused.
bool IsLanguageCode(const std::string& code);
// Switches the active catalogue; false (and no change) for a text that is not a language code.
bool UseLanguage(const std::string& code);
std::string CurrentLanguage();
// The languages that have a catalogue of the domain, sorted.
std::vector<std::string> InstalledLanguages();

// The folder of the running program (no trailing slash).
std::string ProgramFolder();

}  // namespace vx
