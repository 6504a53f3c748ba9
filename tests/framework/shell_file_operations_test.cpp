/*
 * Runs renames, deletes, copies and moves on real files in a temporary folder, then checks both
 * the result and what is left on disk. The fixture redirects the trash into that folder through
 * XDG_DATA_HOME and installs a recording message service, so that questions get prepared answers
 * and no dialog waits. Answers must be set before the call that asks; Requests then shows how many
 * questions came. Many of the tests share one rule: a refused or failed operation leaves the files
 * as they were.
 */
#include "framework/shell_file_operations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/message_dialogs.h"
#include "platform/rtl/stream.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& name) {
    const auto bytes = ReadFileBytes(name);
    return std::string(bytes.begin(), bytes.end());
}
void Write(const std::string& name, const std::string& text) {
    WriteFileAtomic(name, text.data(), text.size());
}

struct ShellFixture : ::testing::Test {
    testing::TempDir dir;
    TRecordingMessageService messages;
    std::string savedData;
    // Tells an unset variable from an empty one, so that TearDown can restore either.
    bool hadData = false;
    void SetUp() override {
        // The comma joins both assignments under the if. The text is copied before setenv, which
        // may invalidate the pointer.
        if (const char* d = std::getenv("XDG_DATA_HOME")) hadData = true, savedData = d;
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        SetMessageService(&messages);
    }
    void TearDown() override {
        // The service is a member of the fixture and registered by pointer, so it has to be
        // withdrawn before the fixture is destroyed.
        SetMessageService(nullptr);
        if (hadData)
            setenv("XDG_DATA_HOME", savedData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
};

TEST_F(ShellFixture, RenameNeverReplacesAndCaseOnlyRenamesToo) {
    Write(dir.file("a.jpg"), "A");
    Write(dir.file("b.jpg"), "B");
    // A plain POSIX rename would silently replace b.jpg; this one must refuse.
    EXPECT_FALSE(RenameFileShell(dir.file("a.jpg"), dir.file("b.jpg")));
    EXPECT_EQ(Read(dir.file("b.jpg")), "B");
    EXPECT_EQ(Read(dir.file("a.jpg")), "A");
    ASSERT_TRUE(RenameFileShell(dir.file("a.jpg"), dir.file("A.JPG")));  // two names on this file system
    EXPECT_FALSE(fs::exists(dir.file("a.jpg")));
    EXPECT_EQ(Read(dir.file("A.JPG")), "A");
    // The target exists, but it is the source itself, so this is no clash.
    EXPECT_TRUE(RenameFileShell(dir.file("A.JPG"), dir.file("A.JPG")));
    EXPECT_FALSE(RenameFileShell(dir.file("missing"), dir.file("other")));
}

TEST_F(ShellFixture, NamesAreTakenLiterally) {
    Write(dir.file("x*.jpg"), "star");
    Write(dir.file("x1.jpg"), "one");
    // The first flag asks for confirmation and the second sends the file to the trash. Taken as a
    // pattern, x*.jpg would delete x1.jpg as well.
    ASSERT_TRUE(DeleteFilesShell({dir.file("x*.jpg")}, false, false));
    EXPECT_FALSE(fs::exists(dir.file("x*.jpg")));
    EXPECT_TRUE(fs::exists(dir.file("x1.jpg")));
    // No file has this literal name, so the call fails, although the pattern would match x1.jpg.
    EXPECT_FALSE(DeleteFilesShell({dir.file("x?.jpg")}, false, false));
    EXPECT_TRUE(fs::exists(dir.file("x1.jpg")));
}

TEST_F(ShellFixture, DeleteToTheTrashKeepsAnInfoFileAndUniqueNames) {
    // Deletes the same name twice. The second file must not replace the first in the trash, so it
    // gets ".2" after its full name.
    for (int i = 0; i < 2; ++i) {
        Write(dir.file("photo 1.jpg"), "p" + std::to_string(i));
        ASSERT_TRUE(DeleteFilesShell({dir.file("photo 1.jpg")}, false, true));
        EXPECT_FALSE(fs::exists(dir.file("photo 1.jpg")));
    }
    const fs::path trash = dir.path() / "data/Trash";
    EXPECT_EQ(Read((trash / "files/photo 1.jpg").string()), "p0");
    EXPECT_EQ(Read((trash / "files/photo 1.jpg.2").string()), "p1");
    const std::string info = Read((trash / "info/photo 1.jpg.trashinfo").string());
    // Searching backwards from position 0 can only match at the start, so this checks how the text
    // begins.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u);
    EXPECT_NE(info.find("/photo%201.jpg\n"), std::string::npos);
    EXPECT_NE(info.find("DeletionDate="), std::string::npos);
    EXPECT_TRUE(messages.Requests.empty());
}

TEST_F(ShellFixture, AFailedMoveToTheTrashNeverDeletesForGood) {
    Write(dir.file("keep.jpg"), "K");
    fs::create_directories(dir.file("data"));
    Write(dir.file("data/Trash"), "not a folder");  // the trash cannot be made
    // Falling back to a permanent delete would return true and lose the file.
    EXPECT_FALSE(DeleteFilesShell({dir.file("keep.jpg")}, false, true));
    EXPECT_EQ(Read(dir.file("keep.jpg")), "K");
}

TEST_F(ShellFixture, ConfirmedDeleteAsksAndNoKeepsTheFile) {
    Write(dir.file("f.jpg"), "F");
    messages.Answers = {mrNo};
    EXPECT_FALSE(DeleteFilesShell({dir.file("f.jpg")}, true, false));
    EXPECT_TRUE(fs::exists(dir.file("f.jpg")));
    messages.Answers = {mrYes};
    EXPECT_TRUE(DeleteFilesShell({dir.file("f.jpg")}, true, false));
    EXPECT_FALSE(fs::exists(dir.file("f.jpg")));
    // One question for each of the two calls, whatever the answer was.
    EXPECT_EQ(messages.Requests.size(), 2u);
}

TEST_F(ShellFixture, CopyIntoFoldersAndOverExistingFiles) {
    Write(dir.file("src.jpg"), "new");
    fs::create_directories(dir.file("out"));
    Write(dir.file("out/src.jpg"), "old");
    messages.Answers = {mrNo};
    // Not silent, and out/src.jpg exists, so the call asks; the prepared "no" makes it fail and
    // keeps the old contents.
    EXPECT_FALSE(CopyFilesShell({dir.file("src.jpg")}, dir.file("out"), false));
    EXPECT_EQ(Read(dir.file("out/src.jpg")), "old");
    EXPECT_TRUE(CopyFilesShell({dir.file("src.jpg")}, dir.file("out"), true));  // silent: no question
    EXPECT_EQ(Read(dir.file("out/src.jpg")), "new");
    fs::create_directories(dir.file("tree/sub"));
    Write(dir.file("tree/sub/x.txt"), "x");
    EXPECT_TRUE(CopyFilesShell({dir.file("tree")}, dir.file("out"), true));
    EXPECT_EQ(Read(dir.file("out/tree/sub/x.txt")), "x");
    // The target is not an existing folder, so with a single source it is taken as the new file
    // name.
    EXPECT_TRUE(ShellFileOperation({dir.file("src.jpg")}, dir.file("renamed.jpg"), foCopy, fofNoConfirmation));
    EXPECT_EQ(Read(dir.file("renamed.jpg")), "new");
    // Two sources need an existing folder; as a file name, the target could hold only one of them.
    EXPECT_FALSE(CopyFilesShell({dir.file("src.jpg"), dir.file("renamed.jpg")}, dir.file("nofolder"), true));
}

TEST_F(ShellFixture, AFolderIsNeverCopiedIntoItself) {
    fs::create_directories(dir.file("tree/sub"));
    Write(dir.file("tree/a.txt"), "a");
    // The folder itself, a folder inside it, and that same inner folder reached through "..", so
    // the check has to cope with paths that are not in their simplest form.
    for (const std::string& target : {dir.file("tree"), dir.file("tree/sub"), dir.file("tree/../tree/sub")}) {
        EXPECT_FALSE(CopyFilesShell({dir.file("tree")}, target, true)) << target;
        EXPECT_FALSE(ShellFileOperation({dir.file("tree")}, target, foMove, fofNoConfirmation)) << target;
    }
    // The refusal has to come before anything is created.
    EXPECT_FALSE(fs::exists(dir.file("tree/sub/tree")));
    EXPECT_FALSE(fs::exists(dir.file("tree/tree")));
    EXPECT_EQ(Read(dir.file("tree/a.txt")), "a");
    // A sibling whose name starts with the source's is no sub-folder.
    fs::create_directories(dir.file("tree2"));
    EXPECT_TRUE(CopyFilesShell({dir.file("tree")}, dir.file("tree2"), true));
    EXPECT_EQ(Read(dir.file("tree2/tree/a.txt")), "a");
}

TEST_F(ShellFixture, MoveKeepsTheSourceUntilDone) {
    Write(dir.file("m.jpg"), "M");
    fs::create_directories(dir.file("to"));
    // No flag suppresses questions, but nothing stands at the target, so there is nothing to ask.
    EXPECT_TRUE(ShellFileOperation({dir.file("m.jpg")}, dir.file("to"), foMove, 0));
    EXPECT_FALSE(fs::exists(dir.file("m.jpg")));
    EXPECT_EQ(Read(dir.file("to/m.jpg")), "M");
    EXPECT_EQ(ShellProgressTitle(foMove), "Moving...");
    EXPECT_EQ(ShellProgressTitle(foRename), "Renaming...");
}

}  // namespace
}  // namespace vx
