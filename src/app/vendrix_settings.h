#pragma once
// The main window's settings, section "Vendrix" of the settings store. The record holds what the
// controls show; the window copies it to and from its controls.
#include <string>

namespace vx {

struct TVendrixSettings {
    int Width = 800;       // seSize, 10..10000
    int SaveSize = 200;    // seSaveSize, KB, 10..10000
    bool KeepMeta = true;  // cbKeepMeta
    int ResizeMethod = 1;  // rgResizeMethod: -1 none chosen (resizes as "Smart"), 0 Smart, 1 Lanczos3, 2 B-Spline
    std::string Sign = "\xC2\xA9 %yyyy Vendrix";
    bool NoFrame = false, FrameModel1 = true, FrameModel2 = false;
    std::string OutputFolder;  // GetPersonalFolder() + "/Vendrix" when not set
    bool Sharpen = true;
    std::string Prefix = "sized_";
    bool FTPAfter = true;
    int PanelWidth = 313;
    int BatchHeight = 220;
    std::string Caption;  // the sign caption's model text; empty: the built-in sign caption

    // 0 "No Frame", 1 or 2 the frame model; model 2 when no radio is checked.
    int FrameChoice() const { return NoFrame ? 0 : FrameModel1 ? 1 : 2; }
};

inline constexpr const char* kVendrixSection = "Vendrix";

// Reads every key with the record's value as the default, in the window's read order. Booleans count as
// checked only when stored as 1; numbers are clamped to the controls' ranges.
void ReadVendrixSettings(TVendrixSettings& s);
// Writes every key in the window's write order (Booleans as 1 and 0).
void WriteVendrixSettings(const TVendrixSettings& s);

std::string DefaultOutputFolder();

}  // namespace vx
