// Read and write orders of the main window's settings.
#include "app/vendrix_settings.h"

#include <algorithm>

#include "framework/file_functions.h"
#include "framework/settings_store.h"
#include "platform/rtl/file_names.h"

namespace vx {

namespace {

// The clamp covers the fallback as well as the stored number, so a record that starts out of range
// is pulled in too. With 10..10000, a stored 5 reads as 10 and a stored 20000 as 10000.
int ReadClamped(const char* name, int current, int lo, int hi) {
    return std::clamp(ReadRegistryInteger(kVendrixSection, name, current), lo, hi);
}

// Any value but 1 reads as unchecked, also a hand-edited 2 or -1.
bool ReadChecked(const char* name, bool current) {
    return ReadRegistryInteger(kVendrixSection, name, current ? 1 : 0) == 1;
}

void WriteInt(const char* name, int value) {
    WriteRegistryValue(kVendrixSection, name, Variant(value));
}
void WriteBool(const char* name, bool value) {
    WriteInt(name, value ? 1 : 0);
}
void WriteText(const char* name, const std::string& value) {
    WriteRegistryValue(kVendrixSection, name, Variant(value));
}

}  // namespace

// The delimiter is put in before the folder name only where the personal folder lacks one, so both
// spellings give the same path.
std::string DefaultOutputFolder() {
    return IncludeTrailingPathDelimiter(GetPersonalFolder()) + "Vendrix";
}

void ReadVendrixSettings(TVendrixSettings& s) {
    s.Width = ReadClamped("Width", s.Width, 10, 10000);
    s.SaveSize = ReadClamped("SaveSize", s.SaveSize, 10, 10000);
    s.KeepMeta = ReadChecked("KeepMeta", s.KeepMeta);
    s.ResizeMethod = ReadClamped("ResizeMethod", s.ResizeMethod, -1, 2);
    s.Sign = ReadRegistryString(kVendrixSection, "Sign", s.Sign);
    // A radio read as 1 checks itself and clears the others; one read as 0 clears only itself.
    bool* radios[] = {&s.NoFrame, &s.FrameModel1, &s.FrameModel2};
    const char* names[] = {"NoFrame", "FrameModel1", "FrameModel2"};
    // Each radio's fallback is its state at that moment, after the earlier reads. With NoFrame
    // stored as 1 and the other keys absent, the first pass clears FrameModel1, whose later
    // fallback is then 0, and NoFrame stays checked. If several are stored as 1, the last in this
    // order wins; if all are 0, none is checked.
    for (int i = 0; i < 3; ++i) {
        if (ReadChecked(names[i], *radios[i])) {
            for (bool* r : radios) *r = false;
            *radios[i] = true;
        } else {
            *radios[i] = false;
        }
    }
    // The default has to be in place before the read, because the read hands it on as the fallback
    // for an absent key.
    if (s.OutputFolder.empty()) s.OutputFolder = DefaultOutputFolder();
    s.OutputFolder = ReadRegistryString(kVendrixSection, "OutputFolder", s.OutputFolder);
    s.Sharpen = ReadChecked("Sharpen", s.Sharpen);
    s.Prefix = ReadRegistryString(kVendrixSection, "Prefix", s.Prefix);
    s.FTPAfter = ReadChecked("FTPAfter", s.FTPAfter);
    s.PanelWidth = ReadClamped("PanelWidth", s.PanelWidth, 150, 2000);
    s.BatchHeight = ReadClamped("BatchHeight", s.BatchHeight, 60, 2000);
    s.Caption = ReadRegistryString(kVendrixSection, "Caption", s.Caption);
}

void WriteVendrixSettings(const TVendrixSettings& s) {
    WriteInt("Width", s.Width);
    WriteInt("SaveSize", s.SaveSize);
    WriteBool("KeepMeta", s.KeepMeta);
    WriteBool("Sharpen", s.Sharpen);
    WriteInt("ResizeMethod", s.ResizeMethod);
    WriteInt("PanelWidth", s.PanelWidth);
    WriteInt("BatchHeight", s.BatchHeight);
    WriteText("Sign", s.Sign);
    WriteBool("NoFrame", s.NoFrame);
    WriteBool("FrameModel1", s.FrameModel1);
    WriteBool("FrameModel2", s.FrameModel2);
    WriteText("OutputFolder", s.OutputFolder);
    WriteText("Prefix", s.Prefix);
    WriteBool("FTPAfter", s.FTPAfter);
    // An empty caption stands for the built-in one and is not written, so a Caption key already in
    // the store keeps its value.
    if (!s.Caption.empty()) WriteText("Caption", s.Caption);
}

}  // namespace vx
