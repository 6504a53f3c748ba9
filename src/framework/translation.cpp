/*
 * Looks up user-interface texts with gettext and switches their language while the program runs.
 * One shared state, guarded by its own mutex, remembers the folder, the language and whether the
 * domain is bound. Binding happens on first use through BindLocked, so a look-up needs no set-up
 * call. Language changes go through the LANGUAGE variable and so affect the whole process.
 */
#include "framework/translation.h"

#include <libintl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <regex>

namespace vx {

namespace {

constexpr const char* kDomain = "default";

struct TranslationState {
    std::mutex Lock;
    std::string Folder;
    std::string Language;
    bool Bound = false;
};

TranslationState& State() {
    static auto* state = new TranslationState;  // outlives every caller
    return *state;
}

// The caller holds Lock. The UTF-8 codeset makes gettext return UTF-8 whatever the character set
// of the locale.
void BindLocked(TranslationState& s) {
    if (s.Bound) return;
    if (s.Folder.empty()) s.Folder = ProgramFolder() + "/locale";
    ::bindtextdomain(kDomain, s.Folder.c_str());
    ::bind_textdomain_codeset(kDomain, "UTF-8");
    s.Bound = true;
}

}  // namespace

std::string ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the current folder stands in for the program's.
    return ec ? std::filesystem::current_path(ec).string() : exe.parent_path().string();
}

std::string LocaleFolder() {
    auto& s = State();
    std::lock_guard guard(s.Lock);
    return s.Folder.empty() ? ProgramFolder() + "/locale" : s.Folder;
}

void SetLocaleFolder(const std::string& folder) {
    auto& s = State();
    std::lock_guard guard(s.Lock);
    s.Folder = folder;
    // Without this BindLocked would return at once and keep the old folder. An empty folder
    // selects the default again.
    s.Bound = false;
    BindLocked(s);
    ::textdomain(::textdomain(nullptr));  // drops gettext's cached look-ups
}

bool IsLanguageCode(const std::string& code) {
    // The whole text must match, so "de_de" and "../de" are refused. Colons are refused as well,
    // which matters because LANGUAGE is a colon-separated list.
    static const std::regex form("[a-z]{2,3}(_[A-Z]{2})?(@[a-z]{1,16})?");
    return std::regex_match(code, form);
}

bool UseLanguage(const std::string& code) {
    if (!IsLanguageCode(code)) return false;
    auto& s = State();
    std::lock_guard guard(s.Lock);
    BindLocked(s);
    // gettext ignores LANGUAGE while the messages locale is "C"; the UTF-8 variant of C does not.
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0) {
        // The name of this locale is spelled differently between systems, so the second form is
        // tried when the first is unknown.
        if (!std::setlocale(LC_MESSAGES, "C.UTF-8")) std::setlocale(LC_MESSAGES, "C.utf8");
    }
    ::setenv("LANGUAGE", code.c_str(), 1);
    s.Language = code;
    ::textdomain(::textdomain(nullptr));
    return true;
}

std::string CurrentLanguage() {
    auto& s = State();
    std::lock_guard guard(s.Lock);
    return s.Language;
}

std::vector<std::string> InstalledLanguages() {
    std::vector<std::string> languages;
    std::error_code ec;
    // LocaleFolder takes Lock itself, and the mutex is not recursive, so it must not be held here.
    // A missing folder yields an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(LocaleFolder(), ec)) {
        const std::string name = entry.path().filename().string();
        if (IsLanguageCode(name) && std::filesystem::is_regular_file(entry.path() / "LC_MESSAGES/default.mo", ec))
            languages.push_back(name);
    }
    std::sort(languages.begin(), languages.end());
    return languages;
}

std::string _(const std::string& text) {
    if (text.empty()) return text;  // gettext("") is the catalogue's header
    {
        auto& s = State();
        std::lock_guard guard(s.Lock);
        BindLocked(s);
    }
    // Without a translation gettext hands back the pointer it was given; the returned string is a
    // copy, so it outlives the argument.
    return ::dgettext(kDomain, text.c_str());
}

}  // namespace vx
