#pragma once
// TWordParser: cuts a text into words at separator characters, after dropping skipped characters and
// ignored blocks (nested, multi-character markers compared without regard to case); search blocks (single
// characters, compared exactly) make the parser return only what they enclose, each as one word with its
// closing character. The macro language removes "<_delete>" blocks and picks HTML tags with it.
#include <string>

#include "framework/xom.h"
#include "platform/rtl/string_list.h"

namespace vx {

class TWordBlock : public TXOMObject {
public:
    VX_CLASS_INFO()
    TWordBlock();

    const std::string& StartChar() const { return startChar_; }
    void SetStartChar(const std::string& value) { startChar_ = value; }
    const std::string& EndChar() const { return endChar_; }
    void SetEndChar(const std::string& value) { endChar_ = value; }

private:
    std::string startChar_;
    std::string endChar_;
};

class TWordBlocks : public TXOMClassOf<TWordBlock> {
public:
    VX_CLASS_INFO()
    TWordBlocks(std::string name, int flags, TPersistent* owner)
        : TXOMClassOf<TWordBlock>(TWordBlock::StaticClass(), std::move(name), flags, owner) {}
};

// One character per entry; created with space , . ' " ( ) ; : ? ! tab CR LF and the character 0.
class TWordSeparators : public TStringList {
public:
    TWordSeparators();
};

class TWordParser {
public:
    TWordParser();
    ~TWordParser();
    TWordParser(const TWordParser&) = delete;
    TWordParser& operator=(const TWordParser&) = delete;

    // Clears the output (Words when none is given) and fills it. An empty text parses Text again when Text
    // is not empty; otherwise the text becomes Text.
    void Parse(const std::string& text, TStringList* output = nullptr);
    TWordBlock* AddIgnore(const std::string& startMarker, const std::string& endMarker);
    TWordBlock* AddSearchBlock(const std::string& startChar, const std::string& endChar);
    void AddSkipChar(const std::string& character);
    // The HTML tags of the text with their angle brackets; the separators stay cleared afterwards.
    void ParseHTML(const std::string& text, TStringList* output);

    std::string Text;
    TWordSeparators Separators;
    TStringList Words;
    TWordBlocks* SearchBlocks;
    TWordBlocks* Ignores;
    TStringList SkipChars;
};

}  // namespace vx
