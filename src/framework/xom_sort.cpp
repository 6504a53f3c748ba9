#include <algorithm>
#include <cmath>
#include <functional>

#include "framework/xom.h"
#include "platform/rtl/float_format.h"
#include "platform/rtl/sysutils.h"

namespace vx {

namespace {
// The digits of a magnitude in the layout "000000000.000000000". Past nine integer digits a ':' and the
// count of integer digits go first, so that a longer number sorts after every shorter one.
std::string MagnitudeKey(double magnitude) {
    if (std::isinf(magnitude)) return ":999";
    std::string digits = FormatFloat("000000000.000000000", magnitude);
    size_t whole = 0;  // the decimal separator is the format settings' own
    while (whole < digits.size() && digits[whole] >= '0' && digits[whole] <= '9') ++whole;
    if (whole <= 9) return digits;
    const int count = static_cast<int>(std::min<size_t>(whole, 998));
    std::string key(1, ':');
    key += FormatFloat("000", count);
    key += digits;
    return key;
}

// Nines' complement: the order of magnitudes reversed, lengths and ties kept.
std::string Complement(std::string key) {
    for (char& c : key) {
        if (c >= '0' && c <= '9')
            c = static_cast<char>('9' - (c - '0'));
        else if (c == ':')
            c = '/';  // below every digit
    }
    return key;
}
}  // namespace

std::string SortKeyPart(const TOMProp* prop, const TObject* obj) {
    switch (prop->Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkFloat:
        case TTypeKind::tkInt64: {
            Variant v = GetPropVariant(prop, obj);
            double d = v.IsEmptyOrNull() ? 0.0 : v.AsDouble();
            if (std::isnan(d)) d = 0.0;
            // A tab before values not below zero and a backspace before negative ones; a negative magnitude
            // goes complemented, so that negative numbers sort in numeric order (-10 before -5).
            std::string key(1, d >= 0 ? '\t' : '\b');
            key += d >= 0 ? MagnitudeKey(d) : Complement(MagnitudeKey(-d));
            return key;
        }
        case TTypeKind::tkEnumeration:
            // Only a property described with the Boolean code sorts as "0" for true and "1" for false;
            // any other enumeration, a plain Boolean one too, sorts by its text.
            if (prop->TypeCode == ptcBoolean) {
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
