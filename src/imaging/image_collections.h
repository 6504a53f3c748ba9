#pragma once
// Lists of image items: a collection (the pictures of one folder, with sub-collections for its
// sub-folders), lists of collections, galleries, and the image model that stores them with web page
// templates and options.
#include <string>
#include <vector>

#include "framework/xom_model.h"
#include "imaging/effect_processor.h"
#include "imaging/image_item.h"

namespace vx {

class TImageCollections;
class THTMLTemplate;
class THTMLTemplates;
class TOptions;

enum TViewStyle : uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };
enum TCollectionSort : uint8_t {
    csNone,
    csImageName,
    csDate,
    csSize,
    csImageSize,
    csLocation,
    csPhotoDate,
    csRating,
    csCataloged,
    csFileName
};

int CountLoadedImages(const TImageItems& items);

class TImageCollection : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~TImageCollection() override;
    void AfterConstruction() override;
    void DescribeProps() override;

    std::string CollectionName;
    std::vector<std::string> CollectionDescription;
    std::string CollectionSource;
    TImageItems* Items() const { return items_; }
    TImageCollections* SubFolders() const { return subFolders_; }
    int Images() const;
    int TotalImages() const;
    int SubCollections() const;
    bool FromExplorer() const { return fromExplorer_; }
    void SetFromExplorer(bool value);
    bool FromCatalog() const { return fromCatalog_; }
    void SetFromCatalog(bool value);
    bool FromGallery() const { return !fromExplorer_; }
    void SetFromGallery(bool value);
    TViewStyle ViewStyle = vsIcon;
    std::string LastUsedTemplate, LastUsedTargetDir, LastUsedFTPDir;
    bool IsStatic = false;
    TCollectionSort LastSort = csImageName;
    std::string UDF[5];
    bool UpToParentEntry = false;
    std::string Remark;
    bool Locked() const { return locked_; }
    // Sets the same value on every sub-collection, at every depth.
    void SetLocked(bool value);

    virtual int ImageCount() const;
    // The collection's "_Sort" command ("&Sort by Name"): its items by ImageName.
    TEvent<void()> SortCommand() const;
    // Walks the items from last to first: an item whose file is gone is freed (only when its medium is
    // present), the others get their thumbnail rebuilt at the model's size; then the sub-collections.
    virtual void CreateThumbnails(bool recursive, const std::function<void(TImageItem*)>& onItem);
    virtual void RemoveItem(TImageItem* item, bool deleteFile);
    virtual TImageItem* AddFile(const std::string& fileName, bool rebuildThumbnail);
    virtual TImageItem* AddImageFile(const std::string& fileName, bool rebuildThumbnail, int thumbWidth,
                                     int thumbOptions);
    // File names compare exactly, as full paths or as names without folders; medium names ignore case.
    virtual TImageItem* FindImageItem(const std::string& fileName, TMediumType mediumType, bool recursive,
                                      bool fullPath, int32_t mediumSerial, const std::string& mediumName) const;
    virtual int CountMatchingImages(const std::string& fileName, TMediumType mediumType, bool recursive, bool fullPath,
                                    int32_t mediumSerial, const std::string& mediumName) const;
    virtual TImageItem* FindImageByFileName(const std::string& fileName) const;

private:
    TImageItems* items_ = nullptr;
    TImageCollections* subFolders_ = nullptr;
    bool fromExplorer_ = false;
    bool fromCatalog_ = false;
    bool locked_ = false;
};

class TImageCollections : public TXOMClassOf<TImageCollection> {
public:
    VX_CLASS_INFO()
    TImageCollections(std::string name = "", int flags = 0, TPersistent* owner = nullptr);
    // One character of code 0 until a gallery names it.
    std::string GalleryName;
    virtual int CountWithItems() const;
    virtual int CountTopLevel() const;
    // The source compared with a trailing "/" on both sides; exact (file names are case-sensitive here).
    virtual TImageCollection* FindBySource(const std::string& source) const;
    virtual TImageCollection* FindByName(const std::string& name) const;
};

class TImageGallery : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~TImageGallery() override;
    void AfterConstruction() override;
    std::string GalleryName;
    TImageCollections* Collections() const { return collections_; }
    std::string LastUsedTemplate, LastUsedTargetDir, LastUsedFTPDir;
    bool LastOpenState = true;

private:
    TImageCollections* collections_ = nullptr;
};

class TImageGalleries : public TXOMClassOf<TImageGallery> {
public:
    VX_CLASS_INFO()
    TImageGalleries(std::string name = "", int flags = 0, TPersistent* owner = nullptr);
    void AfterConstruction() override;
};

class TImageModel : public TXOMModel, public TOptionsSource {
public:
    VX_CLASS_INFO()
    TImageModel() : TXOMModel(nullptr) {}
    TOptions* ModelOptions() override { return Options; }
    ~TImageModel() override;
    void AfterConstruction() override;

    std::string ModelGUID;  // published as "GUID"
    std::string ModelName;
    TImageCollections* Collections = nullptr;
    TImageGalleries* Galleries = nullptr;
    THTMLTemplate* HTMLTemplate = nullptr;
    THTMLTemplates* HTMLTemplates = nullptr;
    TOptions* Options = nullptr;
    std::string LastUsedTemplate, LastUsedTargetDir, LastUsedFTPDir;
    const std::string& FileName() const { return fileName_; }

    // Saved with PhotoDate reading no file, so a save stores what the items hold.
    virtual void SaveToFile(const std::string& fileName);
    virtual void LoadFromFile(const std::string& fileName);

private:
    std::string fileName_;
};

// The image model the item belongs to (through its collection and the lists above it), or null.
TImageModel* GetOwningImageModel(const TImageItem& item);
TImageCollection* GetOwningCollection(const TImageItem& item);

}  // namespace vx
