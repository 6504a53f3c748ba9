#pragma once
// Start and end of the image-library unit: the default catalog user, the colour-profile names, the
// picture formats of the library and the table of effect names.
#include <string>

namespace vx {

class TzqUser;

// Runs once, under the program-wide start-up lock; later calls only count.
void InitImageLibrary();
// Ends the unit with the last call matching InitImageLibrary.
void DoneImageLibrary();
bool ImageLibraryInitialized();

// The built-in catalog user ("Admin"), or null before the unit starts.
TzqUser* DefaultUser();
// The user's colour-profile folder, ending with "/".
std::string ColorProfileFolder();
std::string AdobeRgbProfileName();
std::string SrgbProfileName();
// Where the colour-profile conversion keeps a profile taken from a picture.
std::string LastEmbeddedProfileName();

}  // namespace vx
