/*
 * Runs modal dialogs through UIServices and keeps their outcomes in the settings store.
 * SelectFolder remembers the last folder there. AskOnce and InformOnce share MakeDialog and first
 * ask the dialog whether its key is silenced, so the key must be set before that.
 */
#include "framework/ui/shared_dialogs.h"

#include <filesystem>
#include <memory>

#include "framework/file_functions.h"
#include "framework/settings_store.h"
#include "framework/translation.h"
#include "framework/ui/dialog_ask_once.h"
#include "framework/ui/dialog_select_folder.h"
#include "framework/ui/ui_services.h"

namespace vx {

bool SelectFolder(const std::string& caption, const std::string& question, const std::string& root, bool allowCreate,
                  std::string& folder) {
    std::error_code ec;
    std::string start = folder;
    // A start folder that no longer exists counts as none; the error_code overload keeps a bad
    // path from throwing.
    if (start.empty() || !std::filesystem::is_directory(start, ec))
        start = ReadRegistryString("", "SelectFolderDir", GetMyPicturesFolder());
    const std::string treeRoot = std::filesystem::is_directory(root, ec) ? root : std::string("rfDesktop");
    TdlgSelectFolder dialog;
    dialog.SetRoot(treeRoot);
    dialog.SetFolder(start);
    dialog.SetQuestion(question);
    dialog.setWindowTitle(QString::fromStdString(caption));
    dialog.SetAllowCreate(allowCreate);
    // On Cancel the caller's folder and the remembered one both stay as they were.
    if (UIServices().ExecModal(dialog) != QDialog::Accepted) return false;
    // OK with nothing selected (the start folder was missing) chose no folder: an empty one would send the
    // caller's files to the working folder and be remembered as the next start.
    const std::string chosen = dialog.GetFolder();
    if (chosen.empty()) return false;
    folder = chosen;
    WriteRegistryValue("", "SelectFolderDir", Variant(folder));
    return true;
}

namespace {

// Only exactly the set OK and Cancel gets those buttons; mbOK alone, for instance, gives Yes and
// No.
std::unique_ptr<TdlgAskOnce> MakeDialog(const std::string& key, const std::string& text, TMsgDlgButtons buttons) {
    auto dialog = std::make_unique<TdlgAskOnce>();
    dialog->SetMessageText("\r\n" + text);
    dialog->SetQuestionKey(key);
    if (buttons == TMsgDlgButtons{mbOK, mbCancel})
        dialog->SetButtons(QString::fromStdString(_("OK")), mrOk, QString::fromStdString(_("Cancel")), mrCancel);
    else
        dialog->SetButtons(QString::fromStdString(_("Yes")), mrYes, QString::fromStdString(_("No")), mrNo);
    return dialog;
}

}  // namespace

int AskOnce(const std::string& questionKey, const std::string& text, TMsgDlgButtons buttons, int defaultAnswer) {
    auto dialog = MakeDialog(questionKey, text, buttons);
    // The affirmative button is the answer for a silenced key that has no stored result and no
    // default.
    const int firstResult = buttons == TMsgDlgButtons{mbOK, mbCancel} ? mrOk : mrYes;
    int result;
    if (dialog->GetDontShowAgain()) {
        result = defaultAnswer != 0
                     ? defaultAnswer
                     : ReadRegistryInteger("AskOnce", "ZQ_Res_" + questionKey, firstResult);
    } else {
        result = UIServices().ExecModal(*dialog);
        // Stored after every showing, a refusal included, because the user may just have ticked
        // the box and the next call then needs this answer.
        WriteRegistryValue("AskOnce", "ZQ_Res_" + questionKey, Variant(int32_t(result)));
    }
    return result;  // the dialog stores its box as it goes
}

// The dialog's result is dropped; true only says that the notice was shown.
bool InformOnce(const std::string& questionKey, const std::string& text) {
    auto dialog = MakeDialog(questionKey, text, {mbOK, mbCancel});
    dialog->HideSecondButton();
    if (dialog->GetDontShowAgain()) return false;
    UIServices().ExecModal(*dialog);
    return true;
}

}  // namespace vx
