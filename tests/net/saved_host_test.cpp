/*
 * Checks how a host name is written to and read back from the encrypted d.cnf file in a given
 * folder. SaveHost writes it, ReadSavedHost reads it, and EncryptSavedHost/DecryptSavedHost work
 * on the raw bytes. EncryptWithKey builds files by hand, so the reader can be fed a wrong key,
 * wrong padding or an empty host. Each unusable file must make the reader return nothing and
 * delete the file.
 */
#include "net/saved_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "base/crypto.h"
#include "temp_folder.h"

namespace ludora {
namespace {

using test::TempFolder;

// A key that differs from SavedHostKey(), so a file encrypted with it must not decrypt to a host.
const std::array<std::uint8_t, 32> kOtherKey = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                                23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// A d.cnf built by hand: any key, host and padding byte.
std::string EncryptWithKey(const std::array<std::uint8_t, 32>& key, std::u16string_view host,
                           std::uint8_t pad) {
    // The plain text is 272 bytes: 256 bytes for 128 UTF-16 units, zero-filled after the host,
    // then 16 padding bytes.
    const Aes256 aes{std::span<const std::uint8_t, 32>(key)};
    std::array<std::uint8_t, 272> plain{};
    for (std::size_t i = 0; i < host.size(); ++i) {
        // Each unit is stored low byte first, so u'h' becomes the bytes 0x68 0x00.
        plain[2 * i] = static_cast<std::uint8_t>(host[i] & 0xFF);
        plain[2 * i + 1] = static_cast<std::uint8_t>(host[i] >> 8);
    }
    // Bytes 256 to 271 take the padding value; the real format uses 16, and the tests pass 14 or
    // 15 to probe the reader.
    std::fill(plain.begin() + 256, plain.end(), pad);
    std::string out;
    // Each 16-byte block is encrypted on its own, with no chaining, giving 17 cipher blocks in
    // all.
    for (std::size_t offset = 0; offset < plain.size(); offset += 16) {
        Aes256::Block block;
        std::copy_n(plain.begin() + offset, 16, block.begin());
        for (std::uint8_t b : aes.EncryptBlock(block)) {
            out += static_cast<char>(b);
        }
    }
    return out;
}

TEST(SavedHost, HostsUpTo127CharactersComeBack) {
    TempFolder folder;
    for (const std::u16string& host :
         {std::u16string(u"127.0.0.1"), std::u16string(u"主机.example.cn"),
          std::u16string(127, u'h')}) {
        ASSERT_TRUE(SaveHost(host, folder.Path()));
        // The file is always 272 bytes, whatever the host length.
        EXPECT_EQ(folder.Read("d.cnf").size(), 272u);
        EXPECT_EQ(ReadSavedHost(folder.Path()), host);
        EXPECT_TRUE(folder.Exists("d.cnf"));
    }
}

TEST(SavedHost, InvalidLengthsAreNotSaved) {
    TempFolder folder;
    ASSERT_TRUE(SaveHost(u"old.example.cn", folder.Path()));
    // 128 units would fill all 256 text bytes and leave no room for a terminator, so 127 is the
    // longest host accepted.
    EXPECT_FALSE(SaveHost(std::u16string(128, u'h'), folder.Path()));
    EXPECT_FALSE(SaveHost(u"", folder.Path()));
    // A refused save leaves the earlier file untouched.
    EXPECT_EQ(ReadSavedHost(folder.Path()), u"old.example.cn");
}

TEST(SavedHost, FileIsEncrypted) {
    const std::string bytes = EncryptSavedHost(u"host.example.cn").value();
    // The host's UTF-16LE bytes must not appear in the clear; the explicit length 7 keeps the
    // embedded zero bytes in the search.
    EXPECT_EQ(bytes.find("h\0o\0s\0t", 0, 7), std::string::npos);
    // Seventeen independent blocks: the 14 all-zero text blocks encrypt alike.
    EXPECT_EQ(bytes.substr(48, 16), bytes.substr(240, 16));
}

TEST(SavedHost, FilesWithoutAHostAreDeleted) {
    const std::string good = EncryptSavedHost(u"good.example.cn").value();
    struct Case {
        const char* what;
        std::string bytes;
        bool readOnly;
    };
    // Each case is written into a fresh folder and must read as nothing; the file must then be
    // gone, even when it was made read-only.
    const Case cases[] = {
        {"271 bytes", good.substr(0, 271), false},
        {"empty", "", false},
        {"other key", EncryptWithKey(kOtherKey, u"good.example.cn", 16), false},
        {"bad padding", EncryptWithKey(SavedHostKey(), u"good.example.cn", 14), false},
        {"empty host", EncryptWithKey(SavedHostKey(), u"", 16), false},
        {"read-only garbage", std::string(272, 'x'), true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        folder.Write("d.cnf", c.bytes);
        if (c.readOnly) {
            folder.MakeReadOnly("d.cnf");
        }
        EXPECT_EQ(ReadSavedHost(folder.Path()), std::nullopt) << c.what;
        EXPECT_FALSE(folder.Exists("d.cnf")) << c.what;
    }
    TempFolder none;
    // With no d.cnf at all the reader returns nothing.
    EXPECT_EQ(ReadSavedHost(none.Path()), std::nullopt);
}

TEST(SavedHost, ReadingRules) {
    const std::string good = EncryptSavedHost(u"good.example.cn").value();
    // Bytes after the first 272 are ignored.
    EXPECT_EQ(DecryptSavedHost(good + std::string(28, '\x5A')), u"good.example.cn");
    // A padding byte of 15 is accepted as well as 16.
    EXPECT_EQ(DecryptSavedHost(EncryptWithKey(SavedHostKey(), u"h15", 15)), u"h15");
    // Without a terminator the text stops after 127 units.
    EXPECT_EQ(DecryptSavedHost(EncryptWithKey(SavedHostKey(), std::u16string(128, u'z'), 16)),
              std::u16string(127, u'z'));
}

}  // namespace
}  // namespace ludora
