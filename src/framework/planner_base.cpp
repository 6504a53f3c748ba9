/*
 * Links planner classes, relations and their objects to the planner model that owns them. A class
 * or relation takes the model from its owner during construction, and an object asks its
 * collection for it on demand. Both collection kinds also publish their ClearClass action as a
 * method property, registered in the class info and described under the same name.
 */
#include "framework/planner_base.h"

namespace vx {

const TClassInfo& TPlanModel::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TPlanModel>("TPlanModel", &TXOMModel::StaticClass()).Register();
    return info;
}

const TClassInfo& TPlanObject::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TPlanObject>("TPlanObject", &TXOMObject::StaticClass()).Register();
    return info;
}

TPlanModel* TPlanObject::GetPlanModel() {
    if (!looked_) {
        if (auto* c = dynamic_cast<TPlanClass*>(Collection()))
            planModel_ = c->GetPlanModel();
        else if (auto* r = dynamic_cast<TPlanRelation*>(Collection()))
            planModel_ = r->GetPlanModel();
        // Just a successful lookup is remembered, so an object asked before it has a collection or
        // model searches again next time. Once found, the model stays, even if the collection is
        // later given another.
        looked_ = planModel_ != nullptr;
    }
    return planModel_;
}

const TClassInfo& TPlanClass::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TPlanClass>("TPlanClass", &TXOMClass::StaticClass())
                                        .Method("ClearClass", &TPlanClass::ClearClassMethod, nullptr)
                                        .Register();
    return info;
}

TClearClassEvent TPlanClass::ClearClassMethod() const {
    // The getter is const but clearing changes the object, hence the cast. ClearClass is virtual,
    // so an override in a derived class is what runs.
    return TClearClassEvent::Bind<&TPlanClass::ClearClass>(const_cast<TPlanClass*>(this));
}

void TPlanClass::AfterConstruction() {
    // Set before the inherited call, so code run from there already sees the model. An owner of
    // another type gives null.
    planModel_ = dynamic_cast<TPlanModel*>(GetOwner());
    TXOMClass::AfterConstruction();
}

void TPlanClass::DescribeProps() {
    TXOMClass::DescribeProps();
    DefineProp("ClearClass", ptcMethod)->Caption = "Clear Class";
}

const TClassInfo& TPlanRelation::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TPlanRelation>("TPlanRelation", &TXOMRelation::StaticClass())
                                        .Method("ClearClass", &TPlanRelation::ClearClassMethod, nullptr)
                                        .Register();
    return info;
}

TClearClassEvent TPlanRelation::ClearClassMethod() const {
    return TClearClassEvent::Bind<&TPlanRelation::ClearClass>(const_cast<TPlanRelation*>(this));
}

void TPlanRelation::AfterConstruction() {
    planModel_ = dynamic_cast<TPlanModel*>(GetOwner());
    TXOMRelation::AfterConstruction();
}

void TPlanRelation::DescribeProps() {
    TXOMRelation::DescribeProps();
    DefineProp("ClearClass", ptcMethod)->Caption = "Clear Class";
}

}  // namespace vx
