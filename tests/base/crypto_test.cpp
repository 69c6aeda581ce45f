/*
 * Checks the AES-256 block cipher, the MD5 hex digest and the base64 codec from base/crypto.h,
 * each first against published test vectors and then against OpenSSL on random inputs. Every
 * random key, block and message comes from one fixed-seed generator, so a failing round repeats on
 * every run. The OpenSSL runs sweep lengths around MD5's and base64's group boundaries, and also
 * check that base64 decoding tolerates missing padding and stops at characters outside its
 * alphabet.
 */
#include "base/crypto.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace ludora {
namespace {

// Reads two hex digits at a time. A trailing odd digit is dropped because the loop needs i + 1 <
// size, and a non-hex pair makes std::stoi throw.
std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// Copies the first block.size() bytes. The vector must hold at least that many, because copy_n
// does not check.
Aes256::Block ToBlock(const std::vector<std::uint8_t>& bytes) {
    Aes256::Block block{};
    std::copy_n(bytes.begin(), block.size(), block.begin());
    return block;
}

// One generator is shared by every test through this function. Its fixed seed makes runs
// repeatable, though the bytes a test gets depend on how many earlier tests drew first.
std::mt19937& Rng() {
    static std::mt19937 rng(20261212);
    return rng;
}

std::vector<std::uint8_t> RandomBytes(std::size_t n) {
    // The distribution draws int because the standard does not allow uniform_int_distribution over
    // character types such as uint8_t. Each value in 0..255 is then narrowed into a byte.
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(byte(Rng()));
    }
    return out;
}

// FIPS-197 Appendix C.3 (AES-256).
TEST(Aes256, StandardVector) {
    const auto key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    // The fixed-extent span needs key to hold 32 bytes, and 64 hex digits give exactly that.
    const Aes256 aes(std::span<const std::uint8_t, 32>(key.data(), 32));
    const auto plain = ToBlock(FromHex("00112233445566778899aabbccddeeff"));
    const auto cipher = ToBlock(FromHex("8ea2b7ca516745bfeafc49904b496089"));
    EXPECT_EQ(aes.EncryptBlock(plain), cipher);
    EXPECT_EQ(aes.DecryptBlock(cipher), plain);
}

TEST(Aes256, MatchesOpenSslOnRandomKeysAndBlocks) {
    using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
    for (int round = 0; round < 200; ++round) {
        const auto key = RandomBytes(32);
        const auto plain = ToBlock(RandomBytes(16));
        Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
        // ECB with no IV runs the bare block cipher on one block, which is what EncryptBlock is
        // compared with.
        ASSERT_EQ(EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key.data(), nullptr),
                  1);
        // Padding is off so that the 16 input bytes come out as exactly 16 bytes from
        // EncryptUpdate, as checked next, with no Final call needed.
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
        Aes256::Block expected{};
        int written = 0;
        ASSERT_EQ(EVP_EncryptUpdate(ctx.get(), expected.data(), &written, plain.data(), 16), 1);
        ASSERT_EQ(written, 16);

        const Aes256 aes(std::span<const std::uint8_t, 32>(key.data(), 32));
        EXPECT_EQ(aes.EncryptBlock(plain), expected) << "round " << round;
        // Decrypting OpenSSL's output must give the plaintext back, so DecryptBlock is checked
        // with the same key.
        EXPECT_EQ(aes.DecryptBlock(expected), plain) << "round " << round;
    }
}

// RFC 1321 appendix A.5 test suite.
TEST(Md5, StandardSuite) {
    const struct {
        std::string_view input;
        std::string_view digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890"
         "123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Hex(c.input), c.digest) << c.input;
    }
}

// Every length around the padding boundaries (55, 56, 63, 64 bytes ...) and some long inputs.
TEST(Md5, MatchesOpenSslOnRandomInputs) {
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 200; ++n) {
        lengths.push_back(n);
    }
    lengths.insert(lengths.end(), {1000, 4095, 4096, 65537});
    for (const std::size_t n : lengths) {
        const auto bytes = RandomBytes(n);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int digestSize = 0;
        ASSERT_EQ(EVP_Digest(bytes.data(), n, digest, &digestSize, EVP_md5(), nullptr), 1);
        std::string expected;
        // Builds lowercase hex, high nibble first, which is the form Md5Hex is compared in. The 16
        // digest bytes give 32 characters.
        for (unsigned int i = 0; i < digestSize; ++i) {
            static constexpr char kHex[] = "0123456789abcdef";
            expected += kHex[digest[i] >> 4];
            expected += kHex[digest[i] & 0x0F];
        }
        EXPECT_EQ(Md5Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), n)),
                  expected)
            << "length " << n;
    }
}

TEST(Base64, DecodesStandardExamplesAndStopsOutsideTheAlphabet) {
    const struct {
        std::string_view text;
        std::string_view decoded;
    } cases[] = {
        // RFC 4648 section 10.
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"Zm9vYmFy", "foobar"},
        // The same without padding: the partial group keeps its whole bytes.
        {"Zg", "f"},
        {"Zm8", "fo"},
        {"Zm9vYg", "foob"},
        // A single character of a group carries no whole byte.
        {"Zm9vY", "foo"},
        {"Z", ""},
        // Decoding ends at the first character outside the alphabet, padding included.
        {"Zm9v YmFy", "foo"},
        {"Zm9v\nYmFy", "foo"},
        {"Zm8=Zm9v", "fo"},
        {"=Zm9v", ""},
        {"Zm9v-YmFy", "foo"},
        {std::string_view("Zm9v\0YmFy", 9), "foo"},
        // "+" and "/" are the last two letters (not the URL-safe "-" and "_").
        {"+/+/", "\xFB\xFF\xBF"},
        {"__", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Decode(c.text), c.decoded) << c.text;
    }
}

TEST(Base64, DecodesWhatOpenSslEncodesAndEncodesAsItDoes) {
    for (std::size_t n = 0; n <= 300; ++n) {
        const auto bytes = RandomBytes(n);
        // Leaves room for 4 characters per started 3-byte group plus the NUL that EVP_EncodeBlock
        // writes. For example, n = 5 gives 2 groups, 8 characters and 9 bytes.
        std::string encoded(4 * ((n + 2) / 3) + 1, '\0');
        const int size = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                         bytes.data(), static_cast<int>(n));
        // Trims to the returned length, which drops the NUL.
        encoded.resize(static_cast<std::size_t>(size));
        const std::string expected(bytes.begin(), bytes.end());
        EXPECT_EQ(Base64Decode(encoded), expected) << "length " << n;
        // Without padding and with trailing junk the result is the same.
        const std::string bare = encoded.substr(0, encoded.find('='));
        EXPECT_EQ(Base64Decode(bare), expected) << "length " << n;
        // The "!" ends decoding, so the second copy after the junk must not reach the result.
        EXPECT_EQ(Base64Decode(bare + "!@#$" + bare), expected) << "length " << n;
        // Encoding must match OpenSSL exactly, padding included.
        EXPECT_EQ(Base64Encode(expected), encoded) << "length " << n;
    }
}

}  // namespace
}  // namespace ludora
