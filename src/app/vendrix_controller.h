#pragma once
// The logic of the main window without widgets: the working picture and its state, the single-picture
// actions, the batch list, the batch run and the target-size save. The window is a thin shell over it;
// tests drive it through a scripted view.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/picture_steps.h"
#include "app/vendrix_settings.h"

namespace vx {

class TTif;
class TImageItem;
class TFrameDesign;
class TImageCaption;

// What the controller asks of the window.
class IVendrixView {
public:
    virtual ~IVendrixView() = default;
    virtual void ShowInfo(const std::string& text) = 0;      // information box, OK
    virtual bool Confirm(const std::string& text) = 0;       // Yes/No confirmation; true for Yes
    virtual void ShowOkCancel(const std::string& text) = 0;  // confirmation box with OK and Cancel
    virtual void InformOnce(const std::string& key, const std::string& text) = 0;
    // The open-picture dialog; false when cancelled.
    virtual bool ChoosePictures(bool multiple, std::vector<std::string>& files) = 0;
    // The save dialog preset to `name`; false when cancelled.
    virtual bool ChooseSaveFile(std::string& name) = 0;
    // The FTP upload dialog over these local files; true when it closed with OK.
    virtual bool UploadFiles(const std::vector<std::string>& files) = 0;
    virtual void SetQualityText(const std::string& text) = 0;  // lblInfo
    virtual void ProcessEvents() = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    virtual void PictureChanged() = 0;  // Image1, the caption and the EXIF summary
    virtual void BatchListChanged() = 0;
    // The progress window of a batch run (HTML texts).
    virtual void ProgressStart(int max) = 0;
    virtual void ProgressText(const std::string& html) = 0;
    virtual void ProgressPos(int pos) = 0;
    virtual bool ProgressCancelled() = 0;
    virtual void ProgressEnd() = 0;
};

class TVendrixController {
public:
    TVendrixController(IVendrixView& view, IPictureSteps& steps);
    ~TVendrixController();

    TVendrixSettings Settings;

    // ---- the working picture ----
    void LoadImageFile(const std::string& path);
    void ActLoad();
    void ActResize();
    void ActFrame();
    void ActSave();
    // The path written (the ".JPG" name or the existing file equal to it ignoring case), or "" when no
    // quality fits.
    std::string SaveToTargetSize(const std::string& path);
    bool UploadWithFtpDialog(const std::vector<std::string>& files);

    bool HasPicture() const;  // a photo is loaded (not a placeholder)
    const TDibGraphic* Picture() const;
    // The picture as loaded, once a resize has started from it; else null.
    const TDibGraphic* Backup() const { return backup_.get(); }
    TImageItem& Item() { return *item_; }
    const std::string& FileName() const { return fileName_; }
    // The signature caption template; Settings.Caption is read into it by ReadCaptionSetting.
    TImageCaption& SignCaption() { return *sign_; }
    void ReadCaptionSetting();   // a stored caption that cannot be read leaves the built-in one
    void StoreCaptionSetting();  // Settings.Caption := the sign caption's model text
    // 0 the no-frame design, 1 and 2 the frame models.
    TFrameDesign& Design(int index) { return *designs_[index]; }
    bool Resized() const { return resized_; }
    bool Framed() const { return framed_; }
    TTif& Document() { return *document_; }
    std::string WindowCaption() const;
    std::vector<std::string> ExifSummary();

    // ---- the batch ----
    const std::vector<std::string>& BatchList() const { return batch_; }
    // Drops and the add command: supported pictures not yet listed (paths compared exactly).
    int AddBatchFiles(const std::vector<std::string>& files, bool sort);
    void RemoveBatchFile(int index);
    void ClearBatch();
    void RefreshBatchList();  // sorts, ignoring case
    std::string BatchCaption() const;
    void ApplyBatch();
    // Decode the next files on worker threads while the current one is processed.
    bool DecodeAhead = true;
    // What became of each file of a run, for callers that report per file (bench/vx-batch).
    struct TFileOutcome {
        std::string Source, Target;  // Target: the name that was tested, empty when the file did not load
        std::string Written;         // the file written; empty when skipped, unreadable or nothing fitted
        int Quality = 0;             // the quality written
        bool Loaded = false, Skipped = false;
        std::string Reason;  // why it did not load
    };
    std::function<void(const TFileOutcome&)> OnFileDone;

    // A batch run, a quality search or an upload is in progress: the commands that would start another
    // or replace the working picture do nothing.
    bool Busy() const { return busy_ > 0; }
    // Asks a running batch to stop at its next check; true when the window may close now.
    bool RequestClose();
    bool CloseRequested() const { return closeRequested_; }

private:
    struct TBusy;
    void Adopt(TLoadedPicture loaded, const std::string& path);
    void ReadDocument(const std::string& path);
    // The picture commands do nothing while busy; without a photo they say so and open the load instead.
    bool PictureCommandMayRun();
    void ResizeWorking();
    void FrameWorking();
    bool Cancelled();

    IVendrixView& view_;
    IPictureSteps& steps_;
    TImageItem* item_;
    std::unique_ptr<TDibGraphic> backup_;
    TFrameDesign* designs_[3];
    TImageCaption* sign_;
    bool uprighted_ = false;
    std::string fileName_;
    int loadedWidth_ = 0, loadedHeight_ = 0;  // the window caption names the picture as loaded
    TTif* document_;
    bool resized_ = false, framed_ = false;
    std::vector<std::string> batch_;
    int busy_ = 0;
    bool closeRequested_ = false;
    int lastQuality_ = 0;
};

}  // namespace vx
