#pragma once
// TForm1: the main window, a thin shell over TVendrixController. Every control carries its name as its
// object name; every handler runs through the guard.
#include <QMainWindow>
#include <QPixmap>
#include <memory>

#include "app/vendrix_controller.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QTimer;
class QTreeWidget;
class QButtonGroup;
class QGroupBox;
class QFileDialog;

namespace vx {

class TdlgProgress;
class TaskPanel;
class TActionList;
class TAdvToolPanelActionHandler;
class TzqOpenPictureDialog;

// Image1: draws a copy scaled to the control, made once per picture and size, never per paint.
class TImageView : public QWidget {
public:
    explicit TImageView(QWidget* parent);
    void SetPicture(const TDibGraphic* picture);
    const QPixmap& Scaled() const { return scaled_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void Rescale();
    QImage image_;
    QPixmap scaled_;
};

class TForm1 : public QMainWindow, private IVendrixView {
public:
    explicit TForm1(IPictureSteps& steps, QWidget* parent = nullptr);
    ~TForm1() override;

    TVendrixController& Controller() { return *controller_; }
    // FormShow's steps, once: mirror the actions and load the command line's single existing file.
    void FormShow(const QStringList& arguments);
    void LoadImageFile(const std::string& path);

    // Controls (the names of the layout).
    QWidget *pnlControl, *pnlTasks, *pnlImage, *pnlBatch;
    TaskPanel* tpTasks;
    TActionList* alVendrix;
    TAdvToolPanelActionHandler* Binder;
    TzqOpenPictureDialog* zqOpenPictureDialog1;
    QSplitter *splitMain, *splitRight;
    QPushButton *pbLoad, *Button4, *pbCaption, *pbFrame, *Button3, *pbSelectFolder, *pbApplyBatch;
    QSpinBox *seSize, *seSaveSize;
    QGroupBox* rgResizeMethod;
    QButtonGroup* rgResizeMethodGroup;
    QCheckBox *cbSharpen, *cbKeepMeta, *cbFTPAfter;
    QPlainTextEdit* dfSign;
    QRadioButton *rbNoFrame, *rbModel1, *rbModel2;
    QLineEdit *dfPrefix, *dfOutputFolder;
    QLabel *lblInfo, *lblBatchCaption, *lblStatus;
    QPlainTextEdit* mmExif;
    TImageView* Image1;
    QTreeWidget* lvBatchFiles;
    QMenu *pmImage, *pmBatch;
    QAction *actLoad, *actResize, *actFrame, *actSave, *actUploadToFTP;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // IVendrixView
    void ShowInfo(const std::string& text) override;
    bool Confirm(const std::string& text) override;
    void ShowOkCancel(const std::string& text) override;
    void InformOnce(const std::string& key, const std::string& text) override;
    bool ChoosePictures(bool multiple, std::vector<std::string>& files) override;
    bool ChooseSaveFile(std::string& name) override;
    bool UploadFiles(const std::vector<std::string>& files) override;
    void SetQualityText(const std::string& text) override;
    void ProcessEvents() override;
    void SetBusyCursor(bool busy) override;
    void PictureChanged() override;
    void BatchListChanged() override;
    void ProgressStart(int max) override;
    void ProgressText(const std::string& html) override;
    void ProgressPos(int pos) override;
    bool ProgressCancelled() override;
    void ProgressEnd() override;

    void BuildLayout();
    void ReadSettings();
    void StoreControls();  // controls -> settings
    void UpdateActions();  // alVendrixUpdate
    void UpdateStatus();
    // Runs a command through the guard with the controls' values, then closes when a close waited for it.
    template <typename F>
    void Run(F&& f);
    void AddToBatchFromDialog();
    int SelectedBatchRow() const;  // -1 when nothing is selected
    void CaptionClick();           // pbCaptionClick: the caption designer
    std::vector<std::string> DroppedFiles(QEvent* event) const;

    std::unique_ptr<TVendrixController> controller_;
    std::unique_ptr<TdlgProgress> progress_;
    bool shown_ = false, closePending_ = false, settingsWritten_ = false;
    int busyCursor_ = 0;
};

}  // namespace vx
