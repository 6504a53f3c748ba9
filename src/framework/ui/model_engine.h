#pragma once
// The document component: one model treated as a document that is created, opened from a file chosen in a
// file dialog or named by the caller, and saved under its name or a new one, with events around each step.
// A load switches the model's notifications and its classes' deletion checks off while it runs.
#include <QFileDialog>
#include <functional>
#include <memory>
#include <string>

#include "framework/xom_model.h"
#include "platform/persist/method.h"

namespace vx {

class TPreLoadedMenu;

using TCallBack = TEvent<void()>;
using TBeforeCallBack = TEvent<void(bool&)>;

// Filter is written "All Files|*.*|Models|*.mdl"; FilterIndex counts from 1.
class TDialogSettings : public TPersistent {
public:
    VX_CLASS_INFO()
    const std::string& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const std::string& v) { defaultExt_ = v; }
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& v) { filter_ = v; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int v) { filterIndex_ = v; }
    const std::string& InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& v) { initialDir_ = v; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& v) { title_ = v; }
    void Assign(const TPersistent* source) override;

    // Sets up a file dialog from these settings; an empty InitialDir starts in ".".
    void ApplyTo(QFileDialog& dialog) const;

private:
    std::string defaultExt_, filter_;
    int filterIndex_ = 1;
    std::string initialDir_, title_;
};

class TModelEngine : public TComponent {
public:
    VX_CLASS_INFO()
    explicit TModelEngine(TComponent* owner = nullptr);
    ~TModelEngine() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;

    const std::string& FileName() const { return fileName_; }
    bool Ready() const { return ready_; }
    TPreLoadedMenu* PreLoadedMenu() const { return preLoadedMenu_; }
    TDialogSettings* OpenDialogSettings() const { return openDialogSettings_; }
    TDialogSettings* SaveDialogSettings() const { return saveDialogSettings_; }
    TXOMModel* Model() const { return model_; }
    void SetModel(TXOMModel* model) { model_ = model; }
    bool UseCompression() const { return useCompression_; }
    void SetUseCompression(bool v) { useCompression_ = v; }
    // Made on first use (a component without a window needs no dialogs).
    QFileDialog* OpenDialog();
    QFileDialog* SaveDialog();

    TCallBack OnBeforeLoad, OnAfterLoad, OnBeforeSave, OnAfterSave;
    TBeforeCallBack OnBeforeNew;
    TCallBack OnAfterNew;
    TCallBack OnNewFileName;

    // The owner calls this once its properties are set: a recent-files menu is refreshed.
    virtual void Loaded();

    virtual void SetFileName(const std::string& name);
    // The menu's clicks load the clicked file. The engine forgets a menu that is destroyed.
    virtual void SetPreLoadedMenu(TPreLoadedMenu* menu);
    // Reports nothing: the model's Modified flag tells whether the save worked.
    virtual void SaveModel(TXOMModel* model, const std::string& fileName);
    virtual void LoadFile(const std::string& fileName);
    // False when OnBeforeNew cancels.
    virtual bool NewDocument(TXOMModel* model);
    virtual void OpenDocument(TXOMModel* model);
    // A missing file does nothing. A load error reaches the caller after OnAfterLoad; the file is then
    // moved aside by the first save under its name, so that saving never replaces it with what was read.
    virtual void LoadDocument(const std::string& fileName, TXOMModel* model);
    virtual void SaveDocument(const std::string& fileName, TXOMModel* model);
    virtual void SaveDocumentAs(TXOMModel* model);

    // Where the last unreadable file was moved by a save; empty when none was.
    const std::string& MovedAsideTo() const { return movedAsideTo_; }

private:
    void MoveUnreadableAside(const std::string& fileName);

    std::string fileName_;
    bool ready_ = false;
    TPreLoadedMenu* preLoadedMenu_ = nullptr;
    TDialogSettings* openDialogSettings_ = nullptr;
    TDialogSettings* saveDialogSettings_ = nullptr;
    TXOMModel* model_ = nullptr;
    bool useCompression_ = false;
    std::unique_ptr<QFileDialog> openDialog_, saveDialog_;
    std::function<void()> menuGone_;
    std::string unreadable_;
    std::string movedAsideTo_;
};

}  // namespace vx
