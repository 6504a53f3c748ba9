#pragma once
// Start and end of subsystem 1's units, in the order the program needs them: the message box, the
// desktop's date and number formats, the common functions (settings under Tavrel/TVQ, the "XRV" date
// values on top of the desktop's formats), window fading ("UseAlpha" read before the shared start-up),
// the built-in picture formats, then the shared start-up (settings under Sondrel/QVB, language,
// extension list from the registered formats). DoneFrameworkUnits runs the ends in reverse; call it
// after every window and working object is gone.
namespace vx {

void InitFrameworkUnits();
void DoneFrameworkUnits();

}  // namespace vx
