// The batch effect engine: effects over every image of a collection, results mirrored into an output folder.
#include "imaging/batch_effects.h"

#include <filesystem>

#include "framework/file_functions.h"
#include "framework/message_dialogs.h"
#include "framework/translation.h"
#include "imaging/effect_objects.h"
#include "imaging/effect_processor.h"
#include "imaging/image_collections.h"
#include "imaging/image_detail.h"
#include "imaging/image_item.h"
#include "imaging/settings_objects.h"
#include "platform/persist/class_builder.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// An empty path stays empty; adding a slash would turn it into the root folder.
std::string WithSlash(const std::string& path) {
    return path.empty() || path.back() == '/' ? path : path + "/";
}

// Equal names match without a look at the disk, even if no such file exists. Otherwise the file
// system decides, so two spellings of a path or a link and its target match as well. An error,
// such as a missing file, counts as different.
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Moves every image and sub-collection of one collection into another.
void MoveContents(TImageCollection& from, TImageCollection& to) {
    while (from.Items()->Count() > 0) from.Items()->GetItem(0)->MoveToClass(to.Items(), true);
    while (from.SubFolders()->Count() > 0) from.SubFolders()->GetItem(0)->MoveToClass(to.SubFolders(), true);
}

void Empty(TImageCollection& c) {
    c.Items()->Clear();
    c.SubFolders()->Clear();
}

}  // namespace

// Effects and Collection have no setter, so they cannot be replaced through their descriptors;
// AfterConstruction makes them. Model is passed on to the effect processor, which is where it is
// kept.
const TClassInfo& TBatchEffectProcessor::StaticClass() {
    static const TClassInfo& info = [] {
        using B = TBatchEffectProcessor;
        TClassBuilder<B> b("TBatchEffectProcessor", &TXOMModel::StaticClass());
        b.Obj<TEffectObjects>(
            "Effects", [](const B& x) { return x.Effects; }, nullptr, true);
        b.Obj<TImageCollection>(
            "Collection", [](const B& x) { return x.Collection; }, nullptr, true);
        b.Str(
            "OutputFolder", [](const B& x) { return x.OutputFolder; },
            [](B& x, const std::string& v) { x.OutputFolder = v; });
        b.Bool(
            "StoreResultsAsVersion", [](const B& x) { return x.StoreResultsAsVersion; },
            [](B& x, bool v) { x.StoreResultsAsVersion = v; });
        b.Bool(
            "SaveImages", [](const B& x) { return x.SaveImages; }, [](B& x, bool v) { x.SaveImages = v; });
        b.Obj<TImageModel>(
            "Model", [](const B& x) { return x.Model(); }, [](B& x, TImageModel* v) { x.SetModel(v); }, false);
        // Without std::cref the lambda's deduced return type would be a plain TClassInfo, and info
        // would refer to a copy instead of the registered one.
        return std::cref(b.Register());
    }();
    return info;
}

// Each part is made only if it is not there yet. The model and the catalog live in processor_, so
// SetModel and SetCatalog have no effect before this has run.
void TBatchEffectProcessor::AfterConstruction() {
    TXOMModel::AfterConstruction();
    CreateClassOnce(Effects, "Effects", 0, this);
    if (!Collection) {
        Collection = Construct<TImageCollection>();
        Collection->SetFromGallery(true);
    }
    // Holds the batch's images while the model is cleared or a model file is written or read;
    // SetAside and TakeBack move them.
    if (!spare_) spare_ = Construct<TImageCollection>();
    if (!processor_) processor_ = std::make_unique<TEffectProcessor>(nullptr, false);
}

// Null without a processor, and also when the processor's model is of another type.
TImageModel* TBatchEffectProcessor::Model() const {
    return processor_ ? dynamic_cast<TImageModel*>(processor_->Model) : nullptr;
}

void TBatchEffectProcessor::SetModel(TImageModel* model) {
    if (processor_) processor_->Model = model;
}

TEffectCatalog* TBatchEffectProcessor::GetCatalog() const {
    return processor_ ? processor_->Catalog : nullptr;
}

void TBatchEffectProcessor::SetCatalog(TEffectCatalog* catalog) {
    if (processor_) processor_->Catalog = catalog;
}

TBatchEffectProcessor::~TBatchEffectProcessor() {
    FreeObject(spare_);
    FreeObject(Collection);
}

// Without an existing output folder the result path is the source's own, which means working in
// place. Otherwise "/out" with the sub-path "trip/" and the image "/photos/a.jpg" gives
// "/out/trip/a.jpg", and the folders on the way are created.
std::string TBatchEffectProcessor::MakeOutputPath(const TImageItem& item, const std::string& subPath) const {
    if (OutputFolder.empty() || !DirectoryExists(OutputFolder)) return item.FileName();
    std::string path =
        WithSlash(OutputFolder) + (subPath.empty() ? "" : WithSlash(subPath)) + ExtractFileName(item.FileName());
    std::error_code ec;
    std::filesystem::create_directories(ExtractFileDir(path), ec);
    return path;
}

// With no output folder the answer is true for any image: its own place is then where results go.
bool TBatchEffectProcessor::IsInOutputFolder(const TImageItem& item) const {
    if (OutputFolder.empty()) return true;
    // Whole components: "/photos/out" does not hold "/photos/outtakes/a.jpg".
    const std::string folder = WithSlash(OutputFolder);
    return item.FileName().compare(0, folder.size(), folder) == 0 ||
           WithSlash(ExtractFileDir(item.FileName())) == folder;
}

// Failures of single images are gathered in errors_ and do not end the run. An exception that does
// escape comes from outside ProcessImage, for instance from the OnImage callback. If the output
// folder cannot be made, the run ends before OnBeforeRun.
void TBatchEffectProcessor::Execute(TStringList* results, bool save) {
    Cancelled = false;
    errors_.clear();
    if (!OutputFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(OutputFolder, ec);
        if (!DirectoryExists(OutputFolder)) {
            MessageDlg(Format(_("Can not create output folder %s"), {OutputFolder}), mtInformation, {mbOK});
            return;
        }
    }
    if (OnBeforeRun) OnBeforeRun(this);
    // One settings object serves the whole run, sub-collections included. What an effect writes
    // into it for one image is still there for the next.
    TSaveSettings* settings = Construct<TSaveSettings>();
    try {
        ProcessCollection(*Collection, settings, "", results, save);
    } catch (...) {
        FreeObject(settings);
        throw;
    }
    FreeObject(settings);
    // A cancelled run gets here too; one that throws does not.
    if (OnAfterRun) OnAfterRun(this);
}

// Takes the images first, then the sub-collections by recursion. Both loops test Cancelled, so a
// cancel deep down also ends the levels above.
void TBatchEffectProcessor::ProcessCollection(TImageCollection& collection, TSaveSettings*& settings,
                                              const std::string& subPath, TStringList* results, bool save) {
    if (Progress) {
        // The bar starts again for each collection, so it shows the place within the current one,
        // not within the whole run.
        Progress->SetMaximum(collection.Items()->Count());
        Progress->SetPosition(0);
    }
    for (int i = 0; i < collection.Items()->Count() && !Cancelled; ++i) {
        TImageItem* item = collection.Items()->GetItem(i);
        if (Progress) {
            Progress->SetPosition(i + 1);
            Progress->SetText(item->FileName());
            Cancelled = Progress->Cancelled();
            if (Cancelled) break;
        }
        if (OnImage) OnImage(item);
        try {
            ProcessImage(*item, settings, subPath, results, save);
        } catch (const std::exception& e) {
            errors_.push_back(item->FileName() + ": " + e.what() + " (0)");
        }
    }
    for (int k = 0; k < collection.SubFolders()->Count() && !Cancelled; ++k) {
        const TImageCollection* sub = collection.SubFolders()->GetItem(k);
        // A sub-collection without a usable name is named by its position: the third one, k = 2,
        // becomes "SubFolder3".
        std::string name = Trim(sub->CollectionName);
        // "." and ".." would leave the output folder.
        if (name.empty() || name == "." || name == "..") name = "SubFolder" + std::to_string(k + 1);
        if (!IsValidFileName(name)) name = MakeSafeFileName(name);
        // subPath grows by one folder for each level and ends in a slash, so the output mirrors
        // the nesting: "trip/" and "day1" give "trip/day1/".
        ProcessCollection(*collection.SubFolders()->GetItem(k), settings,
                          (subPath.empty() ? "" : WithSlash(subPath)) + name + "/", results, save);
    }
}

// The effects run on a working item that shares the image's picture but bears the result path.
// Then the result is encoded, moved or copied, and last come the steps that edit the written file.
// A failure is thrown, and ProcessCollection records it with the image's name.
void TBatchEffectProcessor::ProcessImage(TImageItem& item, TSaveSettings*& settings, const std::string& subPath,
                                         TStringList* results, bool save) {
    // Decides later between encoding the picture anew and passing the file on as it is.
    const bool changes = Effects->AnyEffectChangesPicture();
    // A load effect in first place reads the picture itself, so loading it here would be done
    // twice.
    const bool firstIsLoad = Effects->Count() > 0 && Effects->GetItem(0)->Effect() == efLoad;
    // Remembered so that a picture loaded only for this run is unloaded again, while one already
    // in memory stays.
    const bool wasLoaded = item.IsPictureLoaded();
    if (!wasLoaded && changes && !firstIsLoad) item.LoadImageAutoRotate(false, false);
    // A photo that did not load is never processed or written over anything.
    if (item.IsPlaceholder()) {
        const std::string reason = item.PlaceholderReason();
        // giveBack does not exist yet, so the early exits have to unload by hand.
        if (!wasLoaded) item.UnloadImage();
        throw EEnvisionError("The picture could not be loaded: " + reason);
    }
    // An output folder removed during the run is made again; without it the effects would work on the source.
    if (!OutputFolder.empty() && !DirectoryExists(OutputFolder)) {
        std::error_code ec;
        std::filesystem::create_directories(OutputFolder, ec);
        if (!DirectoryExists(OutputFolder)) {
            if (!wasLoaded && changes) item.UnloadImage();
            throw EEnvisionError(Format(_("Can not create output folder %s"), {OutputFolder}));
        }
    }

    auto working = OwnedObject<TImageItem>();
    TImageItem& w = *working;
    w.AssignFrom(&item);
    item.SharePictureWith(w);
    const std::string resultPath = MakeOutputPath(item, subPath);
    // From here on w bears the name of the result and item that of the source. Comparing the two
    // later tells work in place from work into another file.
    w.SetFileName(resultPath);
    // In I's place while it works, so it belongs where I belongs (its collection, its model).
    if (TImageItems* list = item.Items()) {
        // Read before w joins the list, so that w is put where the image stood.
        const int at = item.Index();
        w.SetCollection(list);
        w.SetIndex(at);
    }
    // The working item gives the picture back and leaves, whatever happens.
    struct GiveBack {
        TImageItem& w;
        TImageItem& item;
        bool unload;
        ~GiveBack() {
            // giveBack is declared after working and is therefore destroyed before it, so w is
            // still alive here. The sharing ends before the image unloads its picture.
            w.SetCollection(nullptr);
            w.EndSharing();
            if (unload) item.UnloadImage();
        }
    } giveBack{w, item, !wasLoaded && changes};

    bool saveThis = save;
    // True if the last effect run was a load. The final step then writes nothing, since the
    // picture has just been read.
    bool lastWasLoad = false;
    // Like metaProperties and redate, this is put off until the result is written, because these
    // steps work on the file and not on the picture.
    bool removeExif = false;
    // The effects outlive the image, so their properties are collected by reference.
    std::vector<const TImageDetail*> metaProperties;
    // Copied from the effect, so with several redate effects the last one's settings are used,
    // whereas the properties of each efIPTC effect are kept and applied in turn.
    auto redate = OwnedObject<TRedateSettings>();
    bool redateMarked = false;
    const int count = Effects->Count();
    for (int e = 0; e < count && !Cancelled; ++e) {
        TEffectObject* effect = Effects->GetItem(e);
        // w already has the result's name, so the effect gets the source's name this way.
        effect->SaveSettings->SecondFileName = item.FileName();
        if (OnEffect) OnEffect(effect);
        const TEffect kind = effect->Effect();
        // Filled only in the general branch below. A rename effect passes through that branch, and
        // it is the only kind that compares the name afterwards.
        std::string before;
        if (kind == efRedate) {
            redate->AssignFrom(effect->RedateSettings);
            redateMarked = true;
        } else if (kind == efIPTC) {
            metaProperties.push_back(effect->Properties);
        } else if (kind == efSave) {
            // The save ends on the source's name; the rest of the run keeps writing to the result path.
            const std::string current = w.FileName();
            // Cleared so that text found in it afterwards comes from this save; that text is what
            // goes into results.
            w.SetRemark("");
            try {
                effect->ApplyEffect(&w, processor_.get());
            } catch (...) {
                w.SetFileName(current);
                throw;
            }
            w.SetFileName(current);
            if (results && !w.Remark().empty()) results->Add(w.Remark());
            // A trailing save replaces the final one.
            if (e == count - 1) saveThis = false;
        } else if (kind != efRemoveExif) {
            before = w.FileName();
            effect->ApplyEffect(&w, processor_.get());
        }
        if (kind == efLoad) {
            if (w.IsPlaceholder()) throw EEnvisionError("The picture could not be loaded: " + w.PlaceholderReason());
            w.SharePictureWith(item);  // the reloaded picture is the image's now
        } else if (kind == efLMXColors) {
            // The effect has already been applied above. The settings are kept as well, because
            // the final save passes on TargetLMXFile when UseICM is set.
            settings->ICMSettings->AssignFrom(effect->LMXSettings);
            settings->UseICM = true;
        } else if (kind == efConvertFile) {
            // Supplies the quality, metadata and compression choices that the final save reads.
            settings->AssignFrom(effect->SaveSettings);
        } else if (kind == efRename && w.FileName() != before && IsInOutputFolder(item)) {
            // Only a rename that happened moves the image along.
            if (AnsiUpperCase(item.ImageName()) == AnsiUpperCase(ExtractFileName(item.FileName())))
                item.SetImageName(ExtractFileName(w.FileName()));
            // Must come after the test above, which compares the image name with the old file
            // name. An image name that differed from the file name is kept.
            item.SetFileName(w.FileName());
        } else if (kind == efRemoveExif) {
            removeExif = true;
        }
        lastWasLoad = kind == efLoad;
    }
    TEffectCatalog* catalog = GetCatalog();
    // A changed picture is encoded anew. With no changing effect the file itself is moved or
    // copied, so its contents are not encoded again. If the picture changed but the last effect
    // was a load, neither branch runs and nothing is added to results here.
    if (saveThis && !Cancelled) {
        if (changes && !lastWasLoad) {
            // With an output folder the result never replaces a source outside it.
            if (!OutputFolder.empty() && !IsInOutputFolder(item) && SameFile(w.FileName(), item.FileName()))
                throw EEnvisionError("The output folder " + OutputFolder + " is missing");
            // A save refused (a read-only result kept) is no result, and the deferred steps leave that file be.
            if (!w.SaveImageAs(item.FileName(), settings->UseICM ? settings->ICMSettings->TargetLMXFile : "",
                               settings->JPGSaveQuality, settings->JPGKeepExif, settings->JPGKeepIPTC, true,
                               settings->TifCompression))
                throw EEnvisionError("The image was not saved to " + w.FileName());
            // Only a separate file is a version; a result written in place has no original beside
            // it.
            if (StoreResultsAsVersion && catalog && w.FileName() != item.FileName())
                catalog->AddVersion(item, w.FileName());
            if (results) results->Add(w.FileName());
        } else if (!changes) {
            if (w.FileName().empty()) w.SetFileName(item.FileName());
            // If both names lead to the same file there is nothing to move or copy, yet it still
            // counts as a result below.
            if (!SameFile(w.FileName(), item.FileName())) {
                // An image inside the output folder is moved, one outside it is copied and its
                // source stays. With "/out" as the folder, "/out/sub/a.jpg" in the top collection
                // is moved to "/out/a.jpg", while "/photos/a.jpg" is copied there.
                if (IsInOutputFolder(item)) {
                    if (!MoveImageWithCompanions(item, w.FileName()))
                        throw EEnvisionError("Cannot write " + w.FileName());
                    if (catalog) catalog->CatalogMovedFile(item, w.FileName());
                } else {
                    if (!CopyImageWithCompanions(item, w.FileName(), true, true))
                        throw EEnvisionError("Cannot write " + w.FileName());
                    if (StoreResultsAsVersion && catalog) catalog->AddVersion(item, w.FileName());
                }
            }
            if (results) results->Add(w.FileName());
        }
    }
    // The deferred steps change the written file; with nothing written, or the run cancelled, they wait.
    if (!Cancelled && !w.FileName().empty() && FileExists(w.FileName())) {
        // This order holds whatever the order of the effects in the list. EXIF is removed before
        // redating, so the removal cannot undo what redating writes.
        for (const TImageDetail* properties : metaProperties)
            processor_->SetMetaProperties(&w, properties, true, nullptr);
        if (removeExif) w.RemoveExifFromFile();
        if (redateMarked) processor_->Redate(&w, *redate);
    }
    // Reached by a cancelled image as well, but not by one that threw.
    SetModified(true);
}

void TBatchEffectProcessor::SetAside() {
    // Emptied first, or images left from an earlier call would come back with the next TakeBack.
    Empty(*spare_);
    MoveContents(*Collection, *spare_);
}

// Adds to what the collection holds, so a caller that wants only the old images back empties
// Collection first, as LoadFromFile does.
void TBatchEffectProcessor::TakeBack() {
    MoveContents(*spare_, *Collection);
    Empty(*spare_);
}

// The images leave before the inherited Clear, which finds the collection empty, and they wait in
// spare_. The modified flag is lowered last, after the steps that might raise it.
void TBatchEffectProcessor::Clear() {
    SetAside();
    TXOMModel::Clear();
    SetModified(false);
}

// With SaveImages off, the file is to hold the batch without its images, so they are set aside
// while it is written. Back returns them even if the writing throws.
void TBatchEffectProcessor::SaveToFile(const std::string& fileName) {
    if (SaveImages) {
        SaveModelToFile(fileName, true);
        return;
    }
    SetAside();
    struct Back {
        TBatchEffectProcessor* b;
        ~Back() { b->TakeBack(); }
    } back{this};
    SaveModelToFile(fileName, true);
}

void TBatchEffectProcessor::LoadFromFile(const std::string& fileName) {
    // The images of the batch wait aside while the file's list replaces the collection.
    // A missing file loads as nothing, and leaves the batch as it is.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) return;
    SetAside();
    // A file cannot name the owner's image model: the batch keeps the one it has.
    TImageModel* model = Model();
    try {
        LoadModelFromFile(fileName, true);
    } catch (...) {
        // A file that does not load takes none of the batch's images with it.
        SetModel(model);
        // Whatever was read before the failure goes first, so that TakeBack restores just the
        // former images.
        Empty(*Collection);
        TakeBack();
        throw;
    }
    SetModel(model);
    // Read after loading, so a value set by the file decides. If false, images from the file are
    // dropped and the waiting ones return; if true, the file's images stay and the waiting ones
    // are freed.
    if (!SaveImages) {
        Empty(*Collection);
        TakeBack();
    } else {
        Empty(*spare_);
    }
}

}  // namespace vx
