/*
 * Builds the upload window and connects it to controller_, which does the FTP work. ReadForm
 * copies the controls into controller_.Form before connecting, suggesting a folder or uploading,
 * and ShowForm copies the form back when the controller reports a change. Pages, progress, profile
 * names and the busy state come in through the callbacks in controller_.View, which have to be set
 * before controller_.Create runs. While busy_ is set, closing the dialog only requests an abort.
 * UploadWithFtpDialog wraps the whole run for a plain list of paths.
 */
#include "app/dialog_ftp_upload.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/dialog_ftp_select_folder.h"
#include "framework/translation.h"
#include "framework/ui/alpha_show.h"
#include "framework/ui/translate_component.h"
#include "framework/ui/ui_services.h"
#include "platform/ui/guard.h"
#include "platform/ui/qt_message_service.h"

namespace vx {

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}
}  // namespace

// Most controls are created without a parent and get one when their layout or page is attached, so
// a control added here must also be put into a layout. After the widgets come the actions, the
// controller's callbacks and the signal connections; the controller starts last, when everything
// it may report to exists.
TdlgFTPUpload::TdlgFTPUpload(QWidget* parent, const std::string& profilesFile) : QDialog(parent) {
    setObjectName("dlgFTPUpload");
    setWindowTitle("Upload files");

    auto* strip = new QLabel(this);  // the picture strip at the left
    strip->setObjectName("imgStrip");
    strip->setFixedWidth(72);
    strip->setStyleSheet("background-color: #3f7fbf;");

    pcPages = Named(new QStackedWidget(this), "pcPages");
    tsFTP = Named(new QWidget, "tsFTP");
    tsProgress = Named(new QWidget, "tsProgress");
    tsProxy = Named(new QWidget, "tsProxy");
    pcPages->addWidget(tsFTP);
    pcPages->addWidget(tsProgress);
    pcPages->addWidget(tsProxy);

    // FTP page
    cmbProfiles = Named(new QComboBox, "cmbProfiles");
    pbDelProfile = Named(new QToolButton, "pbDelProfile");
    pbDelProfile->setToolTip("delete the selected profile from the list...");
    dfHost = Named(new QLineEdit, "dfHost");
    sePort = Named(new QSpinBox, "sePort");
    // The spin box clamps what ShowForm puts in: a form port of 0 shows as 1, and the next
    // ReadForm writes 1 back to the form.
    sePort->setRange(1, 65535);
    sePort->setValue(21);
    dfUserName = Named(new QLineEdit, "dfUserName");
    dfPassword = Named(new QLineEdit, "dfPassword");
    dfPassword->setEchoMode(QLineEdit::Password);
    cbSavePassword = Named(new QCheckBox("Remember password"), "cbSavePassword");
    dfTarget = Named(new QLineEdit, "dfTarget");
    pbReadSuggestion = Named(new QToolButton, "pbReadSuggestion");
    pbReadSuggestion->setToolTip("connect to the FTP server and suggest an upload folder for me...");
    cbOnlyChanges = Named(new QCheckBox("Upload only changes since last upload"), "cbOnlyChanges");
    cbPassive = Named(new QCheckBox("Passive FTP"), "cbPassive");
    cbPassive->setToolTip("set this option if your connection is continuously disconnected by the peer...");
    pbProxySettings = Named(new QPushButton("Proxy Settings"), "pbProxySettings");
    cbLogging = Named(new QCheckBox("&Logging"), "cbLogging");
    // Hidden, but still part of the form: ShowForm sets it and ReadForm reads it, so the Logging
    // value survives the round trip through the controls.
    cbLogging->hide();
    mmStatus = Named(new QPlainTextEdit, "mmStatus");
    mmStatus->setReadOnly(true);
    mmStatus->hide();
    auto* profileRow = new QHBoxLayout;
    profileRow->addWidget(cmbProfiles, 1);
    profileRow->addWidget(pbDelProfile);
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(dfTarget, 1);
    targetRow->addWidget(pbReadSuggestion);
    auto* ftpForm = new QFormLayout;
    ftpForm->addRow(Named(new QLabel("Profile"), "lblProfile"), profileRow);
    ftpForm->addRow(Named(new QLabel("FTP Server"), "lblHost"), dfHost);
    ftpForm->addRow(Named(new QLabel("Port"), "lblPort"), sePort);
    ftpForm->addRow(Named(new QLabel("UserName"), "lblUserName"), dfUserName);
    ftpForm->addRow(Named(new QLabel("Password"), "lblPassword"), dfPassword);
    ftpForm->addRow(QString(), cbSavePassword);
    ftpForm->addRow(Named(new QLabel("Upload Folder"), "lblTarget"), targetRow);
    ftpForm->addRow(QString(), cbOnlyChanges);
    ftpForm->addRow(QString(), cbPassive);
    auto* ftpLayout = new QVBoxLayout(tsFTP);
    ftpLayout->addLayout(ftpForm);
    ftpLayout->addWidget(pbProxySettings, 0, Qt::AlignLeft);
    ftpLayout->addWidget(cbLogging);
    ftpLayout->addWidget(mmStatus);
    ftpLayout->addStretch();

    // Progress page
    lblUploading = Named(new QLabel("uploading files..."), "lblUploading");
    lblUploading->setTextFormat(Qt::PlainText);
    lblFileName = Named(new QLabel, "lblFileName");
    lblFileName->setTextFormat(Qt::PlainText);  // file names are never markup
    ProgressBar1 = Named(new QProgressBar, "ProgressBar1");
    // A range of 0 to 0 makes a progress bar show endless motion; the currentChanged handler below
    // switches that on and off.
    aniCopyFiles = Named(new QProgressBar, "aniCopyFiles");  // a busy bar in place of the copy animation
    aniCopyFiles->setTextVisible(false);
    aniCopyFiles->setMaximumHeight(8);
    pbAbort = Named(new QPushButton("&Abort"), "pbAbort");
    auto* progressLayout = new QVBoxLayout(tsProgress);
    progressLayout->addWidget(aniCopyFiles);
    progressLayout->addWidget(lblUploading);
    progressLayout->addWidget(lblFileName);
    progressLayout->addWidget(ProgressBar1);
    progressLayout->addWidget(pbAbort, 0, Qt::AlignHCenter);
    progressLayout->addStretch();

    // Proxy page
    pbBack = Named(new QPushButton("Back"), "pbBack");
    gbProxy = Named(new QGroupBox(" Proxy Settings "), "gbProxy");
    dfProxyHost = Named(new QLineEdit, "dfProxyHost");
    seProxyPort = Named(new QSpinBox, "seProxyPort");
    seProxyPort->setRange(1, 65535);
    seProxyPort->setValue(80);
    dfProxyUserName = Named(new QLineEdit, "dfProxyUserName");
    dfProxyPassword = Named(new QLineEdit, "dfProxyPassword");
    dfProxyPassword->setEchoMode(QLineEdit::Password);
    auto* proxyForm = new QFormLayout(gbProxy);
    proxyForm->addRow(Named(new QLabel("Proxy Host"), "lblProxyHost"), dfProxyHost);
    proxyForm->addRow(Named(new QLabel("Proxy Port"), "lblProxyPort"), seProxyPort);
    proxyForm->addRow(Named(new QLabel("Proxy User Name"), "lblProxyUserName"), dfProxyUserName);
    proxyForm->addRow(Named(new QLabel("Proxy Password"), "lblProxyPassword"), dfProxyPassword);
    auto* proxyLayout = new QVBoxLayout(tsProxy);
    proxyLayout->addWidget(pbBack, 0, Qt::AlignLeft);
    proxyLayout->addWidget(gbProxy);
    proxyLayout->addStretch();

    OKBtn = Named(new QPushButton("OK"), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = Named(new QPushButton("Cancel"), "CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* right = new QVBoxLayout;
    right->addWidget(pcPages, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(strip);
    layout->addLayout(right, 1);

    actConnect = Named(new QAction("&Connect", this), "actConnect");
    actReadCurrentFTPDir = Named(new QAction("?", this), "actReadCurrentFTPDir");
    actDeleteProfile = Named(new QAction("X", this), "actDeleteProfile");
    addAction(actConnect);
    // With a default action, a click on the button triggers the action, and the button follows the
    // action's text and enabled state. UpdateActions therefore only has to switch the actions.
    pbReadSuggestion->setDefaultAction(actReadCurrentFTPDir);
    pbDelProfile->setDefaultAction(actDeleteProfile);
    actReadCurrentFTPDir->setToolTip(pbReadSuggestion->toolTip());
    actDeleteProfile->setToolTip(pbDelProfile->toolTip());

    // Disabling a page disables the controls on it. tsProgress is left out on purpose of use:
    // pbAbort sits there and has to stay clickable while a call runs.
    disabledWhileBusy_ = {tsFTP, tsProxy, OKBtn, CancelBtn};

    // The controller's reports.
    TFtpUploadView& v = controller_.View;
    v.ShowPage = [this](TFtpPage page) {
        pcPages->setCurrentWidget(page == TFtpPage::Ftp ? tsFTP : page == TFtpPage::Progress ? tsProgress : tsProxy);
    };
    v.FormChanged = [this] { ShowForm(); };
    v.ProfilesChanged = [this](const std::vector<std::string>& names, int selected) {
        // Clearing the list and adding the first item both change the current index. The flag
        // keeps the currentIndexChanged handler from passing these steps to SelectProfile as if
        // the user had picked a profile.
        filling_ = true;
        cmbProfiles->clear();
        for (const std::string& n : names) cmbProfiles->addItem(Q(n));
        cmbProfiles->setCurrentIndex(selected);
        filling_ = false;
    };
    v.UploadingText = [this](const std::string& s) {
        lblUploading->setText(Q(s));
        // Repaints at once, so the text appears even if the event loop does not run before the
        // next step.
        lblUploading->repaint();
    };
    v.FileNameText = [this](const std::string& s) {
        lblFileName->setText(Q(s));
        lblFileName->repaint();
    };
    v.Progress = [this](int max, int position) {
        // The maximum goes first because QProgressBar ignores a value outside its range: going
        // from a maximum of 10 to 200 with position 50, the 50 would be dropped if it were set
        // first.
        ProgressBar1->setMaximum(max);
        ProgressBar1->setValue(position);
    };
    v.StatusLine = [this](const std::string& s) {
        // Lines are inserted at the top, so the newest status is the first one.
        mmStatus->moveCursor(QTextCursor::Start);
        mmStatus->insertPlainText(Q(s) + "\n");
    };
    // Qt keeps override cursors on a stack, so each call with true needs one with false, or the
    // wait cursor stays.
    v.WaitCursor = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    v.Busy = [this](bool busy) { SetBusy(busy); };
    // The chooser works on the controller's own client, so it uses the connection that is already
    // open. The root is set before ExecModal because the chooser fills its tree when first shown.
    // An empty result means the user cancelled.
    v.ChooseFolder = [this](TFtpClient& client, const std::string& root) -> std::optional<std::string> {
        TdlgFTPSelectFolder chooser(client, this);
        chooser.RootPath = root;
        if (UIServices().ExecModal(chooser) != QDialog::Accepted) return std::nullopt;
        return chooser.ChosenFolder();
    };

    // The user's actions.
    connect(OKBtn, &QPushButton::clicked, this, GuardedSlot([this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(pbAbort, &QPushButton::clicked, this, [this] { controller_.RequestAbort(); });
    connect(pbProxySettings, &QPushButton::clicked, this, [this] { pcPages->setCurrentWidget(tsProxy); });
    connect(pbBack, &QPushButton::clicked, this, [this] { pcPages->setCurrentWidget(tsFTP); });
    // The controller works from its form, not from the controls, so ReadForm has to come before
    // the call. UpdateActions follows because the caption of actConnect is asked from the
    // controller.
    connect(actConnect, &QAction::triggered, this, GuardedSlot([this] {
                mmStatus->clear();
                ReadForm();
                controller_.Connect();
                UpdateActions();
            }));
    connect(actReadCurrentFTPDir, &QAction::triggered, this, GuardedSlot([this] {
                ReadForm();
                controller_.ReadSuggestion();
                UpdateActions();
            }));
    connect(actDeleteProfile, &QAction::triggered, this, GuardedSlot([this] {
                controller_.DeleteProfile();
                UpdateActions();
            }));
    connect(cmbProfiles, &QComboBox::currentIndexChanged, this, GuardedSlot([this](int index) {
                // An index below 0 means that no profile is selected, as in an emptied list.
                if (filling_ || index < 0) return;
                controller_.SelectProfile(index);
                UpdateActions();
            }));
    // These are the three fields that UpdateActions tests for the folder suggestion. Text set by
    // ShowForm triggers the update too, not just typing.
    for (QLineEdit* e : {dfHost, dfUserName, dfPassword})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
    // The copy animation runs while its page is shown.
    connect(pcPages, &QStackedWidget::currentChanged, this, [this](int) {
        const bool shown = pcPages->currentWidget() == tsProgress;
        // The range 0 to 1 stops the motion when another page is shown.
        aniCopyFiles->setRange(0, shown ? 0 : 1);
    });

    TranslateComponent(this);
    controller_.Create(profilesFile);
    cbSavePassword->setEnabled(controller_.CanRememberPassword());
    alpha_ = new TAlphaShow(this);
    alpha_->SetSpeedSetting(asFast);
    UpdateActions();
}

// Runs while the controls still exist, since Qt deletes child widgets only in the base destructor;
// callbacks made during Close can still reach them. After a normal end done() has already called
// Close, so Close has to bear a second call.
TdlgFTPUpload::~TdlgFTPUpload() {
    Guarded([this] {
        controller_.Close();
        controller_.Destroy();
    });
}

// Clears the check box as well as the form value, because the next ReadForm would otherwise copy a
// checked but hidden box back into the form.
void TdlgFTPUpload::HideOnlyChanges() {
    cbOnlyChanges->setChecked(false);
    cbOnlyChanges->hide();
    controller_.OfferOnlyChanges = false;
    controller_.Form.OnlyChanges = false;
}

// Overwrites every form field that has a control here, so a value set only in the form is lost
// unless ShowForm has brought it to the controls first.
void TdlgFTPUpload::ReadForm() {
    TFtpUploadForm& f = controller_.Form;
    f.Host = dfHost->text().toStdString();
    f.Port = sePort->value();
    f.User = dfUserName->text().toStdString();
    f.Password = dfPassword->text().toStdString();
    f.SavePassword = cbSavePassword->isChecked();
    f.Target = dfTarget->text().toStdString();
    f.OnlyChanges = cbOnlyChanges->isChecked();
    f.Passive = cbPassive->isChecked();
    f.Logging = cbLogging->isChecked();
    f.ProxyHost = dfProxyHost->text().toStdString();
    f.ProxyPort = seProxyPort->value();
    f.ProxyUser = dfProxyUserName->text().toStdString();
    f.ProxyPassword = dfProxyPassword->text().toStdString();
}

void TdlgFTPUpload::ShowForm() {
    const TFtpUploadForm& f = controller_.Form;
    dfHost->setText(Q(f.Host));
    sePort->setValue(f.Port);
    dfUserName->setText(Q(f.User));
    dfPassword->setText(Q(f.Password));
    // Where passwords cannot be remembered the box stays unchecked even if the form asks for it,
    // and the next ReadForm then turns the form's flag off as well.
    cbSavePassword->setChecked(f.SavePassword && controller_.CanRememberPassword());
    dfTarget->setText(Q(f.Target));
    cbOnlyChanges->setChecked(f.OnlyChanges);
    cbPassive->setChecked(f.Passive);
    cbLogging->setChecked(f.Logging);
    dfProxyHost->setText(Q(f.ProxyHost));
    seProxyPort->setValue(f.ProxyPort);
    dfProxyUserName->setText(Q(f.ProxyUser));
    dfProxyPassword->setText(Q(f.ProxyPassword));
}

// Has to be called after anything that may change the connection or the profile list, since the
// controller's answers are only fetched here. The folder suggestion needs a host, a user name and
// a password; the test is for empty text only, so a single space counts as filled in.
void TdlgFTPUpload::UpdateActions() {
    actConnect->setText(Q(controller_.ConnectCaption()));
    actReadCurrentFTPDir->setEnabled(!dfHost->text().isEmpty() && !dfUserName->text().isEmpty() &&
                                     !dfPassword->text().isEmpty());
    actDeleteProfile->setEnabled(controller_.CanDeleteProfile());
}

// Sets busy_, which closeEvent and reject consult, together with the enabled state of the
// controls, so the two cannot drift apart.
void TdlgFTPUpload::SetBusy(bool busy) {
    busy_ = busy;
    for (QWidget* w : disabledWhileBusy_) w->setEnabled(!busy);
    pbAbort->setEnabled(true);
}

// When Ok returns false the dialog stays open with its values, and the user can change them and
// try again. On true, accept leads to done(), which closes the controller's session.
void TdlgFTPUpload::OKBtnClick() {
    ReadForm();
    const bool done = controller_.Ok();
    UpdateActions();
    if (done) accept();
}

void TdlgFTPUpload::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ForceForegroundWindow(this);  // it follows a save or batch run the user may have left running
}

void TdlgFTPUpload::closeEvent(QCloseEvent* event) {
    if (busy_) {
        controller_.RequestAbort();  // the close box aborts the running call first
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// CancelBtn is disabled while busy, but the Esc key still arrives here, so the same test as in
// closeEvent is needed.
void TdlgFTPUpload::reject() {
    if (busy_) {
        controller_.RequestAbort();
        return;
    }
    QDialog::reject();
}

// Both accept and reject end here, so the controller is closed before the modal call returns,
// whichever way the dialog ends.
void TdlgFTPUpload::done(int result) {
    Guarded([this] { controller_.Close(); });
    QDialog::done(result);
}

bool UploadWithFtpDialog(const std::vector<std::string>& paths, QWidget* parent) {
    if (paths.empty()) return false;
    // Declared before the dialog and therefore destroyed after it: the controller holds a pointer
    // to this manifest, and the dialog's destructor still calls the controller.
    struct Manifest {
        TFTPFileModel* m = Construct<TFTPFileModel>();
        ~Manifest() { FreeObject(m); }
    } manifest;
    for (const std::string& p : paths) AddUploadFile(manifest.m, p, nullptr, nullptr, nullptr, false, "", "");
    TdlgFTPUpload dialog(parent);
    dialog.SetManifest(manifest.m);
    dialog.HideOnlyChanges();
    const bool ok = UIServices().ExecModal(dialog) == QDialog::Accepted;
    if (parent) parent->repaint();
    return ok;
}

}  // namespace vx
