#pragma once
// Named file resources of page templates and watermarks: the file's bytes are kept inside the model file
// (the binary property "ResourceData", always written) with a preview picture.
#include "framework/picture.h"
#include "framework/xom.h"

namespace vx {

// Whether the upper-cased extension of the name is one of the registered picture extensions.
bool IsRegisteredGraphicExt(const std::string& fileName);

class THTMLResource : public TXOMObject {
public:
    VX_CLASS_INFO()
    ~THTMLResource() override;
    void AfterConstruction() override;

    const std::string& ResourceName() const { return resourceName_; }
    void SetResourceName(const std::string& value) { resourceName_ = value; }
    TPicture* Picture() const { return picture_; }
    int DisplayHeight() const { return displayHeight_; }
    void SetDisplayHeight(int value) { displayHeight_ = value; }
    const std::string& Extension() const { return extension_; }
    void SetExtension(const std::string& value) { extension_ = value; }
    TMemoryStream& ResourceData() { return data_; }
    const TMemoryStream& ResourceData() const { return data_; }

    void DefineProperties(TFiler& filer) override;
    void AssignFrom(const TPersistent* source) override;
    // A preview of the resource; never raises (a placeholder instead). Nothing for a null picture.
    // True when the picture is the resource's own, false for the placeholder.
    virtual bool LoadPicture(TPicture* picture);
    // Writes folder/prefix+name+extension, creating the folders. A name that is not a plain file name is
    // refused; file errors reach the caller with fileName emptied.
    virtual void SaveToFolder(const std::string& folder, const std::string& prefix, std::string& fileName);

private:
    std::string resourceName_;
    TPicture* picture_ = nullptr;
    int displayHeight_ = 21;
    std::string extension_;
    TMemoryStream data_;
};

class THTMLResources : public TXOMClassOf<THTMLResource> {
public:
    VX_CLASS_INFO()
    THTMLResources(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<THTMLResource>(THTMLResource::StaticClass(), std::move(name), flags, owner) {}
    virtual void SaveToFolder(const std::string& folder);
    virtual THTMLResource* FindByName(const std::string& name) const;
};

}  // namespace vx
