#include <cmath>
#include <functional>

#include "framework/xom.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/sysutils.h"

namespace vx {

std::string SortKeyPart(const TOMProp* prop, const TObject* obj) {
    switch (prop->Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkFloat:
        case TTypeKind::tkInt64: {
            Variant v = GetPropVariant(prop, obj);
            double d = v.IsEmptyOrNull() ? 0.0 : v.AsDouble();
            // Negative numbers take the complement of their magnitude, so that they sort in numeric order
            // (the tab/backspace layout alone would put -5 before -10).
            std::string key(1, d >= 0 ? '\t' : '\b');
            key += FormatFloat("000000000.000000000", d >= 0 ? d : 1e9 + d);
            return key;
        }
        case TTypeKind::tkEnumeration:
            if (prop->IsBoolean()) {  // code 21, or a property of the Boolean type
                Variant v = GetPropVariant(prop, obj);
                return VarToStr(v) == "True" ? "0" : "1";
            }
            return GetPropText(prop, obj);
        default:
            return GetPropText(prop, obj);
    }
}

void TXOMQuickSort::SortIntegers(std::vector<int>& values) {
    if (values.size() < 2) return;
    std::function<void(int, int)> sort = [&](int l, int r) {
        int i = l, j = r;
        int pivot = values[static_cast<size_t>((l + r) / 2)];
        do {
            while (values[static_cast<size_t>(i)] < pivot) ++i;
            while (values[static_cast<size_t>(j)] > pivot) --j;
            if (i <= j) {
                std::swap(values[static_cast<size_t>(i)], values[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j > l) sort(l, j);
        if (i < r) sort(i, r);
    };
    sort(0, static_cast<int>(values.size()) - 1);
}

void TXOMQuickSort::Sort(TXOMClass* cls, const std::vector<std::string>& propNames, int direction, int caseFlag) {
    if (!cls || propNames.empty() || cls->Count() == 0) return;
    TXOMObject* first = cls->GetItem(0);
    std::vector<const TOMProp*> props;
    for (const std::string& name : propNames)
        if (TOMProp* p = first->FindPropByName(name)) props.push_back(p);
    if (props.empty()) return;

    std::lock_guard<std::recursive_mutex> guard(cls->ClassLock);
    // Keys move with their objects, so each is computed once.
    std::vector<std::string> keys(static_cast<size_t>(cls->Count()));
    for (int i = 0; i < cls->Count(); ++i) {
        std::string key;
        for (const TOMProp* p : props) {
            std::string part = SortKeyPart(p, cls->GetItem(i));
            key += (caseFlag & 1) ? part : AnsiUpperCase(part);
        }
        keys[static_cast<size_t>(i)] = std::move(key);
    }
    auto key = [&](int i) -> const std::string& { return keys[static_cast<size_t>(i)]; };
    std::function<void(int, int)> sort = [&](int l, int r) {
        int i = l, j = r;
        const std::string pivot = key((l + r) / 2);
        do {
            if (direction == 0) {
                while (key(i) < pivot) ++i;
                while (key(j) > pivot) --j;
            } else {
                while (key(i) > pivot) ++i;
                while (key(j) < pivot) --j;
            }
            if (i <= j) {
                if (i != j) {
                    cls->Exchange(i, j);
                    std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]);
                }
                ++i;
                --j;
            }
        } while (i <= j);
        if (j > l) sort(l, j);
        if (i < r) sort(i, r);
    };
    sort(0, cls->Count() - 1);
}

}  // namespace vx
