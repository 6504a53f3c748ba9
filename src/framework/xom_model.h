#pragma once
// Models and relations: a model registers its classes and the relations between them, switches
// notifications for all its classes, and saves and loads itself as a model file (the component stream,
// optionally deflated with zlib at the fastest level).
//
// Clear runs the model's AfterConstruction again so that a subclass restores its default content: a
// subclass creates its owned classes there only when they do not exist yet (CreateClassOnce).
#include "framework/xom.h"
#include "platform/rtl/string_list.h"

namespace vx {

class TXOMRelation;

class TModelClass : public TXOMObject {
public:
    VX_CLASS_INFO()
    TXOMClass* RegisteredClass = nullptr;
};

class TModelClasses : public TXOMClassOf<TModelClass> {
public:
    VX_CLASS_INFO()
    TModelClasses() : TXOMClassOf<TModelClass>(TModelClass::StaticClass(), "modelclasses", 0, nullptr) {}
    virtual TModelClass* FindEntry(const TXOMClass* cls) const;
    virtual void ClearAll();
    virtual void Reset(bool clearFirst);
    virtual void SetClearing(bool value);
};

class TModelRelation : public TXOMObject {
public:
    VX_CLASS_INFO()
    TXOMRelation* Relation = nullptr;
    std::string RelationName;
    std::string SourceRole;
    std::string TargetRole;
    TXOMClass* SourceClass = nullptr;
    TXOMClass* TargetClass = nullptr;
    TXOMClass* Target2Class = nullptr;
    uint8_t RelationFlags = 0;

    // Exactly these eight fields: a copy keeps its own GUID.
    void AssignFrom(const TPersistent* source) override;
    std::string ToText() const override { return RelationName; }
};

class TModelRelations : public TXOMClassOf<TModelRelation> {
public:
    VX_CLASS_INFO()
    explicit TModelRelations(std::string name = "modelrelationships")
        : TXOMClassOf<TModelRelation>(TModelRelation::StaticClass(), std::move(name), 0, nullptr) {}
    virtual TModelRelation* FindEntry(const TXOMClass* source, const TXOMClass* target, const TXOMClass* target2) const;
};

class TXOMModel : public TOMModel {
public:
    VX_CLASS_INFO()
    explicit TXOMModel(TComponent* owner = nullptr) : TOMModel(owner) {}
    ~TXOMModel() override;

    bool Destroying = false;
    bool NotificationsOn = true;
    int ModelTag = -1;
    int ResultCode() const { return resultCode_; }
    void SetResultCode(int value) { resultCode_ = value; }
    const std::string& ResultText() const { return resultText_; }
    void SetResultText(const std::string& value) { resultText_ = value; }
    TModelClasses* ModelClasses = nullptr;
    TModelRelations* ModelRelations = nullptr;

    void AfterConstruction() override;
    void BeforeDestruction() override;

    virtual int GetModelTag() const { return ModelTag; }
    virtual TModelClass* RegisterClass(TXOMClass* cls);
    virtual void UnregisterClass(TXOMClass* cls);
    virtual TModelRelation* RegisterRelation(TXOMRelation* relation, TXOMClass* source, TXOMClass* target,
                                             TXOMClass* target2);
    virtual void UnregisterRelation(TXOMClass* source, TXOMClass* target, TXOMClass* target2);
    virtual void ForgetClassInRelations(TXOMClass* cls);
    virtual void Broadcast(uint8_t kind, bool async);
    virtual void DescribeProps() {}
    // The dormant XML export: the model's stored published properties as nested elements.
    virtual void SaveToXmlFile(const std::string& fileName);
    virtual void SaveToXml(TStringList& lines);
    virtual void ClearAllClasses();
    virtual void Clear();
    // Never raises: a failed save leaves the previous file and Modified set (the error is in LastSaveError).
    virtual void SaveModelToFile(const std::string& fileName, bool compressed);
    // A missing file loads nothing; a file of the other compression form loads as well.
    virtual void LoadModelFromFile(const std::string& fileName, bool compressed);
    virtual void SaveModelToStream(TStream& stream, bool compressed);
    virtual void LoadModelFromStream(TStream& stream, bool compressed);
    virtual TXOMClass* FindClassByName(const std::string& name) const;
    virtual void GetRelations(const TXOMClass* cls, TModelRelations* dest, int flags) const;
    virtual void AddNotifierToAll(const TXOMNotifyEvent& handler);
    virtual void RemoveNotifierFromAll(const TXOMNotifyEvent& handler);
    virtual TOMProp* DefineProp(const std::string& name, uint8_t typeCode);

    const std::string& LastSaveError() const { return lastSaveError_; }

    template <class C, class... A>
    C* CreateClassOnce(C*& field, A&&... args) {
        if (!field) field = Construct<C>(std::forward<A>(args)...);
        return field;
    }

private:
    int resultCode_ = 0;
    std::string resultText_;
    std::string lastSaveError_;
};

class TXOMRelation : public TXOMClass {
public:
    VX_CLASS_INFO()
    TXOMRelation(const TClassInfo& itemClass, std::string name, std::string sourceRole, std::string targetRole,
                 TPersistent* owner);
    ~TXOMRelation() override;

    TModelRelation* Entry = nullptr;
    std::string SourceRole;
    std::string TargetRole;
    uint8_t RelationFlags = 0;

    void AddNotifier(const TXOMNotifyEvent& handler) override;
    void RemoveNotifier(const TXOMNotifyEvent& handler) override;
    virtual void SetRelation(TXOMClass* source, TXOMClass* target, TXOMClass* target2, uint8_t flags);
    virtual TXOMObject* FindLink(TXOMObject* source, TXOMObject* target, TXOMObject* target2);
    virtual void DeleteLinks(TXOMObject* source, TXOMObject* target, TXOMObject* target2);
    virtual bool IsRegistered() const { return Entry != nullptr; }
};

}  // namespace vx
