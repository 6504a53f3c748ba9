// Image collections, galleries and the image model.
#include "imaging/image_collections.h"

#include "framework/common_strings.h"
#include "framework/html_resources.h"
#include "framework/public_unit.h"
#include "framework/settings_store.h"
#include "framework/translation.h"
#include "imaging/effect_processor.h"
#include "imaging/frame_design.h"
#include "imaging/html_template.h"
#include "imaging/image_library.h"
#include "imaging/options.h"
#include "platform/graphics/graphic_registry.h"
#include "platform/persist/class_builder.h"
#include "platform/rtl/file_names.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {

// The names carry no numbers, so a name stands for its enumerator by position; a new one must take
// the same place in both lists.
const TEnumType& ViewStyleType() {
    static const TEnumType t{"TViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}};
    return t;
}

const TEnumType& CollectionSortType() {
    static const TEnumType t{"TCollectionSort",
                             {"csNone", "csImageName", "csDate", "csSize", "csImageSize", "csLocation", "csPhotoDate",
                              "csRating", "csCataloged", "csFileName"}};
    return t;
}

// Releases an owned object from a destructor, where an escaping exception would end the program;
// if FreeObject throws, the object is deleted directly. The caller's pointer is cleared first, so
// code that runs during the release finds null.
template <class T>
void Free(T*& object) {
    TObject* o = object;
    object = nullptr;
    if (!o) return;
    try {
        FreeObject(o);
    } catch (...) {
        delete o;
    }
}

// An empty path stays empty and does not become the root: "/pics" gives "/pics/", "" gives "".
std::string WithSlash(const std::string& path) {
    return path.empty() || path.back() == '/' ? path : path + "/";
}

// The match rule shared by FindImageItem and CountMatchingImages. Medium type, name and serial
// must all agree, the medium name without regard to case. The file name is compared exactly, and
// without fullPath "/a/x.jpg" matches "/b/x.jpg".
bool Matches(const TImageItem& item, const std::string& fileName, TMediumType mediumType, bool fullPath,
             int32_t mediumSerial, const std::string& mediumName) {
    if (item.MediumType() != mediumType || !AnsiSameText(item.MediumName(), mediumName) ||
        item.MediumSerial() != mediumSerial)
        return false;
    return fullPath ? item.FileName() == fileName : ExtractFileName(item.FileName()) == ExtractFileName(fileName);
}

}  // namespace

int CountLoadedImages(const TImageItems& items) {
    int n = 0;
    for (int i = 0; i < items.Count(); ++i)
        if (items.GetItem(i)->IsPictureLoaded()) ++n;
    return n;
}

// ---- collection

const TClassInfo& TImageCollection::StaticClass() {
    static const TClassInfo& info = [] {
        using C = TImageCollection;
        TClassBuilder<C> b("TImageCollection", &TXOMObject::StaticClass());
        // The lambdas capture the member pointer by value, because they are still called after
        // this helper is gone.
        auto str = [&b](const char* name, std::string C::*field) {
            b.Str(
                name, [field](const C& c) { return c.*field; }, [field](C& c, const std::string& v) { c.*field = v; });
        };
        str("CollectionName", &C::CollectionName);
        b.Strings(
            "CollectionDescription", [](const C& c) { return c.CollectionDescription; },
            [](C& c, const std::vector<std::string>& v) { c.CollectionDescription = v; });
        str("CollectionSource", &C::CollectionSource);
        // The three counts are worked out from the lists at each read, so they have no setter.
        b.Int("Images", &C::Images, nullptr);
        b.Int("TotalImages", &C::TotalImages, nullptr);
        b.Int("SubCollections", &C::SubCollections, nullptr);
        b.Obj<TImageItems>(
            "Items", [](const C& c) { return c.items_; }, nullptr, true);
        b.Bool("FromExplorer", &C::FromExplorer, &C::SetFromExplorer);
        b.Bool("FromCatalog", &C::FromCatalog, &C::SetFromCatalog);
        // SetFromGallery has no flag of its own to fill and writes the explorer and catalog flags
        // instead, so this property is not stored beside them.
        b.Bool("FromGallery", &C::FromGallery, &C::SetFromGallery).Stored(false);
        b.Enum<TViewStyle>(
            "ViewStyle", ViewStyleType(), [](const C& c) { return c.ViewStyle; },
            [](C& c, TViewStyle v) { c.ViewStyle = v; });
        str("LastUsedTemplate", &C::LastUsedTemplate);
        str("LastUsedTargetDir", &C::LastUsedTargetDir);
        str("LastUsedFTPDir", &C::LastUsedFTPDir);
        b.Bool(
            "IsStatic", [](const C& c) { return c.IsStatic; }, [](C& c, bool v) { c.IsStatic = v; });
        b.Enum<TCollectionSort>(
            "LastSort", CollectionSortType(), [](const C& c) { return c.LastSort; },
            [](C& c, TCollectionSort v) { c.LastSort = v; });
        // UDF1 to UDF5 map to indexes 0 to 4. Capturing n by value gives each pair of lambdas its
        // own index.
        for (int n = 0; n < 5; ++n)
            b.Str(
                "UDF" + std::to_string(n + 1), [n](const C& c) { return c.UDF[n]; },
                [n](C& c, const std::string& v) { c.UDF[n] = v; });
        b.Obj<TImageCollections>(
            "SubFolders", [](const C& c) { return c.subFolders_; }, nullptr, true);
        b.Bool(
            "UpToParentEntry", [](const C& c) { return c.UpToParentEntry; },
            [](C& c, bool v) { c.UpToParentEntry = v; });
        str("Remark", &C::Remark);
        b.Bool("Locked", &C::Locked, &C::SetLocked);
        b.Method("_Sort", &C::SortCommand, nullptr);
        return std::cref(b.Register());
    }();
    return info;
}

// Both lists must exist before the collection is used, since the counting and searching methods
// dereference them without a check. A list that is already there is kept.
void TImageCollection::AfterConstruction() {
    if (!items_) items_ = Construct<TImageItems>("Items", 0, this);
    if (!subFolders_) subFolders_ = Construct<TImageCollections>("SubFolders", 0, this);
    TXOMObject::AfterConstruction();
}

TImageCollection::~TImageCollection() {
    Free(subFolders_);
    Free(items_);
}

void TImageCollection::DescribeProps() {
    TXOMObject::DescribeProps();
    DefineProp("CollectionDescription", ptcStringList);
    for (const char* hidden : {"Items", "FromExplorer", "FromCatalog", "ViewStyle"}) DefineProp(hidden, 0);
    DefineProp("_Sort", ptcMethod)->Caption = "&Sort by Name";
}

int TImageCollection::Images() const {
    return items_->Count();
}

// Adds up the whole tree: 3 own pictures and a sub-collection with 2, which itself holds one with
// 4, give 9.
int TImageCollection::TotalImages() const {
    int total = items_->Count();
    for (int i = 0; i < subFolders_->Count(); ++i) total += subFolders_->GetItem(i)->TotalImages();
    return total;
}

// Counts direct children only and leaves out entries that stand for the way up to the parent.
int TImageCollection::SubCollections() const {
    int n = 0;
    for (int i = 0; i < subFolders_->Count(); ++i)
        if (!subFolders_->GetItem(i)->UpToParentEntry) ++n;
    return n;
}

// Explorer and catalog exclude each other: switching one on clears the other, while switching it
// off leaves the other as it was.
void TImageCollection::SetFromExplorer(bool value) {
    fromExplorer_ = value;
    if (value) fromCatalog_ = false;
}

void TImageCollection::SetFromCatalog(bool value) {
    fromCatalog_ = value;
    if (value) fromExplorer_ = false;
}

// Passing false leaves the same state as SetFromExplorer(true): explorer on, catalog off.
void TImageCollection::SetFromGallery(bool value) {
    fromExplorer_ = !value;
    if (!value) fromCatalog_ = false;
}

// Passes the value down the whole tree, so unlocking a parent also unlocks sub-collections that
// were locked one by one.
void TImageCollection::SetLocked(bool value) {
    locked_ = value;
    for (int i = 0; i < subFolders_->Count(); ++i) subFolders_->GetItem(i)->SetLocked(value);
}

// The event is bound to items_, so it may be called only while this collection lives.
TEvent<void()> TImageCollection::SortCommand() const {
    return TEvent<void()>::Bind<&TImageItems::SortByImageName>(items_);
}

int TImageCollection::ImageCount() const {
    return items_->Count();
}

// Both loops run from the end, because an item whose file is gone is freed on the way and would
// otherwise shift the ones still to come. The callback sees an item before its thumbnail is made,
// and only if its file exists.
void TImageCollection::CreateThumbnails(bool recursive, const std::function<void(TImageItem*)>& onItem) {
    for (int i = items_->Count() - 1; i >= 0; --i) {
        TImageItem* item = items_->GetItem(i);
        if (FileExists(item->FileName())) {
            if (onItem) onItem(item);
            TResizeSettings* defaults = DefaultResizeSettings();
            if (defaults) {
                // The defaults are restored before Width is set, so the width chosen here is the
                // one that stays. It comes from the options of the owning model, or is 120 when
                // the item has no model or the model no options.
                defaults->SetDefaults();
                TImageModel* model = GetOwningImageModel(*item);
                defaults->Width = model && model->Options ? model->Options->ThumbSize : 120;
            }
            item->CreateThumbnailOwn(defaults ? defaults->Width : 120, 0);
        } else if (item->IsMediumAvailable()) {
            // A card that is out keeps its pictures listed.
            FreeObject(item);
        }
    }
    if (recursive)
        for (int i = subFolders_->Count() - 1; i >= 0; --i) subFolders_->GetItem(i)->CreateThumbnails(true, onItem);
}

// Ignores null and items that belong to another list. The file goes first, because the item that
// knows its name is destroyed right after.
void TImageCollection::RemoveItem(TImageItem* item, bool deleteFile) {
    if (!item || item->GetXOMClass() != items_) return;
    if (deleteFile) item->DeleteImageFile(true);
    FreeObject(item);
}

TImageItem* TImageCollection::AddFile(const std::string& fileName, bool rebuildThumbnail) {
    return AddImageFile(fileName, rebuildThumbnail, 0, -1);
}

TImageItem* TImageCollection::AddImageFile(const std::string& fileName, bool rebuildThumbnail, int thumbWidth,
                                           int thumbOptions) {
    // The item joins the list before its file is linked, so GetOwningCollection and
    // GetOwningImageModel can already find its owners during the linking.
    TImageItem* item = items_->AddObject();
    item->RelinkImageFile(fileName, rebuildThumbnail, thumbWidth, thumbOptions);
    return item;
}

// Searches its own items before the sub-collections and goes down depth first, so with duplicates
// the first hit in that order is returned. Null means no match.
TImageItem* TImageCollection::FindImageItem(const std::string& fileName, TMediumType mediumType, bool recursive,
                                            bool fullPath, int32_t mediumSerial, const std::string& mediumName) const {
    for (int i = 0; i < items_->Count(); ++i)
        if (Matches(*items_->GetItem(i), fileName, mediumType, fullPath, mediumSerial, mediumName))
            return items_->GetItem(i);
    if (recursive)
        for (int i = 0; i < subFolders_->Count(); ++i)
            if (TImageItem* found = subFolders_->GetItem(i)->FindImageItem(fileName, mediumType, true, fullPath,
                                                                           mediumSerial, mediumName))
                return found;
    return nullptr;
}

// Unlike FindImageItem it does not stop at a hit, so a result above 1 shows duplicates.
int TImageCollection::CountMatchingImages(const std::string& fileName, TMediumType mediumType, bool recursive,
                                          bool fullPath, int32_t mediumSerial, const std::string& mediumName) const {
    int n = 0;
    for (int i = 0; i < items_->Count(); ++i)
        if (Matches(*items_->GetItem(i), fileName, mediumType, fullPath, mediumSerial, mediumName)) ++n;
    if (recursive)
        for (int i = 0; i < subFolders_->Count(); ++i)
            n += subFolders_->GetItem(i)->CountMatchingImages(fileName, mediumType, true, fullPath, mediumSerial,
                                                              mediumName);
    return n;
}

// Compares the full name exactly, in this collection alone and without looking at the medium.
TImageItem* TImageCollection::FindImageByFileName(const std::string& fileName) const {
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->GetItem(i)->FileName() == fileName) return items_->GetItem(i);
    return nullptr;
}

// ---- lists, galleries

TImageCollections::TImageCollections(std::string name, int flags, TPersistent* owner)
    : TXOMClassOf<TImageCollection>(TImageCollection::StaticClass(), std::move(name), flags, owner),
      GalleryName(1, '\0') {}

const TClassInfo& TImageCollections::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TImageCollections>("TImageCollections", &TXOMClass::StaticClass())
                                        .Str(
                                            "GalleryName", [](const TImageCollections& c) { return c.GalleryName; },
                                            [](TImageCollections& c, const std::string& v) { c.GalleryName = v; })
                                        .Register();
    return info;
}

// Looks only at each collection's own items, so one whose pictures all lie in sub-collections is
// not counted.
int TImageCollections::CountWithItems() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->ImageCount() > 0) ++n;
    return n;
}

int TImageCollections::CountTopLevel() const {
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (!GetItem(i)->UpToParentEntry) ++n;
    return n;
}

// Both sides get a closing slash, so "/pics" finds a collection stored with "/pics/". Case matters
// here, unlike in FindByName.
TImageCollection* TImageCollections::FindBySource(const std::string& source) const {
    const std::string wanted = WithSlash(source);
    for (int i = 0; i < Count(); ++i)
        if (WithSlash(GetItem(i)->CollectionSource) == wanted) return GetItem(i);
    return nullptr;
}

TImageCollection* TImageCollections::FindByName(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (AnsiSameText(GetItem(i)->CollectionName, name)) return GetItem(i);
    return nullptr;
}

const TClassInfo& TImageGallery::StaticClass() {
    static const TClassInfo& info = [] {
        using G = TImageGallery;
        TClassBuilder<G> b("TImageGallery", &TXOMObject::StaticClass());
        auto str = [&b](const char* name, std::string G::*field) {
            b.Str(
                name, [field](const G& g) { return g.*field; }, [field](G& g, const std::string& v) { g.*field = v; });
        };
        str("GalleryName", &G::GalleryName);
        b.Obj<TImageCollections>(
            "Collections", [](const G& g) { return g.collections_; }, nullptr, true);
        str("LastUsedTemplate", &G::LastUsedTemplate);
        str("LastUsedTargetDir", &G::LastUsedTargetDir);
        str("LastUsedFTPDir", &G::LastUsedFTPDir);
        b.Bool(
            "LastOpenState", [](const G& g) { return g.LastOpenState; }, [](G& g, bool v) { g.LastOpenState = v; });
        return std::cref(b.Register());
    }();
    return info;
}

// The list is created only if missing, but the name and open state are set each time this runs, so
// other values must be assigned afterwards.
void TImageGallery::AfterConstruction() {
    if (!collections_) collections_ = Construct<TImageCollections>("Collections", kClassOwnNotifiers, this);
    TXOMObject::AfterConstruction();
    GalleryName = _("(new gallery)");
    LastOpenState = true;
}

TImageGallery::~TImageGallery() {
    Free(collections_);
}

TImageGalleries::TImageGalleries(std::string name, int flags, TPersistent* owner)
    : TXOMClassOf<TImageGallery>(TImageGallery::StaticClass(), std::move(name), flags, owner) {}

const TClassInfo& TImageGalleries::StaticClass() {
    static const TClassInfo& info =
        TClassBuilder<TImageGalleries>("TImageGalleries", &TXOMClass::StaticClass()).Register();
    return info;
}

// A list that starts empty gets one gallery, which gives LoadFromFile a first gallery to move
// older collections into. The name is assigned after AddObject and so replaces the "(new gallery)"
// default.
void TImageGalleries::AfterConstruction() {
    TXOMClassOf<TImageGallery>::AfterConstruction();
    if (Count() == 0) AddObject()->GalleryName = _("Main Gallery");
}

// ---- model

const TClassInfo& TImageModel::StaticClass() {
    static const TClassInfo& info = [] {
        using M = TImageModel;
        TClassBuilder<M> b("TImageModel", &TXOMModel::StaticClass());
        auto str = [&b](const char* name, std::string M::*field) {
            b.Str(
                name, [field](const M& m) { return m.*field; }, [field](M& m, const std::string& v) { m.*field = v; });
        };
        str("GUID", &M::ModelGUID);
        str("ModelName", &M::ModelName);
        b.Obj<TImageCollections>(
            "Collections", [](const M& m) { return m.Collections; }, nullptr, true);
        b.Obj<TImageGalleries>(
            "Galleries", [](const M& m) { return m.Galleries; }, nullptr, true);
        b.Obj<THTMLTemplate>(
            "HTMLTemplate", [](const M& m) { return m.HTMLTemplate; }, nullptr, true);
        b.Obj<THTMLTemplates>(
            "HTMLTemplates", [](const M& m) { return m.HTMLTemplates; }, nullptr, true);
        b.Obj<TOptions>(
            "Options", [](const M& m) { return m.Options; }, nullptr, true);
        str("LastUsedTemplate", &M::LastUsedTemplate);
        str("LastUsedTargetDir", &M::LastUsedTargetDir);
        str("LastUsedFTPDir", &M::LastUsedFTPDir);
        return std::cref(b.Register());
    }();
    return info;
}

// Creates only what is missing, after the base class is set up. The standard template gets a fixed
// GUID, so it has the same identity in each model, and square thumbnails, which a template does
// not have by default.
void TImageModel::AfterConstruction() {
    TXOMModel::AfterConstruction();
    CreateClassOnce(Collections, "Colls", 0, this);
    CreateClassOnce(Galleries, "Galls", 0, this);
    CreateClassOnce(HTMLTemplates, "Templs", 0, this);
    if (!HTMLTemplate) {
        HTMLTemplate = Construct<THTMLTemplate>();
        HTMLTemplate->SetGUID("{370BE59A-281B-44CA-B57C-00BCD2B7EFC5}");
        HTMLTemplate->SquareThumbs = true;
    }
    if (!Options) Options = Construct<TOptions>();
    if (ModelGUID.empty()) ModelGUID = NewGuidString();
    // Comes last, so that filling in the defaults does not make a new model count as changed.
    SetModified(false);
}

TImageModel::~TImageModel() {
    Free(Options);
    Free(HTMLTemplate);
}

void TImageModel::SaveToFile(const std::string& fileName) {
    // Member initialisers run before the constructor body, so was holds the earlier state when the
    // suppression is switched on. The destructor restores that state even if saving throws, and a
    // suppression set by the caller stays in force.
    struct Suppressed {
        bool was = MetadataReadsSuppressed();
        Suppressed() { SetMetadataReadsSuppressed(true); }
        ~Suppressed() { SetMetadataReadsSuppressed(was); }
    } suppressed;
    SaveModelToFile(fileName, true);
}

namespace {

// An older layout kept a resource's preview picture instead of its file: the picture becomes the file.
void PackResourcePicture(THTMLResource& resource) {
    TPicture* picture = resource.Picture();
    // Without a usable preview the resource data is left as it is.
    if (!picture || !picture->Graphic() || picture->Width() <= 0) return;
    TMemoryStream bytes;
    picture->Graphic()->SaveToStream(bytes);
    TMemoryStream& data = resource.ResourceData();
    // Emptied before writing, or the tail of longer old data would remain behind the new bytes.
    data.Clear();
    data.WriteBytes(bytes.Bytes());
    data.SetPosition(0);
    // The extension names the bytes written, so the resource reads back and is written out as what it is.
    TReadOnlyMemoryStream in(data.Memory(), data.Size());
    if (std::optional<TGraphicFormat> format = SniffGraphicFormat(in);
        format && UpperCase(resource.Extension()) != "." + format->Extension)
        resource.SetExtension("." + LowerCase(format->Extension));
    // With the picture gone, another run of this function stops at the check above and leaves the
    // data alone.
    picture->Clear();
}

}  // namespace

// The order matters: names and GUID are filled in only after the file's values are read, and the
// older layouts are converted once the whole model is there.
void TImageModel::LoadFromFile(const std::string& fileName) {
    LoadModelFromFile(fileName, true);
    fileName_ = fileName;
    // A model without a name is called after its file: "/data/Holiday.xyz" gives "Holiday".
    if (ModelName.empty()) ModelName = ChangeFileExt(ExtractFileName(fileName), "");
    if (ModelGUID.empty()) {
        ModelGUID = NewGuidString();
        // Marked as changed so that the new GUID can be saved; without a save the next load would
        // make a different one.
        SetModified(true);
    }
    // An older layout kept its collections in the model itself.
    if (Collections->Count() > 0 && Galleries->Count() > 0) {
        // The first gallery takes over the old list's name and collections. The loop below keeps
        // taking item 0, so it ends only because MoveToClass removes the item from the old list.
        TImageGallery* first = Galleries->GetItem(0);
        first->GalleryName = Collections->GalleryName;
        // Moved whole, items and sub-collections with them.
        while (Collections->Count() > 0) Collections->GetItem(0)->MoveToClass(first->Collections(), true);
        Collections->Clear();
    }
    auto convert = [](THTMLTemplate* t) {
        if (!t) return;
        for (TFrameDesign* design : {t->FrameDesign, t->ThumbFrameDesign})
            if (design) design->PackFramePictures();
        // The older mat width becomes a frame layer: 20 adds a layer of 20 pixels in the mat
        // colour. A width of 0 is converted too. Setting -1 afterwards marks the template as done,
        // so saving and loading it again does not add a second layer.
        if (t->PasseParToutWidth >= 0 && t->FrameDesign) {
            TFramer* layer = AddFrameLayer(*t->FrameDesign);
            layer->SetFrameSize(t->PasseParToutWidth);
            layer->SetFrameUnit(fuPixels);
            layer->SetFrameColor(t->PasseParToutColor);
            t->PasseParToutWidth = -1;
            t->PasseParToutColor = clNone;
        }
        if (t->Resources)
            for (int i = 0; i < t->Resources->Count(); ++i) PackResourcePicture(*t->Resources->GetItem(i));
    };
    convert(HTMLTemplate);
    for (int i = 0; i < HTMLTemplates->Count(); ++i) convert(HTMLTemplates->GetItem(i));
    // The flag is kept in the settings store and not in the model. The first load without it
    // replaces the model's extension list with the supported graphic extensions; once it is 1,
    // loaded models keep their own list.
    if (ReadRegistryInteger("", "AutoExt", 0) != 1) {
        Options->CatalogAutoExtList = GraphicExtensions().Strings();
        WriteRegistryValue("", "AutoExt", Variant(1));
    }
}

// Returns null for an item in no list, and for one whose list belongs to something other than a
// collection.
TImageCollection* GetOwningCollection(const TImageItem& item) {
    TImageItems* items = item.Items();
    return items ? dynamic_cast<TImageCollection*>(items->GetOwner()) : nullptr;
}

// Climbs from an object to the list that holds it and on to that list's owner until the owner is a
// model. A picture in a gallery's collection takes three steps, by way of collection and gallery,
// and each level of sub-collection adds one. The limit of 64 steps ends the climb if the owners
// ever form a circle; the result is then null, as it is for an object without a list.
TImageModel* GetOwningImageModel(const TImageItem& item) {
    const TXOMObject* object = &item;
    for (int depth = 0; object && depth < 64; ++depth) {
        TXOMClass* cls = object->GetXOMClass();
        if (!cls) return nullptr;
        TPersistent* owner = cls->GetOwner();
        if (auto* model = dynamic_cast<TImageModel*>(owner)) return model;
        object = dynamic_cast<TXOMObject*>(owner);
    }
    return nullptr;
}

}  // namespace vx
