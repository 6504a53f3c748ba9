#pragma once
// The remote folder chooser: the server's folders below a root as a tree, read one level at a time.
// Symbolic links show with their own pictures and can be opened, but not chosen.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <string>

#include "framework/xom.h"
#include "platform/ftp/ftp_client.h"

namespace vx {

class TdlgFTPSelectFolder : public QDialog {
public:
    explicit TdlgFTPSelectFolder(TFtpClient& client, QWidget* parent = nullptr);
    ~TdlgFTPSelectFolder() override;

    std::string RootPath = "/";

    // Fills the tree with the root and its folders; raises when the client is not connected.
    void Start();
    void ExpandFolder(QTreeWidgetItem* node, const std::string& path);
    std::string FolderPath(QTreeWidgetItem* node) const;
    // The chosen folder: the selected node's path, else the first node's, else the root path.
    std::string ChosenFolder() const;
    // OK: refused (with a notice) for a symbolic link.
    void OkClick();

    QTreeWidget* tvFTPFolders;
    QLabel* lblInfo;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;
    // While a folder is listed, Cancel and the close box abort the listing.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    TXOMObject* FolderObject(QTreeWidgetItem* node) const;
    TXOMObject* AddFolderObject(const std::string& path, bool link);

    TFtpClient& client_;
    TXOMClass* folders_;
    bool started_ = false;
    bool listing_ = false;
};

}  // namespace vx
