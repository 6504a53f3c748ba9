#pragma once
// The folder chooser: a tree of folders, a question, and an optional panel that creates a sub-folder.
#include <QDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QWidget>
#include <string>

namespace vx {

class TdlgSelectFolder : public QDialog {
public:
    explicit TdlgSelectFolder(QWidget* parent = nullptr);

    std::string GetFolder() const;
    void SetQuestion(const std::string& question);
    // "rfDesktop" or an existing folder.
    void SetRoot(const std::string& root);
    // Selects the folder when it exists; otherwise nothing changes.
    void SetFolder(const std::string& folder);
    void SetAllowCreate(bool allow);
    // Creates the sub-folder named in dfSub under the selected folder (the button's action).
    void CreateSubFolder();

    QLabel* lblQuestion;
    QTreeView* tvFolders;
    QWidget* pnlCreateFolder;
    QLabel* lblSub;
    QLineEdit* dfSub;
    QPushButton* pbCreateSub;
    QPushButton* pbOK;
    QPushButton* pbCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SelectionChanged();
    QFileSystemModel* model_;
};

}  // namespace vx
