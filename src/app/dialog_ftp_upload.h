#pragma once
// The upload dialog: profile, server, folder and proxy settings on hidden-tab pages, the progress page, and
// OK that uploads the manifest. Its work is TFtpUploadController's; this file only shows it.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <string>
#include <vector>

#include "app/ftp_upload_controller.h"

namespace vx {

class TAlphaShow;

class TdlgFTPUpload : public QDialog {
public:
    // profilesFile empty: the profiles file of the settings folder.
    explicit TdlgFTPUpload(QWidget* parent = nullptr, const std::string& profilesFile = "");
    ~TdlgFTPUpload() override;

    TFtpUploadController& Controller() { return controller_; }
    void SetManifest(TFTPFileModel* manifest) { controller_.Manifest = manifest; }
    // The caller's "upload everything": unchecks and hides "only changes".
    void HideOnlyChanges();

    // Control values to the controller's form, and back.
    void ReadForm();
    void ShowForm();
    // The actions' state (captions, what may be used).
    void UpdateActions();

    QStackedWidget* pcPages;
    QWidget* tsFTP;
    QWidget* tsProgress;
    QWidget* tsProxy;
    QComboBox* cmbProfiles;
    QToolButton* pbDelProfile;
    QLineEdit* dfHost;
    QSpinBox* sePort;
    QLineEdit* dfUserName;
    QLineEdit* dfPassword;
    QCheckBox* cbSavePassword;
    QLineEdit* dfTarget;
    QToolButton* pbReadSuggestion;
    QCheckBox* cbOnlyChanges;
    QCheckBox* cbPassive;
    QPushButton* pbProxySettings;
    QCheckBox* cbLogging;
    QPlainTextEdit* mmStatus;
    QLabel* lblUploading;
    QLabel* lblFileName;
    QProgressBar* ProgressBar1;
    QProgressBar* aniCopyFiles;
    QPushButton* pbAbort;
    QPushButton* pbBack;
    QGroupBox* gbProxy;
    QLineEdit* dfProxyHost;
    QSpinBox* seProxyPort;
    QLineEdit* dfProxyUserName;
    QLineEdit* dfProxyPassword;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QAction* actConnect;
    QAction* actReadCurrentFTPDir;
    QAction* actDeleteProfile;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    void OKBtnClick();
    void SetBusy(bool busy);

    TFtpUploadController controller_;
    TAlphaShow* alpha_ = nullptr;
    QTimer* update_ = nullptr;
    bool busy_ = false;
    bool filling_ = false;
    std::vector<QWidget*> disabledWhileBusy_;
};

// The main window's hand-off: a manifest of the saved files (no force, no image items), the dialog shown
// once with "only changes" hidden. False without a dialog when the list is empty; true when it closed with OK.
bool UploadWithFtpDialog(const std::vector<std::string>& paths, QWidget* parent);

}  // namespace vx
