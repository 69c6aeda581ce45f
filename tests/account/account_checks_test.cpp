// The account entries' patterns and order of checks, and the registration signature checked
// against a digest computed here with OpenSSL.
#include "account/account_checks.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

#include "base/text.h"
#include "domain/validation.h"

namespace ludora {
namespace {

std::string OpenSslMd5(const std::string& bytes) {
    // EVP_MAX_MD_SIZE holds any digest, and EVP_Digest stores the real length (16 bytes for MD5)
    // in length.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Each byte becomes two lowercase hex digits, high nibble first; 0xab becomes "ab", so MD5
        // yields 32 characters.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

TEST(AccountEntries, PatternsTakeAndRefuseWhatTheyShould) {
    struct Case {
        std::u16string_view pattern;
        const char16_t* text;
        bool matches;
    } cases[] = {
        {kUserNamePattern, u"a-b_9", true},
        {kUserNamePattern, u"abcdefghijklmnopqrstu", false},  // 21
        {kUserNamePattern, u"a.b", false},
        {kUserNamePattern, u"a b", false},
        {kUserNamePattern, u"", false},
        {kNicknamePattern, u"nick_9", true},
        {kNicknamePattern, u"a-b", false},
        {kLoginPasswordPattern, u"12345", false},
        {kLoginPasswordPattern, u"123456", true},
        {kLoginPasswordPattern, u"abcdefghijkl", true},
        {kLoginPasswordPattern, u"abcdefghijklm", false},
        {kLoginPasswordPattern, u"abc def", false},
        {kLoginPasswordPattern, u"密码密码密码", true},     // twelve bytes in GBK
        {kLoginPasswordPattern, u"密码密码密码密", false},  // fourteen
        {kWithdrawalPasswordPattern, u"8888", true},
        {kWithdrawalPasswordPattern, u"1234567", false},
        {kMobilePattern, u"13800138000", true},
        {kMobilePattern, u"12800138000", false},
        {kMobilePattern, u"1380013800", false},
        {kMobilePattern, u"138001380001", false},
        {kEmailPattern, u"a.b+c-d@mail.example", true},
        {kEmailPattern, u"a@localhost", false},
    };
    for (const Case& c : cases) {
        // The text is printed as UTF-8 so a failing case can be named.
        EXPECT_EQ(Matches(c.pattern, c.text), c.matches) << Utf16ToUtf8(c.text);
    }
}

TEST(AccountEntries, TheFirstFailingCheckSpeaks) {
    const std::initializer_list<EntryCheck> checks = {
        {true, u"a", u"x"}, {false, u"b", u"y"}, {false, u"c", u"z"}};
    ASSERT_NE(FirstFailure(checks), nullptr);
    EXPECT_EQ(FirstFailure(checks)->message, u"b");
    EXPECT_EQ(FirstFailure(checks)->field, u"y");
    // When every check passes, FirstFailure returns nullptr.
    EXPECT_EQ(FirstFailure({{true, u"a", {}}, {true, u"b", {}}}), nullptr);
}

TEST(AccountEntries, SignatureIsTheDigestOfTheTwoDigests) {
    struct Case {
        const char16_t* user;
        const char16_t* password;
    } cases[] = {{u"demo", u"demo123"}, {u"a-b_9", u"密码密码密码"}, {u"x", u""}};
    for (const Case& c : cases) {
        // Both inner digests are taken over GBK bytes, one with the fixed prefix before the user
        // and one with the fixed suffix after the password.
        const std::string a = OpenSslMd5("537481wren" + Utf16ToGbk(c.user));
        const std::string b = OpenSslMd5(Utf16ToGbk(c.password) + "20170623");
        const std::u16string signature = RegistrationSignature(c.user, c.password);
        // The signature is the MD5 of the two hex digests, each followed by a space. The
        // empty-password case shows that an empty password is hashed all the same.
        EXPECT_EQ(Utf16ToUtf8(signature), OpenSslMd5(a + " " + b + " "));
        // The result must be exactly 32 lowercase hex digits.
        EXPECT_TRUE(Matches(u"^[0-9a-f]{32}$", signature));
    }
    // Changing one character of the password changes the signature.
    EXPECT_NE(RegistrationSignature(u"demo", u"demo123"),
              RegistrationSignature(u"demo", u"demo124"));
}

}  // namespace
}  // namespace ludora
