// Fuzzes the macro language: the input's first line is the template, the others are the values a fake
// item gives for every macro it is asked about. A value is put in once and never read again, so the text
// can grow only by a value per template character; a loop shows as a time-out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "metadata/macro_parser.h"

namespace {

struct FuzzItem : vx::IMacroImage, vx::IMacroMetadata {
    std::vector<std::string> values;
    size_t next = 0;
    std::string Next() { return values.empty() ? std::string() : values[next++ % values.size()]; }
    std::string MacroImageName() override { return Next(); }
    std::vector<std::string> MacroDescription() override { return {Next()}; }
    int MacroIndex() override { return 3; }
    std::string MacroLoadedDimension() override { return Next(); }
    std::string MacroStoredImageSize() override { return Next(); }
    std::string MacroFileName() override { return Next(); }
    uint32_t MacroFileSize() override { return 42; }
    std::string MacroFileSizeText() override { return Next(); }
    vx::TDateTime MacroFileStamp() override { return 38418.5; }
    vx::TDateTime MacroPhotoDate() override { return 38418.5; }
    bool MacroHasExif() override { return next % 2 == 0; }
    std::string MacroExifSummary() override { return Next(); }
    bool MacroHasIptc() override { return next % 3 == 0; }
    bool MacroHasXmp() override { return false; }
    std::string MacroUDF(int) override { return Next(); }
    std::string MacroWavCompanion() override { return Next(); }
    std::string MacroExifValue(const std::string&, int) override { return Next(); }
    std::string MacroIptcValue(const std::string&) override { return Next(); }
    std::string MacroXmpValue(const std::string&) override { return Next(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    FuzzItem item;
    size_t start = 0;
    std::string templateText;
    for (size_t i = 0; i <= input.size(); ++i) {
        if (i < input.size() && input[i] != '\n') continue;
        (start == 0 && templateText.empty() ? templateText : item.values.emplace_back()) =
            input.substr(start, i - start);
        start = i + 1;
    }
    size_t longest = 64;  // dates, numbers and the personal defaults
    for (const std::string& v : item.values) longest = std::max(longest, v.size() + 8);

    vx::TMacroParser parser;
    const std::string result = parser.ExpandTemplate(templateText, item, nullptr, "", &item);
    if (result.size() > (templateText.size() + 2) * (1 + longest)) std::abort();
    return 0;
}
