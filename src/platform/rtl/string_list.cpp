/*
 * Keeps strings in one vector and converts them to and from line text, delimited text and
 * name=value lines. Loading decodes the bytes and passes them to SetText, which clears the list
 * and feeds Add, as ParseDelimited does; the duplicates rule is applied in Add alone. Find, which
 * Add and IndexOf use on a sorted list, depends on the items being in CompareStrings order, so a
 * change of that comparison needs a new sort before the next search.
 */
#include "platform/rtl/string_list.h"

#include <algorithm>

#include "platform/rtl/stream.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/text_encoding.h"

namespace vx {

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TStringList::Get(int index) const {
    CheckIndex(index);
    return items_[index];
}

void TStringList::Put(int index, const std::string& value) {
    // A value written in place could break the order that Find searches by; on a sorted list Add
    // chooses the position.
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index);
    items_[index] = value;
}

// Checks nothing: callers pass an index from 0 to Count(), and on a sorted list one that keeps the
// order.
void TStringList::InsertItem(int index, const std::string& value) {
    items_.insert(items_.begin() + index, value);
}

int TStringList::Add(const std::string& value) {
    if (!sorted_) {
        InsertItem(Count(), value);
        return Count() - 1;
    }
    int index;
    // Find leaves index at the first equal item, or where the value belongs. With a, b, b, c and
    // dupAccept, adding b starts at 1 and the loop below moves to 3.
    if (Find(value, index)) {
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError) throw EStringListError("String list does not allow duplicates");
        // dupAccept: after the equal ones, so equal items keep their order of arrival
        while (index < Count() && CompareStrings(items_[index], value) == 0) ++index;
    }
    InsertItem(index, value);
    return index;
}

void TStringList::Insert(int index, const std::string& value) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    if (index < 0 || index > Count())
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    InsertItem(index, value);
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
}

void TStringList::Clear() {
    items_.clear();
}

void TStringList::AddStrings(const TStringList& other) {
    const std::vector<std::string> copy = other.items_;  // other may be this list
    for (const std::string& s : copy) Add(s);
}

void TStringList::AddStrings(const std::vector<std::string>& values) {
    for (const std::string& s : values) Add(s);
}

void TStringList::Assign(const TStringList& other) {
    if (this != &other) *this = other;
}

void TStringList::Exchange(int a, int b) {
    CheckIndex(a);
    CheckIndex(b);
    std::swap(items_[a], items_[b]);
}

void TStringList::Move(int from, int to) {
    if (from == to) return;
    CheckIndex(from);
    CheckIndex(to);
    std::string s = std::move(items_[from]);
    // The target counts in the list after the removal: moving 0 to 2 in a, b, c, d leaves b, c, d
    // and then gives b, c, a, d.
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(s));
}

// Find, Sort, IndexOf and IndexOfName compare through this, so an override changes them together;
// it has to be a consistent ordering for the binary search to work.
int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// Narrows to the lowest index whose item is not less than value. In a, b, b, c the search for b
// hits 1, goes on left, tests 0 and ends with lo at 1. An empty list gives false and index 0.
bool TStringList::Find(std::string_view value, int& index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareStrings(items_[mid], value);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) found = true;  // keep going left: the first of equal items
        }
    }
    index = lo;
    return found;
}

int TStringList::IndexOf(std::string_view value) const {
    if (sorted_) {
        int index;
        return Find(value, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(items_[i], value) == 0) return i;
    return -1;
}

void TStringList::SetSorted(bool value) {
    if (value && !sorted_) Sort();
    sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
    if (value == caseSensitive_) return;
    caseSensitive_ = value;
    // The old order may be wrong under the new comparison, and Find would then miss items.
    if (sorted_) Sort();
}

void TStringList::Sort() {
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const std::string& a, const std::string& b) { return CompareStrings(a, b) < 0; });
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
    // Sort indices against the unchanged list, then rearrange once.
    std::vector<int> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // The comparison gets positions in the list, so no item may move until all comparisons are
    // done. For c, a, b sorted alphabetically, order becomes 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    std::vector<std::string> sorted;
    sorted.reserve(items_.size());
    for (int i : order) sorted.push_back(std::move(items_[i]));
    items_ = std::move(sorted);
}

// ---- text ----

std::string TStringList::Text() const {
    std::string out;
    // The break also follows the last item, so one empty item gives a lone break while an empty
    // list gives an empty text.
    for (const std::string& s : items_) {
        out += s;
        out += lineBreak_;
    }
    return out;
}

void TStringList::SetText(std::string_view text) {
    Clear();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // CR LF counts as one break, so a CR LF LF b gives a, an empty item and b.
        if (text[i] == '\r' || text[i] == '\n') {
            Add(std::string(text.substr(start, i - start)));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) Add(std::string(text.substr(start)));
}

std::string TStringList::Delimited(char delimiter, char quote, bool strict) const {
    // Without the pair of quotes a single empty item would read back as an empty list.
    if (Count() == 1 && items_[0].empty()) return std::string(2, quote);
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = items_[i];
        bool needsQuotes = false;
        for (char c : s) {
            // Blanks matter only when not strict, because ParseDelimited then splits at them. The
            // cast keeps UTF-8 bytes of 0x80 and up, negative where char is signed, from passing
            // as blanks.
            if (c == quote || c == delimiter || c == '\0' || (!strict && static_cast<unsigned char>(c) <= ' ')) {
                needsQuotes = true;
                break;
            }
        }
        if (i > 0) out += delimiter;
        out += needsQuotes ? AnsiQuotedStr(s, quote) : s;
    }
    return out;
}

// Each round reads one item, then at most one delimiter. When not strict, a b, "c,d" gives a, b
// and c,d: the blank ends the first item, the comma the second, and the quotes protect the inner
// comma.
void TStringList::ParseDelimited(std::string_view text, char delimiter, char quote, bool strict) {
    Clear();
    auto blank = [&](size_t p) { return p < text.size() && static_cast<unsigned char>(text[p]) <= ' '; };
    size_t p = 0;
    if (!strict)
        while (blank(p)) ++p;
    while (p < text.size()) {
        std::string item;
        if (text[p] == quote) {
            item = AnsiExtractQuotedStr(text, p, quote);
            // text after a closing quote up to the delimiter is part of nothing
            while (p < text.size() && text[p] != delimiter && !(!strict && blank(p))) ++p;
        } else {
            const size_t start = p;
            while (p < text.size() && text[p] != delimiter && (strict || !blank(p))) ++p;
            item.assign(text.substr(start, p - start));
        }
        Add(item);
        if (!strict)
            while (blank(p)) ++p;
        if (p < text.size() && text[p] == delimiter) {
            ++p;
            if (p >= text.size()) Add("");  // "a," holds an empty last item
            if (!strict)
                while (blank(p)) ++p;
        }
    }
}

std::string TStringList::DelimitedText() const {
    return Delimited(delimiter_, quoteChar_, strictDelimiter_);
}
void TStringList::SetDelimitedText(std::string_view text) {
    ParseDelimited(text, delimiter_, quoteChar_, strictDelimiter_);
}
std::string TStringList::CommaText() const {
    return Delimited(',', '"', false);
}
void TStringList::SetCommaText(std::string_view text) {
    ParseDelimited(text, ',', '"', false);
}

// ---- name=value ----

std::string TStringList::Names(int index) const {
    const std::string& s = Get(index);
    const size_t p = s.find(nameValueSeparator_);
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& s = Get(index);
    const size_t p = s.find(nameValueSeparator_);
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

// Goes through the items one by one even on a sorted list, whose order is that of whole lines, not
// names. Lines without the separator are passed over, and the first match wins.
int TStringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& s = items_[i];
        const size_t p = s.find(nameValueSeparator_);
        if (p != std::string::npos && CompareStrings(std::string_view(s).substr(0, p), name) == 0) return i;
    }
    return -1;
}

std::string TStringList::Values(std::string_view name) const {
    const int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(std::string_view name, const std::string& value) {
    const int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    const std::string line = std::string(name) + nameValueSeparator_ + value;
    if (i < 0) {
        Add(line);
    } else if (sorted_) {
        // The new value may sort elsewhere, so the line is removed and added again under the rules
        // of Add.
        Delete(i);
        Add(line);
    } else {
        items_[i] = line;
    }
}

void TStringList::SetValueFromIndex(int index, const std::string& value) {
    CheckIndex(index);
    if (value.empty()) {
        Delete(index);
        return;
    }
    // The line is built first because Delete removes the item whose name it takes.
    const std::string line = Names(index) + nameValueSeparator_ + value;
    if (sorted_) {
        Delete(index);
        Add(line);
    } else {
        items_[index] = line;
    }
}

// ---- files ----

void TStringList::LoadFromStream(TStream& stream) {
    // Takes what is left from the stream's current position; a negative remainder counts as
    // nothing to read.
    const int64_t size = stream.Remaining();
    const std::vector<uint8_t> bytes = stream.ReadBytes(size < 0 ? 0 : size);
    SetText(DecodeLegacyText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

void TStringList::SaveToStream(TStream& stream) const {
    const std::string text = Text();
    stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TStringList::LoadFromFile(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    SetText(DecodeLegacyText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

void TStringList::SaveToFile(const std::string& path) const {
    const std::string text = Text();
    WriteFileAtomic(path, text.data(), text.size());
}

}  // namespace vx
