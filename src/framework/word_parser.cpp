/*
 * Turns the parser's string lists and marker blocks into UTF-32 scan rules, passes them with the
 * text to ScanWords and stores the words that come back. The rules are built afresh in each Parse,
 * so a change to separators, skipped characters or blocks takes effect at the next call.
 */
#include "framework/word_parser.h"

#include <QString>

#include "framework/detail/word_scanner.h"
#include "platform/persist/class_builder.h"

namespace vx {

namespace {

// UTF-32 gives each code point one element, so a character such as é, two bytes in UTF-8, is
// compared as one.
std::u32string U32(const std::string& s) { return QString::fromStdString(s).toStdU32String(); }

std::vector<std::u32string> CharList(const TStringList& list) {
    std::vector<std::u32string> out;
    for (const std::string& entry : list.Strings()) out.push_back(U32(entry));
    return out;
}

std::vector<detail::TBlockMarks> Blocks(const TWordBlocks& blocks) {
    std::vector<detail::TBlockMarks> out;
    for (int i = 0; i < blocks.Count(); ++i) {
        const TWordBlock* b = blocks.GetItem(i);
        out.push_back({U32(b->StartChar()), U32(b->EndChar())});
    }
    return out;
}

}  // namespace

const TClassInfo& TWordBlock::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TWordBlock>("TWordBlock", &TXOMObject::StaticClass())
                                        .Str("StartChar", &TWordBlock::StartChar, &TWordBlock::SetStartChar)
                                        .Str("EndChar", &TWordBlock::EndChar, &TWordBlock::SetEndChar)
                                        .Register();
    return info;
}

const TClassInfo& TWordBlocks::StaticClass() {
    static const TClassInfo& info = TClassBuilder<TWordBlocks>("TWordBlocks", &TXOMClass::StaticClass()).Register();
    return info;
}

// Each marker starts as one character of code 0, which is not the same as an empty string.
TWordBlock::TWordBlock() : startChar_(1, '\0'), endChar_(1, '\0') {}

TWordSeparators::TWordSeparators() {
    for (const char* s : {" ", ",", ".", "'", "\"", "(", ")", ";", ":", "?", "!", "\t", "\r", "\n"}) Add(s);
    // The length is spelled out because a plain "\0" literal would arrive as an empty string.
    Add(std::string(1, '\0'));
}

TWordParser::TWordParser()
    : SearchBlocks(Construct<TWordBlocks>("Searchblocks", 0, nullptr)),
      Ignores(Construct<TWordBlocks>("Ignores", 0, nullptr)) {}

TWordParser::~TWordParser() {
    // Both collections were constructed with a null owner, so the parser has to free them itself.
    FreeObject(SearchBlocks);
    FreeObject(Ignores);
}

void TWordParser::Parse(const std::string& text, TStringList* output) {
    TStringList& out = output ? *output : Words;
    out.Clear();
    if (!text.empty() || Text.empty()) Text = text;
    detail::TWordScanRules rules;
    rules.Separators = CharList(Separators);
    rules.SkipChars = CharList(SkipChars);
    rules.Ignores = Blocks(*Ignores);
    rules.SearchBlocks = Blocks(*SearchBlocks);
    for (std::string& word : detail::ScanWords(Text, rules)) out.Add(word);
}

TWordBlock* TWordParser::AddIgnore(const std::string& startMarker, const std::string& endMarker) {
    // The collection holds the block; the returned pointer lets the caller change its markers
    // before the next Parse.
    TWordBlock* block = Ignores->AddObject();
    block->SetStartChar(startMarker);
    block->SetEndChar(endMarker);
    return block;
}

TWordBlock* TWordParser::AddSearchBlock(const std::string& startChar, const std::string& endChar) {
    TWordBlock* block = SearchBlocks->AddObject();
    block->SetStartChar(startChar);
    block->SetEndChar(endChar);
    return block;
}

void TWordParser::AddSkipChar(const std::string& character) { SkipChars.Add(character); }

void TWordParser::ParseHTML(const std::string& text, TStringList* output) {
    // With no separators left, spaces and quotes cannot cut a tag. The search block added below
    // stays as well, so a later Parse on this parser still returns only tags.
    Separators.Clear();
    AddSkipChar(std::string(1, '\0'));
    AddSearchBlock("<", ">");
    Parse(text, output);
}

}  // namespace vx
