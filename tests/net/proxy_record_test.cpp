/*
 * Checks the fixed-size proxy record, a four-byte mode followed by room for 768 UTF-16 units with
 * a zero unit ending shorter text, and its saving to and loading from "p.cnf" in a folder. Loading
 * treats a missing or short file as the default settings and deletes a short one, uses only the
 * first record of a longer file, and still reads a read-only file that saving then refuses to
 * replace.
 */
#include "net/proxy_record.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "temp_folder.h"

namespace ludora {
namespace {

using test::TempFolder;

TEST(ProxyRecord, LayoutIsModeThenZeroTerminatedUtf16) {
    const std::string bytes = EncodeProxyRecord({kProxyUser, u"10.0.0.1:8080"});
    // 1540 bytes are the 4-byte mode plus 768 two-byte units.
    ASSERT_EQ(bytes.size(), 1540u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x03\x00\x00\x00\x31\x00\x30\x00", 8));
    EXPECT_EQ(bytes.substr(4 + 26), std::string(1540 - 30, '\0'));  // terminator and the rest

    // A negative mode and non-ASCII text both round-trip through the same layout.
    const std::string negative = EncodeProxyRecord({-2, u"代理"});
    EXPECT_EQ(negative.substr(0, 8), std::string("\xFE\xFF\xFF\xFF\xE3\x4E\x06\x74", 8));
    EXPECT_EQ(DecodeProxyRecord(negative), (ProxySettings{-2, u"代理"}));
}

TEST(ProxyRecord, TextIsBoundedByTheRecord) {
    // Text without any terminator: all 768 units are the text.
    std::string full(1540, '\0');
    full[0] = 2;
    for (std::size_t i = 4; i < full.size(); i += 2) {
        full[i] = 'a';
    }
    // With no zero unit the decoder stops at the record's end: the 1536 bytes after the mode give
    // 768 units.
    EXPECT_EQ(DecodeProxyRecord(full)->text, std::u16string(768, u'a'));

    // Writing keeps room for the terminator.
    const std::string cut = EncodeProxyRecord({kProxyList, std::u16string(900, u'b')});
    ASSERT_EQ(cut.size(), 1540u);
    EXPECT_EQ(DecodeProxyRecord(cut)->text, std::u16string(767, u'b'));

    // Bytes after the terminator are not text.
    std::string junk = EncodeProxyRecord({kProxyUser, u"h:1"});
    // "h:1" fills units 0 to 2 with its terminator in unit 3, so byte 4 + 2 * 5 lies in unit 5,
    // past the end of the text.
    junk[4 + 2 * 5] = 'x';
    EXPECT_EQ(DecodeProxyRecord(junk)->text, u"h:1");

    // Input one byte short of a record decodes to nothing.
    EXPECT_FALSE(DecodeProxyRecord(std::string(1539, '\0')));
}

TEST(ProxyRecord, SavedSettingsLoadBack) {
    TempFolder folder;
    const ProxySettings settings{kProxyUser, u"proxy.example.cn:3128"};
    ASSERT_TRUE(SaveProxySettings(settings, folder.Path()));
    EXPECT_EQ(folder.Read("p.cnf").size(), 1540u);
    EXPECT_EQ(LoadProxySettings(folder.Path()), settings);

    // Saving again replaces the record and leaves no temporary file beside it.
    ASSERT_TRUE(SaveProxySettings({kProxySystem, u""}, folder.Path()));
    EXPECT_EQ(LoadProxySettings(folder.Path()), (ProxySettings{kProxySystem, u""}));
    // Counting the folder's entries proves p.cnf is its only file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(ProxyRecord, ShortOrMissingFileMeansDirectAndIsDeleted) {
    TempFolder folder;
    EXPECT_EQ(LoadProxySettings(folder.Path()), ProxySettings{});  // no file at all

    std::string shortRecord = EncodeProxyRecord({kProxyUser, u"h:1"});
    shortRecord.pop_back();
    folder.Write("p.cnf", shortRecord);
    EXPECT_EQ(LoadProxySettings(folder.Path()), ProxySettings{});
    EXPECT_FALSE(folder.Exists("p.cnf"));

    folder.Write("p.cnf", "");
    // Even a read-only short file is removed; on POSIX systems removing a file needs write
    // permission on the folder, not on the file.
    folder.MakeReadOnly("p.cnf");
    EXPECT_EQ(LoadProxySettings(folder.Path()), ProxySettings{});
    EXPECT_FALSE(folder.Exists("p.cnf"));
}

TEST(ProxyRecord, LongerFileUsesItsFirstRecord) {
    TempFolder folder;
    // Unlike the short case, one byte past a full record is ignored and the file is kept.
    folder.Write("p.cnf", EncodeProxyRecord({kProxyUser, u"h:8080"}) + "\x07");
    EXPECT_EQ(LoadProxySettings(folder.Path()), (ProxySettings{kProxyUser, u"h:8080"}));
    EXPECT_TRUE(folder.Exists("p.cnf"));
}

TEST(ProxyRecord, ReadOnlyFileIsReadButNotOverwritten) {
    TempFolder folder;
    const ProxySettings stored{kProxyUser, u"h:1"};
    ASSERT_TRUE(SaveProxySettings(stored, folder.Path()));
    folder.MakeReadOnly("p.cnf");
    EXPECT_EQ(LoadProxySettings(folder.Path()), stored);
    // Saving reports failure and the stored record stays readable as it was.
    EXPECT_FALSE(SaveProxySettings({kProxyNone, u""}, folder.Path()));
    EXPECT_EQ(LoadProxySettings(folder.Path()), stored);
}

TEST(ProxyRecord, SaveIntoAMissingFolderFails) {
    TempFolder folder;
    // Saving does not create the missing folder and reports failure.
    EXPECT_FALSE(SaveProxySettings({kProxyNone, u""}, folder.Path() / "gone"));
}

}  // namespace
}  // namespace ludora
