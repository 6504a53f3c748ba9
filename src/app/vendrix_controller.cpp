// The main window's logic: load, resize, frame, save to size, the batch list and the batch run.
#include "app/vendrix_controller.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/jpeg_size_search.h"
#include "app/sign_caption.h"
#include "framework/public_unit.h"
#include "framework/settings_store.h"
#include "framework/ui/dialog_ask_once.h"
#include "imaging/builtin_frames.h"
#include "imaging/captions.h"
#include "imaging/frame_design.h"
#include "imaging/image_item.h"
#include "imaging/image_library.h"
#include "metadata/tif.h"
#include "platform/codecs/jpeg_graphic.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/persist/object.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/job_queue.h"
#include "platform/rtl/parallel_for.h"
#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

const char* const kLoadFirst = "Please load a picture first.";

// Decoded pictures held or being made ahead of the batch: three 24 MP photos. Decoding a camera JPEG takes longer than
// everything else done with it, so several decoders keep the batch fed.
constexpr size_t kDecodeAheadBytes = 224u << 20;

// A positive VX_DECODE_WORKERS wins; text that is no number reads as 0 and falls through to the
// default. That is a third of the threads, held between 1 and 4: 2 threads give 1 worker, 8 give 2
// and 16 give 4.
int DecodeWorkers() {
    const int env = std::getenv("VX_DECODE_WORKERS") ? std::atoi(std::getenv("VX_DECODE_WORKERS")) : 0;
    if (env > 0) return env;
    return std::clamp(ParallelThreads() / 3, 1, 4);
}

// The image item's rule for turning a picture upright as it loads.
bool TurnsOnOpen(const TImageItem& item) {
    // Two settings can ask for the turn: the one under "Raw" counts for raw files alone and is on
    // by default, the general one counts for every file and is off by default.
    return (item.IsRawExtension() && ReadRegistryInteger("Raw", "AutoRotateOnOpen", 1) == 1) ||
           ReadRegistryInteger("", "AutoRotateOnOpen", 0) == 1;
}

// Orientations the item turns: 180 degrees and the two quarter turns (not the mirrored ones).
bool TurningOrientation(const TTif& document) {
    const TTifTag* tag = document.FindTag(274);
    if (!tag) return false;
    const Variant v = tag->GetTagVariant();
    int value = 0;
    try {
        // A tag whose value does not convert to a number counts as no turn instead of failing the
        // load.
        value = v.AsInteger();
    } catch (const Exception&) {
        return false;
    }
    return value == 3 || value == 6 || value == 8;
}

// Names go into rich-text progress lines.
std::string EscapeHtml(const std::string& text) {
    return HtmlEscape(text).toStdString();
}

// The wait cursor for one command, restored on every exit.
struct TBusyCursor {
    explicit TBusyCursor(IVendrixView& view) : view_(view) { view_.SetBusyCursor(true); }
    ~TBusyCursor() { view_.SetBusyCursor(false); }
    IVendrixView& view_;
};

}  // namespace

// Counts a run, a search or an upload for as long as it lasts, on every exit.
struct TVendrixController::TBusy {
    // A count and not a flag, because holders nest: ApplyBatch keeps one while SaveToTargetSize
    // takes another for each file, and the end of the inner one must not make the controller look
    // idle.
    explicit TBusy(TVendrixController& c) : c_(c) { ++c_.busy_; }
    ~TBusy() { --c_.busy_; }
    TVendrixController& c_;
};

// The controller owns these objects through plain pointers and frees them in its destructor.
// Designs 1 and 2 get the built-in frames, while design 0 stays as constructed;
// Settings.FrameChoice() is the index into them.
TVendrixController::TVendrixController(IVendrixView& view, IPictureSteps& steps)
    : view_(view),
      steps_(steps),
      item_(Construct<TImageItem>()),
      designs_{Construct<TFrameDesign>(), Construct<TFrameDesign>(), Construct<TFrameDesign>()},
      sign_(Construct<TImageCaption>()),
      document_(Construct<TTif>()) {
    BuildBuiltInFrameDesign(*designs_[1], 1);
    BuildBuiltInFrameDesign(*designs_[2], 2);
    MakeBuiltInSignCaption(*sign_);
}

TVendrixController::~TVendrixController() {
    FreeObject(document_);
    FreeObject(sign_);
    for (TFrameDesign* d : designs_) FreeObject(d);
    FreeObject(item_);
}

const TDibGraphic* TVendrixController::Picture() const {
    return item_->Picture();
}

// A placeholder does not count as a picture, so commands and the batch treat a failed load like no
// load at all.
bool TVendrixController::HasPicture() const {
    return !item_->Picture()->Empty() && !item_->IsPlaceholder();
}

// Shows the size the picture had when loaded, which a later resize does not change.
std::string TVendrixController::WindowCaption() const {
    std::string caption = "Vendrix " + GetAppVersion();
    if (!fileName_.empty()) caption += " - " + fileName_ + " " + Format("(%dx%d)", {loadedWidth_, loadedHeight_});
    return caption;
}

void TVendrixController::ReadCaptionSetting() {
    // The result can be ignored: when the setting is empty or unreadable, sign_ keeps what it
    // held, at first the built-in caption.
    ReadSignCaption(Settings.Caption, *sign_);
}

void TVendrixController::StoreCaptionSetting() {
    Settings.Caption = SignCaptionModelText(*sign_);
}

// The common end of both ways of loading. The item must already hold its final, turned picture,
// because the loaded size is taken from it here. Clearing resized_ makes the next resize take a
// new backup, and the view is told last, when the file name, sizes and document agree.
void TVendrixController::ReadDocument(const std::string& path) {
    fileName_ = path;
    loadedWidth_ = Picture()->Width();
    loadedHeight_ = Picture()->Height();
    backup_.reset();
    document_->Clear();
    document_->FileName = path;
    document_->LoadFromFile(true, false);
    resized_ = false;
    framed_ = false;
    view_.PictureChanged();
}

void TVendrixController::LoadImageFile(const std::string& path) {
    item_->UnloadImage();
    item_->DropMetadata();  // the file may have changed since it was last read
    item_->SetFileName(path);
    item_->LoadImageAutoRotate(false, true);
    ReadDocument(path);
    // Comes after ReadDocument, since the orientation is looked up in the document just read.
    // SaveToTargetSize passes the flag on when it carries the metadata over.
    uprighted_ = HasPicture() && TurnsOnOpen(*item_) && TurningOrientation(*document_);
}

void TVendrixController::Adopt(TLoadedPicture loaded, const std::string& path) {
    // A picture decoded ahead goes into the item as loaded; a failed one loads again through the item,
    // which shows its placeholder.
    if (loaded.Placeholder || !loaded.Picture) {
        LoadImageFile(path);
        return;
    }
    item_->DropMetadata();
    item_->SetFileName(path);
    item_->SetPicture(std::move(loaded.Picture));
    item_->LoadImage(false, true, true);
    // What the item's own load would have done after decoding: this file's medium, size, date and EXIF,
    // not the previous file's.
    if (ReadResolutionSetting() == 1 && dynamic_cast<TJpegGraphic*>(item_->Picture())) item_->ReadResolutionFromExif();
    item_->RefreshFileInfo(false);
    // The turn has to happen before ReadDocument, which records width and height: a quarter turn
    // swaps them.
    const bool turns = TurnsOnOpen(*item_);
    if (turns) item_->AutoRotateByExif(false, -1, true, true);
    ReadDocument(path);
    uprighted_ = turns && TurningOrientation(*document_);
}

void TVendrixController::ActLoad() {
    if (Busy()) return;
    std::vector<std::string> files;
    if (view_.ChoosePictures(false, files) && !files.empty()) LoadImageFile(files.front());
}

void TVendrixController::ResizeWorking() {
    // Always from the picture as loaded: a second resize starts afresh and drops a frame. The backup takes
    // the loaded pixels themselves, not a copy.
    if (!resized_) {
        // Done only for the first resize after a load. By the second one the item holds the
        // resized picture, and swapping again would lose the loaded pixels.
        backup_ = std::make_unique<TDibGraphic>();
        backup_->SwapImage(*item_->Picture());
    }
    auto result = std::make_unique<TDibGraphic>();
    // Settings.Width is the longest side, whichever that is: at 1200, a 4000 x 3000 picture
    // becomes 1200 x 900 and a 3000 x 4000 one 900 x 1200.
    steps_.Resize(*backup_, *result, Settings.Width, Settings.ResizeMethod);
    item_->SetPicture(std::move(result));
    // Sharpening works on the resized pixels and comes before any frame is drawn, so the frame
    // itself is not sharpened.
    if (Settings.Sharpen) steps_.Sharpen(*item_, 30);
    resized_ = true;
    framed_ = false;
}

// Without a picture this offers to load one but still answers false, even if the load succeeds:
// the command has to be given again for the new picture.
bool TVendrixController::PictureCommandMayRun() {
    if (Busy()) return false;
    if (HasPicture()) return true;
    view_.ShowInfo(kLoadFirst);
    ActLoad();
    return false;
}

void TVendrixController::ActResize() {
    if (!PictureCommandMayRun()) return;
    TBusyCursor cursor(view_);
    ResizeWorking();
    view_.PictureChanged();
}

void TVendrixController::FrameWorking() {
    TFrameDesign& design = *designs_[Settings.FrameChoice()];
    // The design is kept from one picture to the next, so the sign of the previous framing has to
    // go first or captions would pile up during a batch.
    design.Captions()->Clear();
    if (!Trim(Settings.Sign).empty()) {
        // Text and reference size are set on the copy in the design; sign_ keeps its own for the
        // next picture.
        auto* sign = static_cast<TImageCaption*>(sign_->CopyToClass(design.Captions(), true));
        sign->SetCaptionTextString(Settings.Sign);
        // The reference follows the picture's orientation.
        const bool portrait = Picture()->Width() < Picture()->Height();
        // A picture 900 wide and 1200 high is measured against 480 x 640; a square one counts as
        // landscape.
        sign->SetRelativityWidth(portrait ? 480 : 640);
        sign->SetRelativityHeight(portrait ? 640 : 480);
        sign->SetRelativeSizes(true);
    }
    steps_.Frame(*item_, design);
    framed_ = true;
}

void TVendrixController::ActFrame() {
    if (!PictureCommandMayRun()) return;
    // Checked before resized_, as a framed picture is also a resized one and would pass that test.
    // Framing again would draw a second frame on top of the first.
    if (framed_) {
        view_.ShowInfo(
            "The picture is already framed. You can click the resize button again to remove the existing frame.");
        return;
    }
    if (!resized_) {
        view_.ShowInfo("Please resize the picture first.");
        return;
    }
    TBusyCursor cursor(view_);
    FrameWorking();
    view_.PictureChanged();
}

void TVendrixController::ActSave() {
    if (!PictureCommandMayRun()) return;
    if (!resized_ && !view_.Confirm("This picture is not resized yet. Are you sure you want to continue saving?"))
        return;
    // Suggests a name beside the source: "photos/IMG_1.png" with the prefix "web_" gives
    // "photos/web_IMG_1.jpg".
    std::string name =
        ExtractFilePath(fileName_) + Trim(Settings.Prefix) + ChangeFileExt(ExtractFileName(fileName_), ".jpg");
    // The dialog's own prompt sees only the typed name; the question is about the file that would go.
    for (;;) {
        if (!view_.ChooseSaveFile(name)) return;
        const std::string target = TargetJpegFile(name);
        std::error_code ec;
        if (!std::filesystem::exists(target, ec)) break;
        if (view_.Confirm(ExtractFileName(target) + " already exists. Do you want to replace it?")) break;
        // After a refusal the dialog opens again with the name that was in the way.
        name = target;
    }
    const std::string saved = SaveToTargetSize(name);
    if (saved.empty()) {
        view_.ShowInfo("Image can not be saved to the specified size.");
        return;
    }
    std::string suffix;
    // A close asked for during the search waits only for the file; no dialog opens over the closing window.
    if (Settings.FTPAfter && !closeRequested_ && UploadWithFtpDialog({saved})) suffix = "and uploaded";
    view_.ShowInfo("Image is saved to " + saved + " " + suffix);
}

// Returns the path written, or an empty string when there is no picture or no quality fits;
// callers test for that.
std::string TVendrixController::SaveToTargetSize(const std::string& path) {
    if (!HasPicture()) return {};
    TBusy busy(*this);
    const std::string target = TargetJpegFile(path);
    // The setting is in units of 1024 bytes, so 200 means 204800. The product is computed in 64
    // bits so that a large setting cannot overflow int.
    const int64_t limit = int64_t{Settings.SaveSize} * 1024;
    int64_t budget = limit;
    const bool carry = Settings.KeepMeta;
    // Leaves room for the metadata added after encoding, counted twice: a block of 10000 bytes
    // lowers a budget of 204800 to 184800. The limit stays as set, and the search is given both.
    if (carry) budget -= 2 * MetadataBlockSize(*document_);
    const bool anything =
        document_->HasExif() || document_->HasIptc() || document_->HasXmp() || document_->HasIccProfile();
    TCandidateBuilder build;
    // Without metadata to carry, the builder stays unset. It refers to locals and members by
    // reference, which is enough because it is used only within this call.
    if (carry && anything)
        build = [&](const std::vector<uint8_t>& encoded) {
            return CarryMetadataIntoJpeg(*document_, encoded, uprighted_);
        };
    const TSizeSearchResult found = SearchJpegQuality(*Picture(), budget, limit, build, [&](int q) {
        std::string text = "(";  // built in steps: GCC 12 misreads "(" + to_string as an overlapping copy
        text += std::to_string(q);
        text += "%)";
        view_.SetQualityText(text);
        // Keeps the window alive during the search, so other commands can arrive in the middle of
        // it; the busy count taken above makes them return.
        view_.ProcessEvents();
    });
    lastQuality_ = found.Quality;
    // Quality 0 means that nothing fitted. The function leaves before writing, so a file already
    // at the target stays as it was.
    if (found.Quality == 0) return {};
    WriteFileAtomic(target, found.File);
    return target;
}

// False means that there was nothing to send or that the view reported no upload; the callers use
// it only to word their closing message.
bool TVendrixController::UploadWithFtpDialog(const std::vector<std::string>& files) {
    // Entries of files that fitted at no quality are empty; nothing to send is no dialog.
    std::vector<std::string> paths;
    for (const std::string& f : files)
        if (!f.empty()) paths.push_back(f);
    if (paths.empty()) return false;
    TBusy busy(*this);
    return view_.UploadFiles(paths);
}

// Reads the document as it was loaded with the file, so resizing or framing the picture does not
// change the text.
std::vector<std::string> TVendrixController::ExifSummary() {
    TTif& t = *document_;
    std::vector<std::string> lines = {
        " ---- Vendrix Essential Exif ----",
        "",
        Format("Camera Model: %s (%s)", {t.GetCameraMake(), t.GetCameraModel()}),
        Format("Lens Focal Length: %s (%s)", {t.GetTagValueByName("FocalLength", tgAll), t.GetLensText()}),
        Format("Shutter Speed: %s", {t.GetExposureTimeText()}),
        Format("F-Number: %s", {t.GetTagValueByName("FNumber", tgAll)}),
        Format("ISO: %s", {t.GetIsoText()}),
        Format("Compensation: %s", {t.GetTagValueByName("ExposureBiasValue", tgAll)}),
        "",
        "",
        " ---- Full Exif ----",
        "",
    };
    t.GetMetadataText(lines, tgAll);
    return lines;
}

// ---- the batch ----

int TVendrixController::AddBatchFiles(const std::vector<std::string>& files, bool sort) {
    if (Busy()) return 0;
    int added = 0;
    for (const std::string& f : files) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(f, ec) || !IsSupportedImageFile(f)) continue;
        // Compares the path text exactly, so a file is recognised as already listed only under the
        // same spelling.
        if (std::find(batch_.begin(), batch_.end(), f) != batch_.end()) continue;
        batch_.push_back(f);
        ++added;
    }
    // The view is told once on either path, as RefreshBatchList also reports the change.
    if (sort)
        RefreshBatchList();
    else
        view_.BatchListChanged();
    return added;
}

void TVendrixController::RemoveBatchFile(int index) {
    if (Busy() || index < 0 || index >= static_cast<int>(batch_.size())) return;
    batch_.erase(batch_.begin() + index);
    view_.BatchListChanged();
}

void TVendrixController::ClearBatch() {
    if (Busy()) return;
    batch_.clear();
    RefreshBatchList();
}

void TVendrixController::RefreshBatchList() {
    // Sorts by the whole path, which keeps the files of one folder together. Paths that compare as
    // equal stay in the order they were added.
    std::stable_sort(batch_.begin(), batch_.end(),
                     [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
    view_.BatchListChanged();
}

std::string TVendrixController::BatchCaption() const {
    return Format("Apply in Batch (%d files)", {static_cast<int>(batch_.size())});
}

bool TVendrixController::Cancelled() {
    return view_.ProgressCancelled() || closeRequested_;
}

// True lets the window close now. During a run the answer is false, but the flag stays set and the
// batch stops at its next Cancelled() check.
bool TVendrixController::RequestClose() {
    closeRequested_ = true;
    return !Busy();
}

void TVendrixController::ApplyBatch() {
    if (Busy()) return;
    // Choosing files here only fills the list; the run starts with the next call.
    if (batch_.empty()) {
        view_.ShowInfo("No files selected to process in batch. Please add one or more files to the batch selection.");
        std::vector<std::string> files;
        if (view_.ChoosePictures(true, files)) AddBatchFiles(files, false);
        return;
    }
    const std::string folder = Settings.OutputFolder;
    std::error_code ec;
    // create_directories also returns false when the folder is already there, so is_directory
    // decides whether that was a failure.
    if (Trim(folder).empty() ||
        (!std::filesystem::create_directories(folder, ec) && !std::filesystem::is_directory(folder, ec))) {
        view_.ShowInfo(Format("Can not create the output folder %s", {folder}));
        return;
    }
    TBusy busy(*this);
    // Has to be declared before the decode queue, whose jobs read it by reference: on an early
    // return the queue is destroyed first.
    const std::vector<std::string> files = batch_;  // the list cannot change during the run, but be sure
    const int count = static_cast<int>(files.size());
    std::vector<std::string> results;
    view_.ProgressStart(count);
    // Closes the progress display on the early returns and on exceptions. A full run also calls
    // ProgressEnd itself ahead of the closing dialogs, so the view then gets the call twice.
    struct EndProgress {
        IVendrixView& v;
        ~EndProgress() { v.ProgressEnd(); }
    } endProgress{view_};

    std::unique_ptr<TOrderedJobQueue<TLoadedPicture>> ahead;
    // A single file leaves nothing to decode ahead, so it is loaded directly in the loop.
    if (DecodeAhead && count > 1)
        ahead = std::make_unique<TOrderedJobQueue<TLoadedPicture>>(
            count, [&](int i) { return steps_.Load(files[static_cast<size_t>(i)]); },
            [](const TLoadedPicture& p) { return p.Bytes(); }, kDecodeAheadBytes, DecodeWorkers());

    for (int i = 0; i < count; ++i) {
        const std::string& path = files[static_cast<size_t>(i)];
        const std::string name = ExtractFileName(path);
        view_.ProgressPos(i + 1);
        view_.ProgressText("Loading file " + EscapeHtml(name));
        TLoadedPicture loaded = ahead ? ahead->Take(i) : steps_.Load(path);
        TFileOutcome outcome;
        outcome.Source = path;
        // Copied before the move into Adopt, which takes the loaded picture away.
        outcome.Reason = loaded.Reason;
        Adopt(std::move(loaded), path);
        // A cancelled run leaves from here or from one of the later checks without upload or
        // closing message; files already written stay.
        if (Cancelled()) return;
        // A file that did not load is no photo: no steps, an empty result entry.
        if (!HasPicture()) {
            results.emplace_back();
            if (OnFileDone) OnFileDone(outcome);
            continue;
        }
        outcome.Loaded = true;
        view_.ProgressText("Resizing file " + EscapeHtml(name));
        ResizeWorking();
        view_.PictureChanged();
        if (Cancelled()) return;
        view_.ProgressText("Framing file " + EscapeHtml(name));
        FrameWorking();
        view_.PictureChanged();
        if (Cancelled()) return;
        // Sources that differ only in folder or extension, such as "a.png" and "a.tif", share one
        // target; once the first is written, the second is skipped.
        const std::string target =
            IncludeTrailingPathDelimiter(folder) + Trim(Settings.Prefix) + ChangeFileExt(name, ".jpg");
        outcome.Target = target;
        if (!TargetJpegExists(target)) {
            view_.ProgressText("Saving file " + EscapeHtml(name) + " to <br>" + EscapeHtml(target));
            outcome.Written = SaveToTargetSize(target);
            // lastQuality_ belongs to the save just made; a file that could not be fitted reports
            // 0.
            outcome.Quality = outcome.Written.empty() ? 0 : lastQuality_;
            results.push_back(outcome.Written);
        } else {
            // A skipped file adds no entry to results, so it is not uploaded, and results cannot
            // be indexed like files.
            outcome.Skipped = true;
            view_.InformOnce("OverwriteBatchFile", "Skipped file " + name + " to file " + target +
                                                       " because the target file already exists.");
        }
        if (OnFileDone) OnFileDone(outcome);
        if (Cancelled()) return;
    }
    // Gives up the decode queue before the dialogs below, which may stay open for long.
    ahead.reset();
    view_.ProgressEnd();
    std::string word;
    if (Settings.FTPAfter && UploadWithFtpDialog(results)) word = "and uploading";
    view_.ShowOkCancel("Finished processing " + word + " the batch.");
}

}  // namespace vx
