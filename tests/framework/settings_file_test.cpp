/*
 * Covers the settings tree in memory and the file that stores it. The tree tests build keys and
 * values, pass them through Serialize and Parse, and look them up again. The file tests change the
 * tree inside Update callbacks and read it through Snapshot, often from another TSettingsFile on
 * the same path, so that the answer comes from disk and not from the writer's memory. Each file
 * test has its own temporary folder.
 */
#include "framework/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/stream.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

TEST(SettingsTree, NamesIgnoreCaseAndKeepTheFirstSpelling) {
    TSettingsTree tree;
    tree.CreateKey("Software\\Sondrel\\QVB\\Raw\\.NEF").SetValue(TRegValue::String("Gamma", "2.2"));
    // Differs from the first path in case alone, so CreateKey has to return the existing key. A
    // second branch would push the count below past five: Software, Sondrel, QVB, Raw and .NEF.
    TRegKey& again = tree.CreateKey("software\\SONDREL\\qvb\\raw\\.nef");
    again.SetValue(TRegValue::Integer("GAMMA", 7));
    ASSERT_EQ(tree.Keys().size(), 5u);  // every parent exists as a key
    // A lookup ignores a backslash at either end as well as case.
    const TRegKey* key = tree.FindKey("\\SOFTWARE\\sondrel\\QVB\\RAW\\.Nef\\");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Path, "Software\\Sondrel\\QVB\\Raw\\.NEF");
    ASSERT_EQ(key->Values.size(), 1u);
    EXPECT_EQ(key->Values[0].Name, "Gamma");
    // The second SetValue replaced the string by an integer, under the name as it was first
    // spelled.
    EXPECT_EQ(key->Values[0].DataType, TRegDataType::rdInteger);
    EXPECT_NE(tree.FindKey("Software\\Sondrel"), nullptr);
    EXPECT_EQ(tree.FindKey("Software\\Other"), nullptr);
    // Non-ASCII names fold too.
    tree.CreateKey("Software\\Été").SetValue(TRegValue::String("Ärger", "x"));
    // A fold limited to ASCII would leave É and é different and miss this key.
    ASSERT_NE(tree.FindKey("software\\éTÉ"), nullptr);
    EXPECT_NE(tree.FindKey("software\\éTÉ")->FindValue("äRGER"), nullptr);
}

TEST(SettingsTree, EveryValueTypeSurvivesSerialization) {
    TSettingsTree tree;
    // Square brackets also enclose a key's header line in the text format, so a path that contains
    // them tests that the header is read back whole.
    TRegKey& key = tree.CreateKey("Software\\A [odd] 100%\\B");
    key.SetValue(TRegValue::String("plain", "hello"));
    key.SetValue(TRegValue::String("multi-line \"quoted\" \\ name", "line 1\nline 2\r\n\ttab \x01 end \xC3\xA9"));
    // An empty name is a valid value name, not an error.
    key.SetValue(TRegValue::String("", "the default value"));
    key.SetValue(TRegValue::Integer("dword", 0xFFFFFFFF));
    key.SetValue(TRegValue::Binary("double", {0, 0, 0, 0, 0, 0, 4, 0x40}));
    // Has to come back as a binary value with no bytes, not disappear.
    key.SetValue(TRegValue::Binary("empty", {}));
    TRegValue multi;
    multi.Name = "list";
    multi.DataType = TRegDataType::rdMultiString;
    // The empty element, the comma and the quotes would be lost or split if the list were simply
    // cut at commas.
    multi.Strings = {"a", "", "b,\"c\""};
    key.SetValue(multi);
    TRegValue expand = TRegValue::String("expand", "$HOME/x");
    expand.DataType = TRegDataType::rdExpandString;
    key.SetValue(expand);

    const TSettingsTree back = TSettingsTree::Parse(tree.Serialize());
    const TRegKey* k = back.FindKey("Software\\A [odd] 100%\\B");
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(k->Values.size(), key.Values.size());
    // Comparing by index means the order of the values has to survive too. Fields that a type does
    // not use are compared as well, so parsing must leave them as they were.
    for (size_t i = 0; i < key.Values.size(); ++i) {
        const TRegValue& a = key.Values[i];
        const TRegValue& b = k->Values[i];
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.DataType, b.DataType) << a.Name;
        EXPECT_EQ(a.Text, b.Text) << a.Name;
        EXPECT_EQ(a.DWord, b.DWord) << a.Name;
        EXPECT_EQ(a.Bytes, b.Bytes) << a.Name;
        EXPECT_EQ(a.Strings, b.Strings) << a.Name;
    }
}

TEST(SettingsTree, DamagedLinesAreSkippedAndUnknownTypesKept) {
    const std::string text =
        "; comment\n"
        "\"orphan\"=sz:\"no key yet\"\n"
        "[Software\\X]\r\n"
        "\"ok\"=dword:0000002A\r\n"
        "\"badhex\"=hex:0,zz\n"
        "\"unterminated\"=sz:\"abc\n"
        "\"future\"=qword(le):0102030405060708\n"
        "garbage line\n"
        "[unclosed\n"
        "\"lost\"=sz:\"x\"\n";
    TSettingsTree tree = TSettingsTree::Parse(text);
    const TRegKey* k = tree.FindKey("Software\\X");
    ASSERT_NE(k, nullptr);
    // Only "ok" and "future" remain. The broken header also ends the key before it: if "lost"
    // landed in Software\X, the count would be three.
    ASSERT_EQ(k->Values.size(), 2u);
    EXPECT_EQ(k->FindValue("ok")->DWord, 42u);
    const TRegValue* future = k->FindValue("future");
    ASSERT_NE(future, nullptr);
    EXPECT_EQ(future->DataType, TRegDataType::rdUnknown);
    const TSettingsTree again = TSettingsTree::Parse(tree.Serialize());
    // A type this code does not know keeps its tag and raw text, so loading and saving the file
    // does not destroy it.
    EXPECT_EQ(again.FindKey("Software\\X")->FindValue("future")->Text, "0102030405060708");
    EXPECT_EQ(again.FindKey("Software\\X")->FindValue("future")->TypeTag, "qword(le)");
}

TEST(SettingsTree, ControlCharactersInNamesAreRefused) {
    EXPECT_FALSE(IsValidValueName("a\nb"));
    EXPECT_FALSE(IsValidKeyPath("Software\\a\tb"));
    // Separators alone name no key.
    EXPECT_FALSE(IsValidKeyPath("\\\\"));
    EXPECT_TRUE(IsValidKeyPath("Software\\Raw\\.NEF"));
    TSettingsTree tree;
    // CreateKey checks the path itself and throws. DEL (0x7F) counts as a control character
    // although it lies above the 0x00 to 0x1F range.
    EXPECT_THROW(tree.CreateKey("Software\\a\x7f"), ERegistryException);
}

TEST(SettingsFile, ConfigFolderHonoursXdgConfigHome) {
    testing::TempDir dir;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer only tells whether the variable was set, so that an unset one is removed again and
    // not left empty.
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(DefaultSettingsFileName(), dir.file("Vendrix/settings.conf"));
    setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored, as the XDG rules say
    EXPECT_NE(DefaultSettingsFileName().find("/.config/Vendrix/"), std::string::npos);
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

TEST(SettingsFile, UpdateCreatesAPrivateFolderAndSeesOtherWriters) {
    testing::TempDir dir;
    const std::string name = dir.file("Vendrix/settings.conf");
    TSettingsFile a(name), b(name);
    // A file that does not exist yet reads as an empty tree.
    EXPECT_EQ(a.Snapshot().Keys().size(), 0u);
    ASSERT_TRUE(a.Update([](TSettingsTree& t) { t.CreateKey("K").SetValue(TRegValue::Integer("a", 1)); }));
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("Vendrix").c_str(), &st), 0);
    // The mask drops the file type bits; what is left must give access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(b.Update([](TSettingsTree& t) { t.CreateKey("K").SetValue(TRegValue::Integer("b", 2)); }));
    // a's cached tree is stale; its snapshot re-reads the file and its next update keeps b's value.
    ASSERT_NE(a.Snapshot().FindKey("K")->FindValue("b"), nullptr);
    ASSERT_TRUE(a.Update([](TSettingsTree& t) { t.CreateKey("K").SetValue(TRegValue::Integer("c", 3)); }));
    // A new object has no cached tree, so a, b and c must all have come from the file.
    TSettingsFile c(name);
    EXPECT_EQ(c.Snapshot().FindKey("K")->Values.size(), 3u);
}

TEST(SettingsFile, UpdateFailsCleanlyWhenTheFolderCannotBeMade) {
    testing::TempDir dir;
    // A plain file stands where a folder is needed, so creating the folder fails whatever rights
    // the user has.
    WriteFileAtomic(dir.file("blocker"), "x", 1);
    TSettingsFile f(dir.file("blocker/Vendrix/settings.conf"));
    EXPECT_FALSE(f.Update([](TSettingsTree& t) { t.CreateKey("K"); }));
    // A change that throws leaves the file as it was.
    TSettingsFile g(dir.file("ok/settings.conf"));
    ASSERT_TRUE(g.Update([](TSettingsTree& t) { t.CreateKey("K").SetValue(TRegValue::Integer("v", 1)); }));
    // v is already 2 in the callback's tree when the second CreateKey throws. Update turns the
    // exception into false and must store all of a change or none of it.
    EXPECT_FALSE(g.Update([](TSettingsTree& t) {
        t.CreateKey("K").SetValue(TRegValue::Integer("v", 2));
        t.CreateKey("bad\x01");
    }));
    TSettingsFile h(dir.file("ok/settings.conf"));
    EXPECT_EQ(h.Snapshot().FindKey("K")->FindValue("v")->DWord, 1u);
}

TEST(SettingsFile, TwoProcessesWritingAtOnceLoseNoWrite) {
    testing::TempDir dir;
    const std::string name = dir.file("Vendrix/settings.conf");
    constexpr int kWrites = 60;
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        // The child builds its own TSettingsFile and leaves through _exit, so it neither runs exit
        // handlers inherited from the parent nor goes on with later tests. Its result travels in
        // the exit status.
        if (children[p] == 0) {
            TSettingsFile file(name);
            bool ok = true;
            for (int i = 0; i < kWrites; ++i) {
                // Update stands to the left of && so that it still runs after an earlier failure.
                ok = file.Update([&](TSettingsTree& t) {
                    t.CreateKey("Software\\P" + std::to_string(p)).SetValue(
                        TRegValue::Integer("v" + std::to_string(i), static_cast<uint32_t>(i)));
                }) && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TSettingsFile file(name);
    for (int p = 0; p < 2; ++p) {
        const TRegKey* key = file.Snapshot().FindKey("Software\\P" + std::to_string(p));
        ASSERT_NE(key, nullptr);
        // Each process wrote 60 different names under its own key; a write based on an outdated
        // tree would leave fewer.
        EXPECT_EQ(key->Values.size(), static_cast<size_t>(kWrites));
    }
}

}  // namespace
}  // namespace vx
