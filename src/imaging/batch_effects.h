#pragma once
// TBatchEffectProcessor: a list of effect objects run over every image of a collection, each result written
// into an output folder that mirrors the collection's sub-collection tree. It is a model, so a batch (its
// effects, output folder and switches, and optionally its images) is stored as a model file.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/xom_model.h"

namespace vx {

class TEffectCatalog;
class TEffectObjects;
class TEffectProcessor;
class TImageCollection;
class TImageItem;
class TImageModel;
class TSaveSettings;
class TStringList;

// The owner's progress display (a dialog in the program, a fake in tests).
class IBatchProgress {
public:
    virtual ~IBatchProgress() = default;
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetPosition(int position) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual bool Cancelled() = 0;
};

class TBatchEffectProcessor : public TXOMModel {
public:
    VX_CLASS_INFO()
    TBatchEffectProcessor() : TXOMModel(nullptr) {}
    ~TBatchEffectProcessor() override;
    void AfterConstruction() override;

    TEffectObjects* Effects = nullptr;
    TImageCollection* Collection = nullptr;
    std::string OutputFolder;
    bool StoreResultsAsVersion = false;
    bool SaveImages = false;
    // The inner processor's image model (options, qualities) and catalog.
    TImageModel* Model() const;
    void SetModel(TImageModel* model);
    TEffectCatalog* GetCatalog() const;
    void SetCatalog(TEffectCatalog* catalog);

    const std::vector<std::string>& Errors() const { return errors_; }
    bool Cancelled = false;
    IBatchProgress* Progress = nullptr;
    std::function<void(TBatchEffectProcessor*)> OnBeforeRun, OnAfterRun;
    std::function<void(TImageItem*)> OnImage;
    std::function<void(TObject*)> OnEffect;

    // Runs the batch; results receives the files written; save: each image is saved after its effects.
    virtual void Execute(TStringList* results, bool save);
    virtual void ProcessCollection(TImageCollection& collection, TSaveSettings*& settings, const std::string& subPath,
                                   TStringList* results, bool save);
    virtual std::string MakeOutputPath(const TImageItem& item, const std::string& subPath) const;
    // Whether the item's file lies in the output folder (whole path components compared).
    virtual bool IsInOutputFolder(const TImageItem& item) const;

    virtual void Clear();
    virtual void SaveToFile(const std::string& fileName);
    virtual void LoadFromFile(const std::string& fileName);

private:
    void ProcessImage(TImageItem& item, TSaveSettings*& settings, const std::string& subPath, TStringList* results,
                      bool save);
    void SetAside();
    void TakeBack();
    std::unique_ptr<TEffectProcessor> processor_;
    TImageCollection* spare_ = nullptr;
    std::vector<std::string> errors_;
};

}  // namespace vx
