#include "platform/ftp/ftp_listing.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(FtpListing, LinesOfBothFormsGiveNameAndKind) {
    struct Case {
        const char* line;
        const char* name;
        TFtpEntryKind kind;
    };
    const Case cases[] = {
        {"drwxr-xr-x   2 user     group        4096 Dec 26 19:00 photos", "photos", TFtpEntryKind::Folder},
        {"-rw-r--r--   1 user     group      307200 Jan  1  2024 a b  c.jpg", "a b  c.jpg", TFtpEntryKind::File},
        {"lrwxrwxrwx   1 user     group          12 Dec 26 19:00 www -> /var/www\r", "www", TFtpEntryKind::Link},
        {"drwxr-xr-x 2 owner 4096 Dec 26 19:00 no group", "no group", TFtpEntryKind::Folder},
        {"12-26-24  07:00PM       <DIR>          Old Photos", "Old Photos", TFtpEntryKind::Folder},
        {"12-26-24  07:00PM              1234 file.txt", "file.txt", TFtpEntryKind::File},
    };
    for (const Case& c : cases) {
        auto e = ParseListLine(c.line);
        ASSERT_TRUE(e) << c.line;
        EXPECT_EQ(e->Name, c.name) << c.line;
        EXPECT_EQ(e->Kind, c.kind) << c.line;
    }
}

TEST(FtpListing, OtherLinesAndNamesThatAreNoPlainNameAreSkipped) {
    for (const char* line :
         {"total 12", "", "drwxr-xr-x 2 u g 4096 Dec 26 19:00 .", "drwxr-xr-x 2 u g 4096 Dec 26 19:00 ..",
          "-rw-r--r-- 1 u g 1 Dec 26 19:00 a/b", "drwxr-xr-x 2 u g 4096 Dec 26 19:00", "12-26-24  07:00PM  <DIR>", "x"})
        EXPECT_FALSE(ParseListLine(line)) << line;
    const auto all =
        ParseListing("total 1\r\ndrwxr-xr-x 2 u g 4096 Dec 26 19:00 a\r\n-rw-r--r-- 1 u g 1 Dec 26 19:00 b");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].Name, "b");
    EXPECT_EQ(ParseNameList("a.jpg\r\n/x/y/b c.jpg\r\n.\r\n..\r\n\r\nd/"),
              (std::vector<std::string>{"a.jpg", "b c.jpg"}));
}

TEST(FtpListing, WorkingFolderReplyUndoesDoubledQuotes) {
    EXPECT_EQ(ParseWorkingFolderReply("257 \"/home/u\" is the current directory."), "/home/u");
    EXPECT_EQ(ParseWorkingFolderReply("257 \"/a \"\"b\"\"\" is current"), "/a \"b\"");
    EXPECT_EQ(ParseWorkingFolderReply("257 \"\""), "");
    EXPECT_FALSE(ParseWorkingFolderReply("257 no quotes"));
    EXPECT_FALSE(ParseWorkingFolderReply("257 \"unclosed"));
}

}  // namespace
}  // namespace vx
