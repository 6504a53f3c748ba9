// The main window: layout, settings, drops, menus and the view the controller talks to.
#include "app/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cstring>
#include <filesystem>

#include "app/dialog_ftp_upload.h"
#include "app/dialog_image_caption.h"
#include "app/open_picture_dialog.h"
#include "app/tool_panel_action_handler.h"
#include "framework/message_dialogs.h"
#include "framework/public_unit.h"
#include "framework/ui/dialog_ask_once.h"
#include "framework/ui/dialog_progress.h"
#include "framework/ui/shared_dialogs.h"
#include "framework/ui/ui_services.h"
#include "imaging/captions.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/persist/object.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/action_list.h"
#include "platform/ui/guard.h"
#include "platform/ui/picture_image.h"
#include "platform/ui/task_panel.h"

namespace vx {

namespace {

// Q and S convert between the program's std::string and QString, as UTF-8 in both directions.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string S(const QString& s) {
    return s.toStdString();
}

// A designed section of the task panel; its content widget takes the controls.
QWidget* Section(TaskPanel* panel, const char* title) {
    auto* box = new QWidget;
    box->setObjectName(QString("tpTasks_") + title);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(4);
    panel->AddSection(title)->SetContent(box);
    return box;
}

// The cast holds only for widgets made by Section, which gives each box a QVBoxLayout.
QVBoxLayout* Lay(QWidget* w) {
    return static_cast<QVBoxLayout*>(w->layout());
}

// Exclusive by hand (see the frame radios), but like any radio a click never clears the chosen one.
class TFrameRadio : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    // With auto-exclusion off, the base class would flip the state, and a click on the chosen
    // radio would clear it.
    void nextCheckState() override { setChecked(true); }
};

// Returns the pointer it was given, with its own type, so a control can be created, named and
// stored in one expression.
template <typename T>
T* Named(T* w, const char* name) {
    w->setObjectName(name);
    return w;
}

}  // namespace

// ---- Image1 ----

TImageView::TImageView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(64, 64);
}

// Null clears the view. Rescale works from the reduced image kept here, so resizing the window
// does not need the picture again.
void TImageView::SetPicture(const TDibGraphic* picture) {
    // One scaled copy per picture: the view never holds or repaints the full-size pixels.
    image_ = picture ? ScaledPictureImage(*picture, QSize(2048, 2048)) : QImage();
    Rescale();
    update();
}

void TImageView::Rescale() {
    scaled_ = QPixmap();
    if (image_.isNull()) return;
    QSize s = image_.size();
    // Only shrinks: a 2048 x 1536 image in an 800 x 800 view becomes 800 x 600, while a 300 x 200
    // one keeps its size.
    if (s.width() > width() || s.height() > height()) s = s.scaled(size(), Qt::KeepAspectRatio);
    scaled_ = QPixmap::fromImage(image_.scaled(s, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TImageView::resizeEvent(QResizeEvent*) {
    Rescale();
}

void TImageView::paintEvent(QPaintEvent*) {
    // With no picture there is no pixmap, and only the widget's background shows.
    if (scaled_.isNull()) return;
    QPainter p(this);
    // Half of the spare space goes on each side: an 800 pixel wide pixmap in a 1000 pixel wide
    // view starts at x = 100.
    p.drawPixmap((width() - scaled_.width()) / 2, (height() - scaled_.height()) / 2, scaled_);
}

// ---- the window ----

TForm1::TForm1(IPictureSteps& steps, QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    // The controller receives the window as its view before any control exists. It has to be there
    // for ReadSettings, which loads into the controller's Settings.
    controller_ = std::make_unique<TVendrixController>(static_cast<IVendrixView&>(*this), steps);
    BuildLayout();
    lblInfo->clear();
    ReadSettings();
    setWindowTitle(Q(controller_->WindowCaption()));
    UpdateStatus();
    // Connected only after ReadSettings has set the folder text; the direct call above shows that
    // first value.
    connect(dfOutputFolder, &QLineEdit::textChanged, this, [this] { UpdateStatus(); });
}

TForm1::~TForm1() {
    // The action list is a child of the window and is destroyed after this body has run. Its
    // callback uses Binder, so it is detached before Binder is freed.
    alVendrix->OnUpdate = nullptr;
    // These two were constructed without an owner, so nothing else frees them.
    FreeObject(Binder);
    FreeObject(zqOpenPictureDialog1);
}

// Creates the controls and wires them to the controller, but fills in no stored values;
// ReadSettings does that afterwards. The tool panel that Binder makes from the actions is built
// later still, in FormShow.
void TForm1::BuildLayout() {
    resize(1024, 768);
    QFont font("Arial");
    font.setPointSize(8);
    setFont(font);

    splitMain = Named(new QSplitter(Qt::Horizontal, this), "splitMain");
    pnlControl = Named(new QWidget, "pnlControl");
    auto* controlLayout = new QVBoxLayout(pnlControl);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    pnlTasks = Named(new QWidget, "pnlTasks");
    auto* tasksLayout = new QVBoxLayout(pnlTasks);
    tasksLayout->setContentsMargins(0, 0, 0, 0);
    controlLayout->addWidget(pnlTasks);
    tpTasks = Named(new TaskPanel, "tpTasks");
    tasksLayout->addWidget(tpTasks);
    TaskPanel* tasks = tpTasks;

    // Actions.
    alVendrix = Named(new TActionList(this), "alVendrix");
    actLoad = alVendrix->Add("actLoad", "Load Image", "Actions");
    actResize = alVendrix->Add("actResize", "Resize Image", "Actions");
    actFrame = alVendrix->Add("actFrame", "Frame Image", "Actions");
    actSave = alVendrix->Add("actSave", "Save Image", "Actions");
    actUploadToFTP = alVendrix->Add("actUploadToFTP", "&Upload to FTP", "Actions");
    alVendrix->OnUpdate = [this] { UpdateActions(); };
    zqOpenPictureDialog1 = Construct<TzqOpenPictureDialog>(nullptr);
    Binder = Construct<TAdvToolPanelActionHandler>(nullptr);
    Binder->SetToolPanel(tpTasks);
    Binder->SetActionList(alVendrix);
    actResize->setVisible(false);
    actSave->setVisible(false);
    actFrame->setVisible(false);
    actUploadToFTP->setEnabled(false);  // no handler of its own
    // The four actions share one path: GuardedSlot around Run around the controller call. Run
    // copies the controls into Settings first, so the controller works with what the user sees.
    connect(actLoad, &QAction::triggered, this, GuardedSlot([this] { Run([this] { controller_->ActLoad(); }); }));
    connect(actResize, &QAction::triggered, this, GuardedSlot([this] { Run([this] { controller_->ActResize(); }); }));
    connect(actFrame, &QAction::triggered, this, GuardedSlot([this] { Run([this] { controller_->ActFrame(); }); }));
    connect(actSave, &QAction::triggered, this, GuardedSlot([this] { Run([this] { controller_->ActSave(); }); }));

    Section(tasks, "Untitled");
    // Index 0 is the section just added, so "Untitled" has to stay the first one.
    tpTasks->Section(0)->hide();
    QWidget* loading = Section(tasks, "Loading");
    pbLoad = Named(new QPushButton("Load Image"), "pbLoad");
    Lay(loading)->addWidget(pbLoad);

    QWidget* resizing = Section(tasks, "Resizing");
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel("Resize longest side to"));
    seSize = Named(new QSpinBox, "seSize");
    // A spin box clamps what it is given: a stored width of 5 shows as 10, and the next
    // StoreControls writes 10 back. The save size below has the same range.
    seSize->setRange(10, 10000);
    sizeRow->addWidget(seSize);
    sizeRow->addWidget(new QLabel("pixels"));
    Lay(resizing)->addLayout(sizeRow);
    rgResizeMethod = Named(new QGroupBox(" Resize method "), "rgResizeMethod");
    rgResizeMethodGroup = new QButtonGroup(rgResizeMethod);
    auto* methods = new QVBoxLayout(rgResizeMethod);
    // The button ids are the stored ResizeMethod values: Smart 0, Lanczos3 1, B-Spline 2.
    // Reordering the names would change the meaning of saved settings.
    int id = 0;
    for (const char* m : {"Smart", "Lanczos3", "B-Spline"}) {
        auto* r = new QRadioButton(m);
        rgResizeMethodGroup->addButton(r, id++);
        methods->addWidget(r);
    }
    Lay(resizing)->addWidget(rgResizeMethod);
    cbSharpen = Named(new QCheckBox("Sharpen"), "cbSharpen");
    Lay(resizing)->addWidget(cbSharpen);
    Button4 = Named(new QPushButton("Resize Image"), "Button4");
    Lay(resizing)->addWidget(Button4);

    QWidget* framing = Section(tasks, "Framing");
    auto* signRow = new QHBoxLayout;
    signRow->addWidget(new QLabel("Signature"));
    dfSign = Named(new QPlainTextEdit, "dfSign");
    dfSign->setFrameShape(QFrame::NoFrame);
    dfSign->setFixedHeight(36);
    signRow->addWidget(dfSign);
    pbCaption = Named(new QPushButton("..."), "pbCaption");
    pbCaption->setToolTip("select fonts, colors and more caption settings...");
    pbCaption->setFixedWidth(28);
    connect(pbCaption, &QPushButton::clicked, this, GuardedSlot([this] { Run([this] { CaptionClick(); }); }));
    signRow->addWidget(pbCaption);
    Lay(framing)->addLayout(signRow);
    rbNoFrame = Named(new TFrameRadio("No Frame"), "rbNoFrame");
    rbModel1 = Named(new TFrameRadio("Frame Model 1"), "rbModel1");
    rbModel2 = Named(new TFrameRadio("Frame Model 2"), "rbModel2");
    // Exclusive by hand, so that a stored 0, 0, 0 can leave all three clear.
    for (QRadioButton* r : {rbNoFrame, rbModel1, rbModel2}) {
        r->setAutoExclusive(false);
        Lay(framing)->addWidget(r);
        // Checking one radio clears the other two. Their own signal then arrives with on false and
        // stops at the first line, so the handlers do not chase each other.
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
            if (!on) return;
            for (QRadioButton* o : {rbNoFrame, rbModel1, rbModel2})
                if (o != r) o->setChecked(false);
        });
    }
    pbFrame = Named(new QPushButton("Frame Image"), "pbFrame");
    Lay(framing)->addWidget(pbFrame);

    QWidget* saving = Section(tasks, "Saving");
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(new QLabel("Save Size"));
    seSaveSize = Named(new QSpinBox, "seSaveSize");
    seSaveSize->setRange(10, 10000);
    saveRow->addWidget(seSaveSize);
    saveRow->addWidget(new QLabel("KB"));
    Lay(saving)->addLayout(saveRow);
    cbKeepMeta = Named(new QCheckBox("Keep Exif"), "cbKeepMeta");
    Lay(saving)->addWidget(cbKeepMeta);
    auto* prefixRow = new QHBoxLayout;
    prefixRow->addWidget(new QLabel("Default prefix"));
    dfPrefix = Named(new QLineEdit, "dfPrefix");
    prefixRow->addWidget(dfPrefix);
    Lay(saving)->addLayout(prefixRow);
    lblInfo = Named(new QLabel, "lblInfo");
    lblInfo->setStyleSheet("color: red;");
    Lay(saving)->addWidget(lblInfo);
    Button3 = Named(new QPushButton("Save Image"), "Button3");
    Lay(saving)->addWidget(Button3);
    cbFTPAfter = Named(new QCheckBox("FTP Afterwards"), "cbFTPAfter");
    Lay(saving)->addWidget(cbFTPAfter);

    QWidget* exif = Section(tasks, "EXIF Info");
    mmExif = Named(new QPlainTextEdit, "mmExif");
    mmExif->setReadOnly(true);
    mmExif->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmExif->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmExif->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmExif->setMinimumHeight(180);
    Lay(exif)->addWidget(mmExif);

    // The buttons trigger the actions instead of calling the controller, so a button and a menu
    // entry for the same command run the same code.
    connect(pbLoad, &QPushButton::clicked, actLoad, &QAction::trigger);
    connect(Button4, &QPushButton::clicked, actResize, &QAction::trigger);
    connect(pbFrame, &QPushButton::clicked, actFrame, &QAction::trigger);
    connect(Button3, &QPushButton::clicked, actSave, &QAction::trigger);

    // Right: the picture over the batch panel.
    splitRight = Named(new QSplitter(Qt::Vertical), "splitRight");
    pnlImage = Named(new QWidget, "pnlImage");
    auto* imageLayout = new QVBoxLayout(pnlImage);
    Image1 = Named(new TImageView(pnlImage), "Image1");
    imageLayout->addWidget(Image1);
    pmImage = Named(new QMenu(this), "pmImage");
    pmImage->addAction(actLoad);
    pnlImage->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pnlImage, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmImage->popup(pnlImage->mapToGlobal(at)); });
    pnlImage->setAcceptDrops(true);
    // The window handles drops for the panel in eventFilter, so the panel needs no class of its
    // own.
    pnlImage->installEventFilter(this);

    pnlBatch = Named(new QWidget, "pnlBatch");
    auto* batch = new QVBoxLayout(pnlBatch);
    auto* captionBar = new QHBoxLayout;
    lblBatchCaption = Named(new QLabel("Apply in batch"), "lblBatchCaption");
    QFont bold = lblBatchCaption->font();
    bold.setBold(true);
    lblBatchCaption->setFont(bold);
    captionBar->addWidget(lblBatchCaption);
    auto* hint = new QLabel(
        "(right click and select Add to add photos to the list or drag them from Windows Explorer to the list below)");
    QFont italic = hint->font();
    italic.setItalic(true);
    hint->setFont(italic);
    captionBar->addWidget(hint, 1);
    batch->addLayout(captionBar);
    lvBatchFiles = Named(new QTreeWidget, "lvBatchFiles");
    lvBatchFiles->setColumnCount(1);
    lvBatchFiles->setHeaderLabels({"File Name"});
    lvBatchFiles->setRootIsDecorated(false);
    lvBatchFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvBatchFiles->setAcceptDrops(true);
    lvBatchFiles->viewport()->setAcceptDrops(true);
    // Drag and drop events reach the viewport, while key events reach the list itself, so the
    // filter is installed on both.
    lvBatchFiles->viewport()->installEventFilter(this);
    lvBatchFiles->installEventFilter(this);
    batch->addWidget(lvBatchFiles, 1);
    pmBatch = Named(new QMenu(this), "pmBatch");
    connect(pmBatch->addAction("&Add"), &QAction::triggered, this,
            GuardedSlot([this] { Run([this] { AddToBatchFromDialog(); }); }));
    connect(pmBatch->addAction("&Delete"), &QAction::triggered, this,
            GuardedSlot([this] { Run([this] { controller_->RemoveBatchFile(SelectedBatchRow()); }); }));
    connect(pmBatch->addAction("&Clear"), &QAction::triggered, this,
            GuardedSlot([this] { Run([this] { controller_->ClearBatch(); }); }));
    pmBatch->addSeparator();
    connect(pmBatch->addAction("&Refresh"), &QAction::triggered, this, GuardedSlot([this] {
                Run([this] {
                    // The batch menu is not disabled during a run, and ProcessEvents can deliver
                    // its commands in the middle of one. The check keeps the list from being
                    // rebuilt then.
                    if (!controller_->Busy()) controller_->RefreshBatchList();
                });
            }));
    lvBatchFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvBatchFiles, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmBatch->popup(lvBatchFiles->viewport()->mapToGlobal(at)); });
    connect(lvBatchFiles, &QTreeWidget::itemDoubleClicked, this, GuardedSlot([this](QTreeWidgetItem*, int) {
                Run([this] {
                    const int row = lvBatchFiles->currentIndex().row();
                    // Rows match the indices of BatchList because BatchListChanged adds them in
                    // that order. With no current item the row is -1, which must not become an
                    // index.
                    if (controller_->Busy() || row < 0 || row >= static_cast<int>(controller_->BatchList().size()))
                        return;
                    LoadImageFile(controller_->BatchList()[static_cast<size_t>(row)]);
                });
            }));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Output Folder"));
    dfOutputFolder = Named(new QLineEdit, "dfOutputFolder");
    bottom->addWidget(dfOutputFolder, 1);
    pbSelectFolder = Named(new QPushButton("..."), "pbSelectFolder");
    pbSelectFolder->setToolTip("select output folder...");
    pbSelectFolder->setFixedWidth(28);
    bottom->addWidget(pbSelectFolder);
    pbApplyBatch = Named(new QPushButton("Apply in batch"), "pbApplyBatch");
    bottom->addWidget(pbApplyBatch);
    batch->addLayout(bottom);
    connect(
        pbSelectFolder, &QPushButton::clicked, this, GuardedSlot([this] {
            // This slot does without Run, since it changes only the edit field. The new text
            // updates the status line through textChanged and reaches Settings with the next
            // command.
            std::string folder = S(dfOutputFolder->text());
            const std::string desktop = S(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
            if (SelectFolder("Select output folder...",
                             "Select the output folder where the results should be stored in.", desktop, true, folder))
                dfOutputFolder->setText(Q(folder));
        }));
    connect(pbApplyBatch, &QPushButton::clicked, this,
            GuardedSlot([this] { Run([this] { controller_->ApplyBatch(); }); }));

    splitRight->addWidget(pnlImage);
    splitRight->addWidget(pnlBatch);
    splitMain->addWidget(pnlControl);
    splitMain->addWidget(splitRight);
    // The right side takes the extra width and, with the next line, the picture takes the extra
    // height. The panel width and batch height, which are saved, thus tend to stay as the user set
    // them.
    splitMain->setStretchFactor(1, 1);
    splitRight->setStretchFactor(0, 1);

    auto* central = new QWidget;
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(splitMain, 1);
    lblStatus = Named(new QLabel, "pnlStatus");
    lblStatus->setFixedHeight(34);
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setTextFormat(Qt::RichText);
    lblStatus->setOpenExternalLinks(true);
    outer->addWidget(lblStatus);
    setCentralWidget(central);
}

// Loads into the controller's own Settings through the reference, then copies the values to the
// controls. StoreControls is the way back, so a new setting with a control needs a line in both.
void TForm1::ReadSettings() {
    TVendrixSettings& s = controller_->Settings;
    ReadVendrixSettings(s);
    controller_->ReadCaptionSetting();
    seSize->setValue(s.Width);
    seSaveSize->setValue(s.SaveSize);
    cbKeepMeta->setChecked(s.KeepMeta);
    // A stored value without a button, such as 7, gives null here and leaves the choice as it is.
    if (QAbstractButton* b = rgResizeMethodGroup->button(s.ResizeMethod)) b->setChecked(true);
    dfSign->setPlainText(Q(s.Sign));
    // Setting a radio clears the others through their toggled handlers, so the last stored true
    // wins: 1, 1, 0 ends with only rbModel1 checked, and 0, 0, 0 leaves all clear.
    rbNoFrame->setChecked(s.NoFrame);
    rbModel1->setChecked(s.FrameModel1);
    rbModel2->setChecked(s.FrameModel2);
    dfOutputFolder->setText(Q(s.OutputFolder));
    cbSharpen->setChecked(s.Sharpen);
    dfPrefix->setText(Q(s.Prefix));
    cbFTPAfter->setChecked(s.FTPAfter);
    // The other side gets what remains, but at least 100: at a width of 1024 a panel of 300 leaves
    // 724, and one of 1000 leaves 100 instead of 24.
    splitMain->setSizes({s.PanelWidth, std::max(100, width() - s.PanelWidth)});
    splitRight->setSizes({std::max(100, height() - s.BatchHeight), s.BatchHeight});
}

void TForm1::StoreControls() {
    TVendrixSettings& s = controller_->Settings;
    s.Width = seSize->value();
    s.SaveSize = seSaveSize->value();
    s.KeepMeta = cbKeepMeta->isChecked();
    // With no radio chosen, checkedId is -1 and is stored like that; ReadSettings then finds no
    // button for it.
    s.ResizeMethod = rgResizeMethodGroup->checkedId();
    s.Sign = S(dfSign->toPlainText());
    s.NoFrame = rbNoFrame->isChecked();
    s.FrameModel1 = rbModel1->isChecked();
    s.FrameModel2 = rbModel2->isChecked();
    s.OutputFolder = S(dfOutputFolder->text());
    s.Sharpen = cbSharpen->isChecked();
    s.Prefix = S(dfPrefix->text());
    s.FTPAfter = cbFTPAfter->isChecked();
    // A panel that has no width at the moment would overwrite the last useful size with 0, so the
    // stored one is kept. The batch height follows the same rule.
    if (pnlControl->width() > 0) s.PanelWidth = pnlControl->width();
    if (pnlBatch->height() > 0) s.BatchHeight = pnlBatch->height();
}

// Wraps a user command: the controls are stored first, then f runs, then the actions are brought
// up to date. It can be entered again while a command is pumping events, so commands that must not
// overlap check Busy themselves.
template <typename F>
void TForm1::Run(F&& f) {
    StoreControls();
    // Being a destructor, this also runs when f throws. In a nested call Busy is still true, and
    // the close is left to the outer one. The timer delays the close until Run has returned, and
    // drops it if the window is destroyed first.
    struct AfterRun {
        TForm1& w;
        ~AfterRun() {
            w.UpdateActions();
            // A close asked for during the run goes through once the run has ended.
            if (w.closePending_ && !w.controller_->Busy()) QTimer::singleShot(0, &w, [wp = &w] { wp->close(); });
        }
    } after{*this};
    std::forward<F>(f)();
}

void TForm1::UpdateActions() {
    // The panel is built in FormShow; until then there is nothing to update.
    if (Binder->Built()) Binder->UpdateToolPanel();
    const bool idle = !controller_->Busy();
    for (QAction* a : {actLoad, actResize, actFrame, actSave}) a->setEnabled(idle);
    // The buttons are connected to the actions only by their click signal, so disabling an action
    // does not grey its button. They are switched here one by one.
    for (QWidget* w : std::initializer_list<QWidget*>{pbLoad, Button4, pbFrame, Button3, pbApplyBatch})
        w->setEnabled(idle);
    // Hidden again on each update; Button4 and Button3 remain the visible way to these two
    // commands.
    actResize->setVisible(false);
    actSave->setVisible(false);
}

// The label shows rich text, so the version and the visible folder name are escaped; otherwise a
// character such as & or < in a folder name would be read as markup. The link points to the folder
// as a file URL.
void TForm1::UpdateStatus() {
    const QString folder = dfOutputFolder->text();
    lblStatus->setText(QStringLiteral("<b>Vendrix</b> ") + Q(GetAppVersion()).toHtmlEscaped() +
                       QStringLiteral("<br>Output folder: <a href=\"") + QUrl::fromLocalFile(folder).toString() +
                       QStringLiteral("\">") + folder.toHtmlEscaped() + QStringLiteral("</a>"));
}

void TForm1::FormShow(const QStringList& arguments) {
    // The work below is for the first call only; later calls return here.
    if (shown_) return;
    shown_ = true;
    alVendrix->Update();
    // The panel must be built before it is updated, and from here on Built lets UpdateActions
    // refresh it too.
    Binder->BuildToolPanel();
    Binder->UpdateToolPanel();
    // A file is opened only when it is the sole argument; with two or more, none is loaded. An
    // argument that is not a regular file is passed over without a message.
    if (arguments.size() == 1) {
        const std::string path = S(arguments.front());
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) Guarded([&] { Run([&] { LoadImageFile(path); }); });
    }
}

void TForm1::LoadImageFile(const std::string& path) {
    // Double clicks, drops and the command line all come through here, so one check keeps a load
    // from starting during another run.
    if (controller_->Busy()) return;
    controller_->LoadImageFile(path);
}

// Edits the signature caption in a dialog that works on its own copy. The copy goes back to the
// controller's caption only on acceptance, and its text then replaces the signature field, from
// where the next StoreControls puts it into Settings.
void TForm1::CaptionClick() {
    TImageCaption& sign = controller_->SignCaption();
    // Text typed since the last command is still only in the field, so it goes into the caption
    // before the dialog copies it. This step stays in effect after a cancel.
    sign.SetCaptionTextString(S(dfSign->toPlainText()));
    TdlgImageCaption dialog(this);
    // The sample is the picture as loaded.
    const TDibGraphic* sample = controller_->Backup() ? controller_->Backup() : controller_->Picture();
    if (sample && !sample->Empty()) dialog.SetSampleBitmap(*sample);
    dialog.Caption()->AssignFrom(&sign);
    dialog.fraCaption->cbRelative->hide();
    if (UIServices().ExecModal(dialog) != QDialog::Accepted) return;
    sign.AssignFrom(dialog.Caption());
    std::string text;
    // A newline goes in front of a line only once there is text: "A" and "B" give A, newline, B.
    // Empty lines at the start disappear, as they would in Trim below.
    for (const std::string& line : sign.CaptionText()) text += (text.empty() ? "" : "\n") + line;
    dfSign->setPlainText(Q(Trim(text)));
}

// Gives -1 when nothing is selected, and the callers hand that value on to RemoveBatchFile
// unchanged.
int TForm1::SelectedBatchRow() const {
    // The current item outlives its selection (a ctrl-click clears one and keeps the other).
    const QList<QTreeWidgetItem*> selected = lvBatchFiles->selectedItems();
    return selected.isEmpty() ? -1 : lvBatchFiles->indexOfTopLevelItem(selected.front());
}

void TForm1::AddToBatchFromDialog() {
    if (controller_->Busy()) return;
    std::vector<std::string> files;
    if (ChoosePictures(true, files)) controller_->AddBatchFiles(files, false);
}

// Returns the dropped local files in their given order. Web links, folders and paths that do not
// exist are skipped, so the result can be empty. The event must be a drop, because the cast below
// does not check it.
std::vector<std::string> TForm1::DroppedFiles(QEvent* event) const {
    std::vector<std::string> files;
    const QMimeData* mime = static_cast<QDropEvent*>(event)->mimeData();
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isFile()) files.push_back(S(info.absoluteFilePath()));
    }
    return files;
}

// Handles drags and drops for the picture panel and the batch list, and the list's keys. Returning
// true ends the event here, which keeps the list from applying its own drop handling.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const bool onImage = watched == pnlImage;
    const bool onList = watched == lvBatchFiles->viewport();
    if ((onImage || onList) && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        // The enter event derives from the move event, so one cast serves both.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Only the presence of URLs is tested while dragging; whether they are usable files is
        // decided at the drop.
        if (!controller_->Busy() && drag->mimeData() && drag->mimeData()->hasUrls()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    if ((onImage || onList) && event->type() == QEvent::Drop) {
        const std::vector<std::string> files = DroppedFiles(event);
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        // There is no GuardedSlot around an event filter, and Qt does not support exceptions
        // passing through its event dispatch, so Guarded is applied by hand.
        Guarded([&] {
            Run([&] {
                // A drop can still arrive while a run is pumping events, even though dragging is
                // refused then, so Busy is tested again.
                if (controller_->Busy() || files.empty()) return;
                if (onImage) {
                    // Only the first dropped file counts, and only when it is a picture.
                    if (IsSupportedImageFile(files.front())) LoadImageFile(files.front());
                } else {
                    controller_->AddBatchFiles(files, true);
                }
            });
        });
        return true;
    }
    // The event is not consumed: it goes on to the base class below, and the list still sees the
    // key. Releasing another key, such as an arrow, runs no command but still stores the controls
    // through Run.
    if (watched == lvBatchFiles && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        Guarded([&] {
            Run([&] {
                if (key == Qt::Key_Delete)
                    controller_->RemoveBatchFile(SelectedBatchRow());
                else if (key == Qt::Key_Insert)
                    AddToBatchFromDialog();
                else if (key == Qt::Key_F5 && !controller_->Busy())
                    controller_->RefreshBatchList();
            });
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // While the controller is busy the close is refused and only remembered. The end of Run calls
    // close again, which brings control back here with the controller idle.
    if (!controller_->RequestClose()) {
        // A batch stops at its next check, a quality search finishes; then the window closes.
        closePending_ = true;
        event->ignore();
        return;
    }
    // The flag makes a second close event skip the writing. StoreControls comes first because
    // edits made since the last command are still only in the controls.
    if (!settingsWritten_) {
        Guarded([&] {
            StoreControls();
            controller_->StoreCaptionSetting();
            WriteVendrixSettings(controller_->Settings);
        });
        settingsWritten_ = true;
    }
    event->accept();
}

// ---- the view ----

void TForm1::ShowInfo(const std::string& text) {
    MessageDlg(text, mtInformation, {mbOK});
}

bool TForm1::Confirm(const std::string& text) {
    // Anything but Yes counts as a refusal, including closing the box.
    return MessageDlg(text, mtConfirmation, {mbYes, mbNo}) == mrYes;
}

void TForm1::ShowOkCancel(const std::string& text) {
    // The answer is dropped, so OK and Cancel lead to the same result for the caller.
    MessageDlg(text, mtConfirmation, {mbOK, mbCancel});
}

void TForm1::InformOnce(const std::string& key, const std::string& text) {
    // The vx:: prefix is needed: without it the name would find this method again, and the call
    // would recurse without end.
    vx::InformOnce(key, text);
}

// Returns true only with at least one file. On a cancel, files is left as the caller passed it.
bool TForm1::ChoosePictures(bool multiple, std::vector<std::string>& files) {
    // Multiple selection only for this call (the batch list's add command).
    struct Single {
        // The dialog object is shared between calls, so the destructor puts single selection back
        // on each way out, exceptions included.
        TzqOpenPictureDialog* d;
        ~Single() { d->AllowMultiSelect = false; }
    } single{zqOpenPictureDialog1};
    zqOpenPictureDialog1->AllowMultiSelect = multiple;
    if (!zqOpenPictureDialog1->Execute(this)) return false;
    // A single choice is taken from FileName and wrapped in a list, so callers handle both modes
    // alike.
    files = multiple ? zqOpenPictureDialog1->Files : std::vector<std::string>{zqOpenPictureDialog1->FileName};
    return !files.empty();
}

// On entry name is the suggested path, split into folder and file for the dialog; on acceptance it
// becomes the chosen path. After a cancel it is unchanged.
bool TForm1::ChooseSaveFile(std::string& name) {
    QFileDialog dialog(this, "Save As");
    dialog.setObjectName("SaveDialog1");
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The question about replacing is asked about the file actually written.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no extension: "photo" comes back as "photo.JPG".
    dialog.setDefaultSuffix("JPG");
    dialog.setNameFilters({"All Files (*.*)", "All JPG Files (*.jpg *.JPG)"});
    dialog.selectNameFilter("All JPG Files (*.jpg *.JPG)");
    dialog.setSizeGripEnabled(true);
    dialog.setDirectory(Q(ExtractFilePath(name)));
    dialog.selectFile(Q(ExtractFileName(name)));
    if (UIServices().ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    name = S(dialog.selectedFiles().front());
    return true;
}

bool TForm1::UploadFiles(const std::vector<std::string>& files) {
    return UploadWithFtpDialog(files, this);
}

void TForm1::SetQualityText(const std::string& text) {
    lblInfo->setText(Q(text));
    // Draws at once. The text alone would wait for the event loop, which a running command holds
    // up.
    lblInfo->repaint();
}

// Lets clicks, drops and close requests in during a run, so a command can start inside another
// one. The Busy tests in this class and the pending close exist for that case.
void TForm1::ProcessEvents() {
    QApplication::processEvents();
}

void TForm1::SetBusyCursor(bool busy) {
    if (busy) {
        // Qt keeps override cursors on a stack that the rest of the program also uses. Counting
        // this window's own entries keeps an extra call with false from removing someone else's:
        // after two calls with true, a third false does nothing.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busyCursor_;
    } else if (busyCursor_ > 0) {
        QApplication::restoreOverrideCursor();
        --busyCursor_;
    }
}

void TForm1::PictureChanged() {
    // Without a picture the view is given null, which clears it.
    Image1->SetPicture(controller_->HasPicture() ? controller_->Picture() : nullptr);
    setWindowTitle(Q(controller_->WindowCaption()));
    mmExif->setUpdatesEnabled(false);
    // Switches drawing of the text box back on even if building the summary throws; it would
    // otherwise stay frozen.
    struct End {
        QWidget* w;
        ~End() { w->setUpdatesEnabled(true); }
    } end{mmExif};
    QStringList lines;
    for (const std::string& l : controller_->ExifSummary()) lines << Q(l);
    mmExif->setPlainText(lines.join('\n'));
    Image1->repaint();
}

// Rebuilds the whole list, so the selection is lost. The rows must keep the order of BatchList,
// because double click and delete use the row as an index into it. Only file names are shown, so
// files of the same name from two folders look alike.
void TForm1::BatchListChanged() {
    lblBatchCaption->setText(Q(controller_->BatchCaption()));
    lvBatchFiles->setUpdatesEnabled(false);
    lvBatchFiles->clear();
    for (const std::string& path : controller_->BatchList())
        lvBatchFiles->addTopLevelItem(new QTreeWidgetItem(QStringList{Q(ExtractFileName(path))}));
    lvBatchFiles->setUpdatesEnabled(true);
}

// Creates a new dialog for each run and replaces one that is still there. The text, position and
// cancel methods below do nothing, or report false, while no dialog exists.
void TForm1::ProgressStart(int max) {
    progress_ = std::make_unique<TdlgProgress>(this);
    // Not modal: the window's commands are disabled during the run, and its close button must reach it
    // to cancel the run (a modal progress window blocks that).
    progress_->setWindowModality(Qt::NonModal);
    progress_->Animate1->hide();
    progress_->pbProgress->show();
    progress_->SetMax(max);
    progress_->show();
}

void TForm1::ProgressText(const std::string& html) {
    if (progress_) progress_->SetProgressText(html);
}

void TForm1::ProgressPos(int pos) {
    if (progress_) progress_->SetPos(pos);
}

bool TForm1::ProgressCancelled() {
    // Only reads the dialog's flag. A click on its button can change the flag only when events are
    // processed, so a long run has to call ProcessEvents between its checks.
    return progress_ && progress_->Cancel;
}

void TForm1::ProgressEnd() {
    // Calling this twice, or without a start, has no effect.
    if (!progress_) return;
    progress_->hide();
    // Deleting the dialog here also takes it off the window's list of children, so the window does
    // not delete it a second time.
    progress_.reset();
}

}  // namespace vx
