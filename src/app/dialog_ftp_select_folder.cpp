/*
 * Shows the folders of an FTP server as a tree and reads a level when its node is expanded. The
 * first showEvent calls Start, which adds the root and lists it, so RootPath has to be set before
 * the dialog is shown. Later expansions go to ExpandFolder, which runs the FTP calls through
 * RunOnWorker and then rebuilds the node's children. Nodes carry the address of an object from
 * folders_ with the full path and the link mark, and FolderPath and OkClick read it back. While
 * listing_ is set, attempts to close the dialog abort the listing instead.
 */
#include "app/dialog_ftp_select_folder.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "framework/message_dialogs.h"
#include "framework/translation.h"
#include "platform/ftp/ftp_worker.h"
#include "platform/ui/guard.h"

namespace vx {

namespace {
// Item data role for the address of a node's TXOMObject, stored as quintptr. The node only refers
// to the object; folders_ is what created it.
enum { kFolderObject = Qt::UserRole + 1 };
}

TdlgFTPSelectFolder::TdlgFTPSelectFolder(TFtpClient& client, QWidget* parent) : QDialog(parent), client_(client) {
    setObjectName("dlgFTPSelectFolder");
    setWindowTitle("Select FTP Folder");
    folders_ = Construct<TXOMClass>(TXOMObject::StaticClass(), "Folders", 0, nullptr);
    tvFTPFolders = new QTreeWidget(this);
    tvFTPFolders->setObjectName("tvFTPFolders");
    tvFTPFolders->setHeaderHidden(true);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName("lblInfo");
    lblInfo->setTextFormat(Qt::PlainText);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tvFTPFolders);
    layout->addWidget(lblInfo);
    layout->addLayout(buttons);
    resize(380, 420);

    connect(OKBtn, &QPushButton::clicked, this, GuardedSlot([this] { OkClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Expanding a node again lists it again, so levels opened below it earlier are dropped. The
    // path goes into the label last because ExpandFolder clears the label when it ends.
    connect(tvFTPFolders, &QTreeWidget::itemExpanded, this, GuardedSlot([this](QTreeWidgetItem* node) {
                if (!client_.Connected()) {
                    lblInfo->setText(QString::fromStdString(_("No longer connected. Timeout expired?")));
                    return;
                }
                ExpandFolder(node, FolderPath(node));
                lblInfo->setText(QString::fromStdString(FolderPath(node)));
            }));
    connect(tvFTPFolders, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node, QTreeWidgetItem*) {
        lblInfo->setText(node ? QString::fromStdString(FolderPath(node)) : QString());
    });
}

TdlgFTPSelectFolder::~TdlgFTPSelectFolder() {
    FreeObject(folders_);
}

TXOMObject* TdlgFTPSelectFolder::AddFolderObject(const std::string& path, bool link) {
    TXOMObject* o = folders_->AddObject();
    o->SetName(path);
    o->SetMarked(link);
    return o;
}

// A node without stored data yields 0 and so nullptr, which callers have to expect just as they do
// for a null node.
TXOMObject* TdlgFTPSelectFolder::FolderObject(QTreeWidgetItem* node) const {
    if (!node) return nullptr;
    return reinterpret_cast<TXOMObject*>(node->data(0, kFolderObject).value<quintptr>());
}

void TdlgFTPSelectFolder::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started_) Guarded([this] { Start(); });
}

void TdlgFTPSelectFolder::Start() {
    // Set before anything can throw, so a failed start is not repeated when the dialog is shown
    // again.
    started_ = true;
    folders_->Clear();
    if (!client_.Connected()) throw EFtpError("The FTP component is not yet connected.", 0);
    tvFTPFolders->clear();
    auto* root = new QTreeWidgetItem(tvFTPFolders, QStringList(QString::fromStdString(RootPath)));
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    root->setData(0, kFolderObject, QVariant::fromValue(reinterpret_cast<quintptr>(AddFolderObject(RootPath, false))));
    ExpandFolder(root, RootPath);
    const QSignalBlocker quiet(tvFTPFolders);  // the root is listed already
    root->setExpanded(true);
}

// Replaces the node's children with the folders and links found at path. The old children go
// before the server is asked, so a listing that throws leaves the node empty.
void TdlgFTPSelectFolder::ExpandFolder(QTreeWidgetItem* node, const std::string& path) {
    lblInfo->setText(QString::fromStdString(_("reading folder structure from FTP server...")));
    tvFTPFolders->setUpdatesEnabled(false);
    struct Updates {
        QTreeWidget* tree;
        ~Updates() { tree->setUpdatesEnabled(true); }
    } updates{tvFTPFolders};
    qDeleteAll(node->takeChildren());
    std::vector<TFtpListEntry> entries;
    // The client serves one call at a time: no other folder opens and nothing is chosen meanwhile.
    tvFTPFolders->setEnabled(false);
    OKBtn->setEnabled(false);
    listing_ = true;
    struct Listing {
        TdlgFTPSelectFolder* d;
        ~Listing() {
            d->client_.ClearAbort();  // a Cancel meant for this listing does not stop the next call
            d->listing_ = false;
            d->tvFTPFolders->setEnabled(true);
            d->OKBtn->setEnabled(true);
        }
    } listing{this};
    // The lambda fills the local entries by reference, so this relies on RunOnWorker returning
    // only after the work has ended.
    RunOnWorker([&] {
        client_.ChangeDir(path);
        client_.PrintWorkingDir();
        client_.SetBinary(false);
        entries = client_.List(path);
    });
    int found = 0;
    // Child paths end in a slash: path "/pub" gives base "/pub/", and entry "img" becomes
    // "/pub/img/". On the next level that path is taken as it is, without a second slash.
    const std::string base = path.empty() || path.back() != '/' ? path + "/" : path;
    for (const TFtpListEntry& e : entries) {
        if (e.Kind == TFtpEntryKind::File) continue;
        const bool link = e.Kind == TFtpEntryKind::Link;
        auto* child = new QTreeWidgetItem(node, QStringList(QString::fromStdString(e.Name + "/")));
        child->setIcon(0, style()->standardIcon(link ? QStyle::SP_DirLinkIcon : QStyle::SP_DirClosedIcon));
        child->setData(0, kFolderObject,
                       QVariant::fromValue(reinterpret_cast<quintptr>(AddFolderObject(base + e.Name + "/", link))));
        // Whether a child has folders of its own is unknown until it is listed, so it shows an
        // expander at first; its own listing removes that when nothing is found.
        child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        ++found;
    }
    node->setChildIndicatorPolicy(found ? QTreeWidgetItem::ShowIndicator
                                        : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    lblInfo->clear();
}

std::string TdlgFTPSelectFolder::FolderPath(QTreeWidgetItem* node) const {
    if (!node) return "/";
    if (TXOMObject* o = FolderObject(node)) return o->Name();
    std::string path;
    // Without an object the path is joined from the node texts up to the root: "/", "pub/" and
    // "img/" give "/pub/img/".
    for (QTreeWidgetItem* n = node; n; n = n->parent()) path = n->text(0).toStdString() + path;
    return path;
}

std::string TdlgFTPSelectFolder::ChosenFolder() const {
    if (QTreeWidgetItem* n = tvFTPFolders->currentItem()) return FolderPath(n);
    if (QTreeWidgetItem* first = tvFTPFolders->topLevelItem(0)) return FolderPath(first);
    return RootPath;
}

void TdlgFTPSelectFolder::reject() {
    if (listing_) {
        client_.Abort();  // a stalled listing ends; the dialog closes once it has
        return;
    }
    QDialog::reject();
}

void TdlgFTPSelectFolder::closeEvent(QCloseEvent* event) {
    if (listing_) {
        client_.Abort();
        // Ignoring the event keeps the dialog open while ExpandFolder is still on the call stack,
        // whose Listing guard has yet to reset members of this dialog.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// With no current node the dialog is accepted, and ChosenFolder then falls back to the root. Only
// the link itself is refused; a plain folder listed below a link has no mark and can be chosen.
void TdlgFTPSelectFolder::OkClick() {
    TXOMObject* o = FolderObject(tvFTPFolders->currentItem());
    if (o && o->Marked()) {
        MessageDlg(_("The selected folder is a virtual folder and can not be selected."), mtInformation, {mbOK});
        return;
    }
    accept();
}

}  // namespace vx
