#pragma once
// File operations of the shell, over std::filesystem and the freedesktop trash. Names are taken literally
// (no wildcards), a rename never replaces an existing file, and a move to the trash that fails leaves the
// file where it was: it never turns into a permanent delete.
#include <string>
#include <vector>

namespace vx {

enum TShellOperation { foMove = 1, foCopy = 2, foDelete = 3, foRename = 4 };

// The shell's flags that matter here.
constexpr unsigned fofSilent = 0x0004, fofNoConfirmation = 0x0010, fofAllowUndo = 0x0040,
                   fofNoConfirmMkdir = 0x0200, fofNoErrorUI = 0x0400;

// "Moving...", "Copying...", "Deleting...", "Renaming..." (shown as they stand).
std::string ShellProgressTitle(TShellOperation operation);

// Copy and move: into the target when it is an existing folder, else to the target name (one source).
// Existing files are replaced only with fofNoConfirmation or after the user agreed; the replacement is atomic.
// Delete: to the trash with fofAllowUndo, else for good; asks first unless fofNoConfirmation.
bool ShellFileOperation(const std::vector<std::string>& sources, const std::string& target, TShellOperation operation,
                        unsigned flags);

bool DeleteFilesShell(const std::vector<std::string>& names, bool confirm, bool toRecycleBin);
// Names that differ only in case are two files here, so they are renamed too.
bool RenameFileShell(const std::string& oldName, const std::string& newName);
bool CopyFilesShell(const std::vector<std::string>& sources, const std::string& target, bool silent);

// Moves one file or folder to the trash of its file system; false (and nothing moved) when there is none.
bool MoveToTrash(const std::string& name);
// The home trash folder: $XDG_DATA_HOME/Trash (default ~/.local/share/Trash).
std::string HomeTrashFolder();

// Desktop file managers watch the file system themselves: these do nothing here.
void NotifyShellCreated(const std::string& path);
void NotifyShellUpdated(const std::string& path);

}  // namespace vx
