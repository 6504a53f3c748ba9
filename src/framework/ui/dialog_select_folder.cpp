/*
 * Lets the user pick a folder from a tree and, if allowed, create one below it. The tree's current
 * index is the only record of the choice: SetFolder moves it, GetFolder reads it, and a change of
 * it renews the sub-folder prompt and empties the name field. CreateSubFolder takes the typed
 * name, creates the folder and selects it through SetFolder, so GetFolder then gives the new
 * folder.
 */
#include "framework/ui/dialog_select_folder.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <filesystem>

#include "framework/message_dialogs.h"
#include "framework/translation.h"
#include "framework/ui/translate_component.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// A sub-folder name must stay inside the selected folder.
bool IsPlainFolderName(const std::string& name) {
    // Joining paths with an absolute name drops the parent: "/data" and "/tmp" would give "/tmp".
    // The ban on slashes prevents that and also nested names such as "a/b".
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

TdlgSelectFolder::TdlgSelectFolder(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgSelectFolder");
    setWindowTitle("Select Folder");
    lblQuestion = new QLabel(this);
    lblQuestion->setObjectName("lblQuestion");
    lblQuestion->setWordWrap(true);
    lblQuestion->setTextFormat(Qt::PlainText);
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // The model reads no folders until a root path is set.
    model_->setRootPath(QDir::rootPath());
    tvFolders = new QTreeView(this);
    tvFolders->setObjectName("tvFolders");
    tvFolders->setModel(model_);
    tvFolders->setRootIsDecorated(false);
    // Column 0 is the name; the file model's other columns are not wanted in a folder tree.
    for (int c = 1; c < model_->columnCount(); ++c) tvFolders->hideColumn(c);
    tvFolders->header()->hide();
    tvFolders->setRootIndex(model_->index(QDir::rootPath()));
    pnlCreateFolder = new QWidget(this);
    pnlCreateFolder->setObjectName("pnlCreateFolder");
    lblSub = new QLabel(pnlCreateFolder);
    lblSub->setObjectName("lblSub");
    lblSub->setTextFormat(Qt::PlainText);
    dfSub = new QLineEdit(pnlCreateFolder);
    dfSub->setObjectName("dfSub");
    pbCreateSub = new QPushButton("Create", pnlCreateFolder);
    pbCreateSub->setObjectName("pbCreateSub");
    // Push buttons in a dialog are auto-default, so without this Create could take Return over
    // from OK when it has the focus.
    pbCreateSub->setAutoDefault(false);
    auto* createRow = new QHBoxLayout;
    createRow->addWidget(dfSub);
    createRow->addWidget(pbCreateSub);
    auto* createLayout = new QVBoxLayout(pnlCreateFolder);
    createLayout->setContentsMargins(0, 0, 0, 0);
    createLayout->addWidget(lblSub);
    createLayout->addLayout(createRow);
    pnlCreateFolder->hide();
    pbOK = new QPushButton("OK", this);
    pbOK->setObjectName("pbOK");
    pbOK->setDefault(true);
    pbCancel = new QPushButton("Cancel", this);
    pbCancel->setObjectName("pbCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblQuestion);
    layout->addWidget(tvFolders, 1);
    layout->addWidget(pnlCreateFolder);
    layout->addLayout(buttons);
    connect(pbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pbCreateSub, &QPushButton::clicked, this, [this] { CreateSubFolder(); });
    connect(dfSub, &QLineEdit::returnPressed, this, [this] {
        CreateSubFolder();
        pbOK->click();
    });
    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(tvFolders->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { SelectionChanged(); });
    dfSub->installEventFilter(this);
    resize(420, 480);
    TranslateComponent(this);
}

bool TdlgSelectFolder::eventFilter(QObject* watched, QEvent* event) {
    // While the sub-folder name is edited, Return creates the folder instead of closing the dialog.
    if (watched == dfSub && event->type() == QEvent::FocusIn) pbOK->setDefault(false);
    // Once the field loses the focus, Return means OK again.
    if (watched == dfSub && event->type() == QEvent::FocusOut) pbOK->setDefault(true);
    return QDialog::eventFilter(watched, event);
}

std::string TdlgSelectFolder::GetFolder() const {
    const QModelIndex current = tvFolders->currentIndex();
    // An empty string means that nothing is selected; CreateSubFolder relies on this.
    return current.isValid() ? model_->filePath(current).toStdString() : std::string();
}

void TdlgSelectFolder::SetQuestion(const std::string& question) { lblQuestion->setText(QString::fromStdString(question)); }

void TdlgSelectFolder::SetRoot(const std::string& root) {
    std::error_code ec;
    // The tree shows the whole file system for "rfDesktop" and for a path that is not a folder.
    // The error code overload reports a failed check as false instead of throwing.
    const QString path = root == "rfDesktop" || !std::filesystem::is_directory(root, ec) ? QDir::rootPath()
                                                                                            : QString::fromStdString(root);
    tvFolders->setRootIndex(model_->index(path));
}

void TdlgSelectFolder::SetFolder(const std::string& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return;
    const QModelIndex index = model_->index(QString::fromStdString(folder));
    if (!index.isValid()) return;
    tvFolders->setCurrentIndex(index);
    tvFolders->scrollTo(index);
}

void TdlgSelectFolder::SetAllowCreate(bool allow) { pnlCreateFolder->setVisible(allow); }

void TdlgSelectFolder::SelectionChanged() {
    QString path = QString::fromStdString(GetFolder());
    // Keeps the end of the path, where neighbouring folders differ. A path of 40 characters
    // becomes "..." and its last 35, 38 in all, while one of 35 stays whole.
    if (path.size() > 35) path = QStringLiteral("...") + path.right(35);
    std::string text = _("Create a sub folder in %s");
    // Only the first marker is replaced, and a translation without one is shown unchanged. Percent
    // signs in the path have no effect, since no format function is involved.
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path.toStdString());
    lblSub->setText(QString::fromStdString(text));
    // A name typed for one folder must not be carried over to the next one selected.
    dfSub->clear();
}

void TdlgSelectFolder::CreateSubFolder() {
    const std::string name = Trim(dfSub->text().toStdString());
    const std::string parent = GetFolder();
    if (name.empty() || parent.empty()) return;
    const std::string full = (std::filesystem::path(parent) / name).string();
    std::error_code ec;
    // The name is tested first, so a refused one never reaches the disk. create_directory also
    // returns false when the folder already exists, so that case gets the message too.
    if (!IsPlainFolderName(name) || !std::filesystem::create_directory(full, ec)) {
        std::string text = _("Folder %s can not be created.");
        if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, full);
        MessageDlg(text, mtInformation, {mbOK});
        return;
    }
    SetFolder(full);
}

}  // namespace vx
