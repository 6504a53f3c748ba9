/*
 * Gives planner collections and their items a typed way to reach their model. TPlanClass and
 * TPlanRelation have different bases, so each keeps its own model pointer and clear action, while
 * TPlanObject finds the model through whichever of the two holds it. The model pointers are plain
 * and not owning.
 */
#pragma once
// Base classes of planner models: objects and classes that know their planner model.
#include "framework/xom_model.h"

namespace vx {

// Adds no data; it is the type the collections test their owner against.
class TPlanModel : public TXOMModel {
public:
    VX_CLASS_INFO()
    explicit TPlanModel(TComponent* owner = nullptr) : TXOMModel(owner) {}
};

class TPlanObject : public TXOMObject {
public:
    VX_CLASS_INFO()
    // The model of the object's class when the class is a planner class or relation; looked up once.
    virtual TPlanModel* GetPlanModel();

private:
    TPlanModel* planModel_ = nullptr;
    // True once a model was found; a failed search leaves it false.
    bool looked_ = false;
};

using TClearClassEvent = TEvent<void()>;

class TPlanClass : public TXOMClass {
public:
    VX_CLASS_INFO()
    TPlanClass(const TClassInfo& itemClass, std::string name, int flags, TPersistent* owner)
        : TXOMClass(itemClass, std::move(name), flags, owner) {}
    void AfterConstruction() override;
    void DescribeProps() override;
    // Replaces the model taken from the owner; objects that have already cached theirs are not
    // told.
    virtual void SetPlanModel(TPlanModel* model) { planModel_ = model; }
    virtual TPlanModel* GetPlanModel() const { return planModel_; }
    // The published action calls this, so an override changes what the action does.
    virtual void ClearClass() { Clear(); }
    TClearClassEvent ClearClassMethod() const;

private:
    TPlanModel* planModel_ = nullptr;
};

class TPlanRelation : public TXOMRelation {
public:
    VX_CLASS_INFO()
    TPlanRelation(const TClassInfo& itemClass, std::string name, std::string sourceRole, std::string targetRole,
                  TPersistent* owner)
        : TXOMRelation(itemClass, std::move(name), std::move(sourceRole), std::move(targetRole), owner) {}
    void AfterConstruction() override;
    void DescribeProps() override;
    virtual void SetPlanModel(TPlanModel* model) { planModel_ = model; }
    virtual TPlanModel* GetPlanModel() const { return planModel_; }
    virtual void ClearClass() { Clear(); }
    TClearClassEvent ClearClassMethod() const;

private:
    TPlanModel* planModel_ = nullptr;
};

}  // namespace vx
