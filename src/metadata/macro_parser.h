#pragma once
// The macro language: a template text (caption, watermark, file-name pattern) turned into the text for one
// image item. Macros start with "%" (or "#system:" for the current time); the image library hands in what
// they read through the interfaces below.
//
// Inserted values are never scanned again: every pass puts a mark that no macro name can match in place of
// what it found, and the marks become their values only after the conditional blocks are gone. So a value
// holding a macro, a "%" or "<_delete>" arrives as written.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/datetime.h"
#include "platform/rtl/string_list.h"

namespace vx {

// The user's personal information (the option record's fields).
struct TMacroPersonal {
    std::string Name, EMail, WebSite, Phone, Address, Company;
    std::vector<std::string> Notes;
};

// What the image macros read of an item.
class IMacroImage {
public:
    virtual ~IMacroImage() = default;
    virtual std::string MacroImageName() = 0;
    virtual std::vector<std::string> MacroDescription() = 0;
    // The index in the item's collection; -1 without one.
    virtual int MacroIndex() = 0;
    // "%dx%d" of the loaded picture, or "" when none is loaded.
    virtual std::string MacroLoadedDimension() = 0;
    virtual std::string MacroStoredImageSize() = 0;
    virtual std::string MacroFileName() = 0;
    virtual uint32_t MacroFileSize() = 0;
    virtual std::string MacroFileSizeText() = 0;
    virtual TDateTime MacroFileStamp() = 0;
    virtual TDateTime MacroPhotoDate() = 0;
    virtual bool MacroHasExif() = 0;
    virtual std::string MacroExifSummary() = 0;
    virtual bool MacroHasIptc() = 0;
    virtual bool MacroHasXmp() = 0;
    // UDF1 .. UDF5.
    virtual std::string MacroUDF(int number) = 0;
    // The sound companion found beside the picture, or "".
    virtual std::string MacroWavCompanion() = 0;
};

// Metadata values by name for the prefixed families.
class IMacroMetadata {
public:
    virtual ~IMacroMetadata() = default;
    virtual std::string MacroExifValue(const std::string& name, int groupMask) = 0;
    virtual std::string MacroIptcValue(const std::string& name) = 0;
    virtual std::string MacroXmpValue(const std::string& name) = 0;
};

// One expansion. Begin with Protect on the template; end with ApplyMacroValues, which gives the text.
class TMacroParser {
public:
    // Applied to every value put into the text (a file-name pattern makes each value a plain name piece).
    std::function<std::string(const std::string&)> ValueFilter;

    // The template with the characters the marks use escaped, so no template text passes for a mark.
    std::string Protect(const std::string& text) const;

    // The personal macros, then the 44 image macros, then the 17 date macros of the photo date.
    void ExpandImageMacros(IMacroImage& item, const TMacroPersonal* personal, const std::string& imageNumber,
                           TStringList& values, TStringList& names);
    // The 8 personal macros, unless "%PersonalName" is there already. Null: the default options' values.
    void ExpandPersonalMacros(TStringList& names, TStringList& values, const TMacroPersonal* personal);

    // "%exif:", "%exifmakernote:", "%iptc:" and "%xmp:" + name; nothing without a source.
    void ExpandExifMacros(TStringList& lines, IMacroMetadata* source);
    void ExpandExifMakerNoteMacros(TStringList& lines, IMacroMetadata* source);
    void ExpandIptcMacros(TStringList& lines, IMacroMetadata* source);
    void ExpandXmpMacros(TStringList& lines, IMacroMetadata* source);
    // "#system:" + a date macro name: the current local date and time; other names stay as written.
    void ExpandSystemMacros(TStringList& lines);

    // Replaces the table's names (longest first, ignoring case) when at least one occurs with its exact
    // case, removes the "<_delete>" blocks, and puts every value in. The result ends with CR LF unless the
    // text was left as it was.
    void ApplyMacroValues(const std::string& text, const TStringList& names, std::string& result,
                          const TStringList& values);

    // The whole expansion of a template for one picture, every family in order, without trailing line breaks.
    std::string ExpandTemplate(const std::string& templateText, IMacroImage& item, const TMacroPersonal* personal,
                               const std::string& imageNumber, IMacroMetadata* source);

private:
    std::string Mark(const std::string& value);
    std::string Resolve(const std::string& text) const;
    void ExpandFamily(TStringList& lines, const std::string& prefix, bool colonInName,
                      const std::function<std::string(const std::string&)>& lookUp);
    std::vector<std::string> marked_;
};

// Whether a name of the list occurs in the text with its exact case (blank names skipped).
bool HasAnyMacro(const std::string& text, const TStringList& names);
// Longest names first, the values exchanged in step.
void SortMacroValues(TStringList& names, TStringList& values);
// The 17 date macro names ("%ddd" ... "%am") and their values for the date-time.
void BuildDateMacroTable(TStringList& names, TStringList& values, TDateTime when);
// The HTML form of a multi-line text: blank lines dropped, lines joined by "<br>", quotes and apostrophes
// outside tags escaped.
void TextToHtml(const std::string& text, std::string& html);
// The parts before and after the first "x"; both empty without one.
void GetDimensionWidth(const std::string& dimension, std::string& width);
void GetDimensionHeight(const std::string& dimension, std::string& height);
// Strips every trailing CR LF pair.
std::string StripTrailingLineBreaks(std::string text);

}  // namespace vx
