/*
 * Takes a document model through new, open, load and save, and calls the assigned event handlers
 * on the way. A model passed to one of the document methods becomes the current one for later
 * calls. LoadDocument empties the model through NewDocument before it reads the file, and both
 * ways of saving end in SaveModel. A file that failed to load is remembered in unreadable_, so
 * that a later save under that name first tries to rename it.
 */
#include "framework/ui/model_engine.h"

#include <filesystem>

#include "framework/ui/preloaded_menu.h"
#include "framework/ui/ui_services.h"
#include "platform/persist/class_builder.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

const TClassInfo& TDialogSettings::StaticClass() {
    // The builder chain runs once, on the first call; later calls return the same class record.
    static const TClassInfo& info =
        TClassBuilder<TDialogSettings>("TDialogSettings", &TPersistent::StaticClass())
            .Str("DefaultExt", &TDialogSettings::DefaultExt, &TDialogSettings::SetDefaultExt)
            .Str("Filter", &TDialogSettings::Filter, &TDialogSettings::SetFilter)
            .Int("FilterIndex", &TDialogSettings::FilterIndex, &TDialogSettings::SetFilterIndex)
            .Default(1)
            .Str("InitialDir", &TDialogSettings::InitialDir, &TDialogSettings::SetInitialDir)
            .Str("Title", &TDialogSettings::Title, &TDialogSettings::SetTitle)
            .Register();
    return info;
}

void TDialogSettings::Assign(const TPersistent* source) {
    // Any other source type, and a null pointer, fails the cast and is left to the base class.
    if (const auto* s = dynamic_cast<const TDialogSettings*>(source)) {
        defaultExt_ = s->defaultExt_;
        filter_ = s->filter_;
        filterIndex_ = s->filterIndex_;
        initialDir_ = s->initialDir_;
        title_ = s->title_;
        return;
    }
    TPersistent::Assign(source);
}

void TDialogSettings::ApplyTo(QFileDialog& dialog) const {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // "Text|pattern;pattern|Text|pattern" becomes "Text (pattern pattern)"; "*.*" is every file here.
    QStringList filters;
    const QStringList parts = QString::fromStdString(filter_).split('|');
    // Texts and patterns are taken in pairs, and a last text without a pattern is dropped.
    // "Images|*.png; *.jpg|All" gives the single filter "Images (*.png *.jpg)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == "*.*") p = "*";
        }
        filters << parts[i].trimmed() + " (" + patterns.join(' ') + ")";
    }
    // The lines below need at least one entry: clamp is undefined when its upper bound is 0 and
    // its lower bound 1.
    if (filters.isEmpty()) filters << "All Files (*)";
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1. With three filters, 0 becomes position 0, 2 becomes 1 and 7
    // becomes 2.
    const int index = std::clamp(filterIndex_, 1, static_cast<int>(filters.size())) - 1;
    dialog.selectNameFilter(filters[index]);
    QString suffix = QString::fromStdString(defaultExt_);
    if (suffix.startsWith('.')) suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    // The engine's dialogs are reused, so an empty setting is turned into the current directory
    // instead of leaving the folder of the previous run.
    dialog.setDirectory(QString::fromStdString(initialDir_.empty() ? std::string(".") : initialDir_));
    dialog.setWindowTitle(QString::fromStdString(title_));
}

const TClassInfo& TModelEngine::StaticClass() {
    // The two dialog settings have no setter, because the engine creates and frees these objects
    // itself.
    static const TClassInfo& info =
        TClassBuilder<TModelEngine>("TModelEngine", &TComponent::StaticClass())
            .Obj<TXOMModel>("Model", &TModelEngine::Model, &TModelEngine::SetModel, false)
            .Obj<TDialogSettings>("OpenDialogSettings", &TModelEngine::OpenDialogSettings, nullptr, true)
            .Obj<TDialogSettings>("SaveDialogSettings", &TModelEngine::SaveDialogSettings, nullptr, true)
            .Obj<TPreLoadedMenu>("PreLoadedMenu", &TModelEngine::PreLoadedMenu, &TModelEngine::SetPreLoadedMenu, false)
            .Bool("UseCompression", &TModelEngine::UseCompression, &TModelEngine::SetUseCompression)
            .Method(
                "OnBeforeLoad", [](const TModelEngine& e) { return e.OnBeforeLoad; },
                [](TModelEngine& e, const TMethod& m) { e.OnBeforeLoad = m; })
            .Method(
                "OnAfterLoad", [](const TModelEngine& e) { return e.OnAfterLoad; },
                [](TModelEngine& e, const TMethod& m) { e.OnAfterLoad = m; })
            .Method(
                "OnBeforeSave", [](const TModelEngine& e) { return e.OnBeforeSave; },
                [](TModelEngine& e, const TMethod& m) { e.OnBeforeSave = m; })
            .Method(
                "OnAfterSave", [](const TModelEngine& e) { return e.OnAfterSave; },
                [](TModelEngine& e, const TMethod& m) { e.OnAfterSave = m; })
            .Method(
                "OnBeforeNew", [](const TModelEngine& e) { return e.OnBeforeNew; },
                [](TModelEngine& e, const TMethod& m) { e.OnBeforeNew = m; })
            .Method(
                "OnAfterNew", [](const TModelEngine& e) { return e.OnAfterNew; },
                [](TModelEngine& e, const TMethod& m) { e.OnAfterNew = m; })
            .Method(
                "OnNewFileName", [](const TModelEngine& e) { return e.OnNewFileName; },
                [](TModelEngine& e, const TMethod& m) { e.OnNewFileName = m; })
            .Register();
    return info;
}

TModelEngine::TModelEngine(TComponent* owner) : TComponent(owner) {
    openDialogSettings_ = Construct<TDialogSettings>();
    saveDialogSettings_ = Construct<TDialogSettings>();
    // The address of menuGone_ identifies the registration, so the same member must be used to add
    // and to remove it.
    menuGone_ = [this] { preLoadedMenu_ = nullptr; };
}

TModelEngine::~TModelEngine() {
    // Without this the menu would keep a pointer into a destroyed engine.
    if (preLoadedMenu_) preLoadedMenu_->RemoveFreeNotification(&menuGone_);
    FreeAndNil(openDialogSettings_);
    FreeAndNil(saveDialogSettings_);
}

void TModelEngine::AfterConstruction() {
    TComponent::AfterConstruction();
}

void TModelEngine::BeforeDestruction() {
    openDialog_.reset();
    saveDialog_.reset();
    TComponent::BeforeDestruction();
}

// Created on first use and owned by the engine; the returned pointer is valid until
// BeforeDestruction.
QFileDialog* TModelEngine::OpenDialog() {
    if (!openDialog_) {
        openDialog_ = std::make_unique<QFileDialog>();
        openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
        openDialog_->setFileMode(QFileDialog::ExistingFile);
    }
    return openDialog_.get();
}

QFileDialog* TModelEngine::SaveDialog() {
    if (!saveDialog_) {
        saveDialog_ = std::make_unique<QFileDialog>();
        saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
        saveDialog_->setFileMode(QFileDialog::AnyFile);
        // Off means that the dialog asks before an existing file is chosen for saving.
        saveDialog_->setOption(QFileDialog::DontConfirmOverwrite, false);
    }
    return saveDialog_.get();
}

void TModelEngine::Loaded() {
    if (preLoadedMenu_) preLoadedMenu_->Refresh();
}

void TModelEngine::SetFileName(const std::string& name) {
    fileName_ = name;
    // Called even if the name is unchanged. A load calls it twice, first with the empty name from
    // NewDocument and then with the file's name.
    if (OnNewFileName) OnNewFileName();
}

void TModelEngine::SetPreLoadedMenu(TPreLoadedMenu* menu) {
    // Removing before adding also makes it harmless to set the same menu twice.
    if (preLoadedMenu_) preLoadedMenu_->RemoveFreeNotification(&menuGone_);
    preLoadedMenu_ = menu;
    if (menu) {
        menu->AddFreeNotification(&menuGone_);
        menu->SetClickHandler(TPreLoadedClickHandler::Bind<&TModelEngine::LoadFile>(this));
    }
}

void TModelEngine::MoveUnreadableAside(const std::string& fileName) {
    // Acts only when the save goes to the file whose load failed last.
    if (unreadable_.empty() || fileName != unreadable_) return;
    unreadable_.clear();
    if (!FileExists(fileName)) return;
    // A free name beside it: ".unreadable", then ".unreadable1", ".unreadable2", ...
    std::string target = fileName + ".unreadable";
    // exists follows links and is false for a link whose target is gone, so links are tested
    // separately. If "a.xml.unreadable" is taken, "a.xml.unreadable1" is tried next.
    for (int n = 1; std::filesystem::exists(target) || std::filesystem::is_symlink(target); ++n)
        target = fileName + ".unreadable" + IntToStr(n);
    std::error_code ec;
    std::filesystem::rename(fileName, target, ec);
    if (!ec) movedAsideTo_ = target;
}

void TModelEngine::SaveModel(TXOMModel* model, const std::string& fileName) {
    if (!model || fileName.empty()) return;
    if (OnBeforeSave) OnBeforeSave();
    // Must come before the write; afterwards the newly saved file would be the one renamed.
    MoveUnreadableAside(fileName);
    model->SaveModelToFile(fileName, useCompression_);
    // The name is taken over only after the write, so an exception from it leaves the old name and
    // skips OnAfterSave.
    SetFileName(fileName);
    if (OnAfterSave) OnAfterSave();
}

void TModelEngine::LoadFile(const std::string& fileName) {
    if (model_) LoadDocument(fileName, model_);
}

bool TModelEngine::NewDocument(TXOMModel* model) {
    if (model) model_ = model;
    if (OnBeforeNew) {
        bool cancel = false;
        OnBeforeNew(cancel);
        // A refusal keeps the contents and the file name, but a model passed in has already become
        // the current one.
        if (cancel) return false;
    }
    ready_ = false;
    SetFileName("");
    if (model_) {
        // The earlier state is put back instead of plain true, so notifications that a caller had
        // switched off stay off.
        const bool notifications = model_->NotificationsOn;
        model_->NotificationsOn = false;
        try {
            model_->Clear();
        } catch (...) {
            model_->NotificationsOn = notifications;
            ready_ = true;
            throw;
        }
        model_->NotificationsOn = notifications;
    }
    if (OnAfterNew) OnAfterNew();
    ready_ = true;
    return true;
}

void TModelEngine::OpenDocument(TXOMModel* model) {
    if (model) model_ = model;
    if (!model_) return;
    QFileDialog* dialog = OpenDialog();
    openDialogSettings_->ApplyTo(*dialog);
    if (UIServices().ExecModal(*dialog) != QDialog::Accepted) return;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty()) return;
    LoadDocument(chosen.first().toStdString(), model_);
}

void TModelEngine::LoadDocument(const std::string& fileName, TXOMModel* model) {
    if (model) model_ = model;
    // A missing file ends the call without any event and without touching the contents.
    if (!FileExists(fileName)) return;
    // The destructor calls OnAfterLoad on every way out from here: success, a refused NewDocument,
    // no model, or an exception. The handler must not throw, since an exception leaving a
    // destructor ends the program.
    struct AfterLoad {
        TModelEngine* engine;
        ~AfterLoad() {
            if (engine->OnAfterLoad) engine->OnAfterLoad();
        }
    } afterLoad{this};
    if (!NewDocument(model_)) return;
    if (OnBeforeLoad) OnBeforeLoad();
    // Comes after NewDocument, which has just emptied the name.
    SetFileName(fileName);
    if (!model_) return;
    const bool notifications = model_->NotificationsOn;
    model_->NotificationsOn = false;
    // Stays set for the whole load, and both the normal and the failing path must reset it.
    model_->ModelClasses->SetClearing(true);
    try {
        model_->LoadModelFromFile(fileName_, useCompression_);
    } catch (...) {
        model_->ModelClasses->SetClearing(false);
        model_->NotificationsOn = notifications;
        // Remembered for MoveUnreadableAside; the exception still goes on to the caller.
        unreadable_ = fileName_;
        throw;
    }
    model_->ModelClasses->SetClearing(false);
    model_->NotificationsOn = notifications;
    // A later successful load of the same file withdraws the mark, so saving overwrites it
    // normally again.
    if (unreadable_ == fileName_) unreadable_.clear();
    // Reached only after a successful load, so failed files are not added to the menu.
    if (preLoadedMenu_) preLoadedMenu_->AddFile(fileName);
}

void TModelEngine::SaveDocument(const std::string& fileName, TXOMModel* model) {
    if (model) model_ = model;
    if (!model_) return;
    // Without a name the user is asked for one, even if the document already has a file name.
    if (!fileName.empty())
        SaveModel(model_, fileName);
    else
        SaveDocumentAs(model_);
}

void TModelEngine::SaveDocumentAs(TXOMModel* model) {
    if (model) model_ = model;
    if (!model_) return;
    QFileDialog* dialog = SaveDialog();
    saveDialogSettings_->ApplyTo(*dialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    if (UIServices().ExecModal(*dialog) != QDialog::Accepted) return;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty()) return;
    // SaveModel also sets the document's file name, so a cancelled dialog leaves the old one in
    // place.
    SaveModel(model_, chosen.first().toStdString());
}

}  // namespace vx
