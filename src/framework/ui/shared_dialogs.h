#pragma once
// The folder chooser and the questions and notices that the user may silence.
#include <string>

#include "platform/ui/message_service.h"

namespace vx {

// Starts in the given folder, else in the last chosen one (setting "SelectFolderDir", default the pictures
// folder); on OK returns the choice in folder, remembers it and gives true.
bool SelectFolder(const std::string& caption, const std::string& question, const std::string& root, bool allowCreate,
                  std::string& folder);

// With [OK, Cancel] the buttons are OK and Cancel, otherwise Yes and No. A silenced key shows nothing and
// gives the default answer, or when that is 0 the answer remembered under "ZQ_Res_" + key.
int AskOnce(const std::string& questionKey, const std::string& text, TMsgDlgButtons buttons, int defaultAnswer);
// A notice with one OK button; false (and nothing shown) when the key is silenced.
bool InformOnce(const std::string& questionKey, const std::string& text);

}  // namespace vx
