/*
 * Puts the message pairs into a PO text file and has msgfmt compile it into the binary catalogue
 * next to it.
 */
#pragma once
// Builds a gettext catalogue with msgfmt: <folder>/<language>/LC_MESSAGES/default.mo.
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "testing/temp_dir.h"

namespace vx::testing {

inline void WriteCatalogue(const std::filesystem::path& localeFolder, const std::string& language,
                           const std::vector<std::pair<std::string, std::string>>& messages) {
    const auto folder = localeFolder / language / "LC_MESSAGES";
    std::filesystem::create_directories(folder);
    const auto po = folder / "default.po";
    {
        // The inner block closes the stream, so the whole text is on disk before msgfmt reads it.
        std::ofstream out(po);
        out << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
        // Strings go in unescaped, so a quote or backslash must arrive already in PO syntax.
        for (const auto& [id, str] : messages) out << "msgid \"" << id << "\"\nmsgstr \"" << str << "\"\n\n";
    }
    int status = -1;
    RunCommand("msgfmt -o '" + (folder / "default.mo").string() + "' '" + po.string() + "' 2>&1", &status);
    if (status != 0) throw std::runtime_error("msgfmt failed");
}

}  // namespace vx::testing
