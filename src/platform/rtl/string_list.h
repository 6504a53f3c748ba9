#pragma once
// TStringList: the platform's list of strings.
//  - Text: every line followed by CR LF; setting it splits at CR LF, LF or CR (a last line without a
//    break counts, an empty text is no line).
//  - DelimitedText with Delimiter and QuoteChar (CommaText: ',' and '"'): an item that holds a quote, the
//    delimiter or a character up to the space is quoted with its quotes doubled; a single empty item reads
//    "". Reading: blanks around items are skipped and, unless StrictDelimiter, also end an unquoted item.
//  - Name=value lines: Names, Values, ValueFromIndex, IndexOfName (names without regard to case unless
//    CaseSensitive); setting a value to "" removes the line, as the platform does.
//  - Sorted lists keep their order on Add, find by binary search and follow Duplicates.
//    Comparison ignores case (Unicode) unless CaseSensitive.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/exception.h"

namespace vx {

VX_DECLARE_EXCEPTION(EStringListError, Exception);

class TStream;

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    TStringList() = default;
    virtual ~TStringList() = default;
    TStringList(const TStringList&) = default;
    TStringList& operator=(const TStringList&) = default;

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    // EStringListError "List index out of bounds (i)" for a bad index.
    const std::string& Get(int index) const;
    const std::string& operator[](int index) const { return Get(index); }
    virtual void Put(int index, const std::string& value);  // not allowed on a sorted list
    const std::vector<std::string>& Strings() const { return items_; }

    // Returns the index of the new item; on a sorted list the existing index with dupIgnore.
    virtual int Add(const std::string& value);
    virtual void Insert(int index, const std::string& value);  // not allowed on a sorted list
    virtual void Delete(int index);
    virtual void Clear();
    void AddStrings(const TStringList& other);
    void AddStrings(const std::vector<std::string>& values);
    void Assign(const TStringList& other);  // items and settings
    void Exchange(int a, int b);
    void Move(int from, int to);

    // The first index of the value (binary search when sorted), or -1.
    int IndexOf(std::string_view value) const;
    // Binary search on a sorted list: true when found; index is the position found or where it would go.
    bool Find(std::string_view value, int& index) const;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    void Sort();
    // Sorts with the given comparison (negative, 0, positive) by a stable merge sort.
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates value) { duplicates_ = value; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);
    // The list's comparison of two texts.
    virtual int CompareStrings(std::string_view a, std::string_view b) const;

    std::string Text() const;
    void SetText(std::string_view text);
    std::string LineBreak() const { return lineBreak_; }
    void SetLineBreak(const std::string& value) { lineBreak_ = value; }

    char Delimiter() const { return delimiter_; }
    void SetDelimiter(char value) { delimiter_ = value; }
    char QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char value) { quoteChar_ = value; }
    bool StrictDelimiter() const { return strictDelimiter_; }
    void SetStrictDelimiter(bool value) { strictDelimiter_ = value; }
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);
    // DelimitedText with ',' and '"' (and blanks as separators), whatever the list's own settings.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    char NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(char value) { nameValueSeparator_ = value; }
    std::string Names(int index) const;           // "" for a line without the separator
    std::string ValueFromIndex(int index) const;  // the part after the first separator
    std::string Values(std::string_view name) const;
    void SetValue(std::string_view name, const std::string& value);
    void SetValueFromIndex(int index, const std::string& value);
    int IndexOfName(std::string_view name) const;

    // Files and streams: reading takes UTF-8 (a BOM is dropped) or, for older files, Windows-1252;
    // writing gives UTF-8 lines joined with LineBreak, the file replaced atomically.
    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

    bool operator==(const TStringList& other) const { return items_ == other.items_; }

protected:
    void CheckIndex(int index) const;
    void InsertItem(int index, const std::string& value);

private:
    std::string Delimited(char delimiter, char quote, bool strict) const;
    void ParseDelimited(std::string_view text, char delimiter, char quote, bool strict);

    std::vector<std::string> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TDuplicates duplicates_ = dupIgnore;
    std::string lineBreak_ = "\r\n";
    char delimiter_ = ',';
    char quoteChar_ = '"';
    bool strictDelimiter_ = false;
    char nameValueSeparator_ = '=';
};

}  // namespace vx
