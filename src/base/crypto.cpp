#include "base/crypto.h"

#include <cstring>

namespace ludora {

namespace {

// ---------------------------------------------------------------------------------------------
// AES. The S-box is derived at compile time from its definition (multiplicative inverse in
// GF(2^8) followed by the affine map) rather than typed in, so a wrong table entry cannot hide.

constexpr std::uint8_t XTime(std::uint8_t x) {
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

constexpr std::uint8_t GfMul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    while (b != 0) {
        if (b & 1) {
            product ^= a;
        }
        a = XTime(a);
        b >>= 1;
    }
    return product;
}

constexpr std::uint8_t RotL8(std::uint8_t x, int shift) {
    return static_cast<std::uint8_t>((x << shift) | (x >> (8 - shift)));
}

struct SBoxes {
    std::array<std::uint8_t, 256> forward{};
    std::array<std::uint8_t, 256> inverse{};
};

constexpr SBoxes MakeSBoxes() {
    SBoxes boxes;
    for (int i = 0; i < 256; ++i) {
        // The inverse is a^254, since a^255 = 1 for every non-zero a; 0 maps to 0.
        std::uint8_t inv = 1;
        std::uint8_t power = static_cast<std::uint8_t>(i);
        for (int e = 254; e != 0; e >>= 1) {
            if (e & 1) {
                inv = GfMul(inv, power);
            }
            power = GfMul(power, power);
        }
        const std::uint8_t s = static_cast<std::uint8_t>(inv ^ RotL8(inv, 1) ^ RotL8(inv, 2) ^
                                                         RotL8(inv, 3) ^ RotL8(inv, 4) ^ 0x63);
        boxes.forward[static_cast<std::size_t>(i)] = s;
        boxes.inverse[s] = static_cast<std::uint8_t>(i);
    }
    return boxes;
}

constexpr SBoxes kSBoxes = MakeSBoxes();
static_assert(kSBoxes.forward[0x00] == 0x63 && kSBoxes.forward[0x53] == 0xED &&
              kSBoxes.forward[0xFF] == 0x16 && kSBoxes.inverse[0x63] == 0x00);

constexpr int kRounds = 14;
constexpr int kKeyWords = 8;

using State = std::array<std::uint8_t, 16>;  // column-major, as the standard lays it out

std::uint32_t SubWord(std::uint32_t w) {
    return (std::uint32_t{kSBoxes.forward[(w >> 24) & 0xFF]} << 24) |
           (std::uint32_t{kSBoxes.forward[(w >> 16) & 0xFF]} << 16) |
           (std::uint32_t{kSBoxes.forward[(w >> 8) & 0xFF]} << 8) |
           std::uint32_t{kSBoxes.forward[w & 0xFF]};
}

std::uint32_t RotWord(std::uint32_t w) {
    return (w << 8) | (w >> 24);
}

void AddRoundKey(State& s, const std::array<std::uint32_t, 60>& keys, int round) {
    for (int c = 0; c < 4; ++c) {
        const std::uint32_t k = keys[static_cast<std::size_t>(round * 4 + c)];
        s[static_cast<std::size_t>(4 * c + 0)] ^= static_cast<std::uint8_t>(k >> 24);
        s[static_cast<std::size_t>(4 * c + 1)] ^= static_cast<std::uint8_t>(k >> 16);
        s[static_cast<std::size_t>(4 * c + 2)] ^= static_cast<std::uint8_t>(k >> 8);
        s[static_cast<std::size_t>(4 * c + 3)] ^= static_cast<std::uint8_t>(k);
    }
}

void SubBytes(State& s, const std::array<std::uint8_t, 256>& box) {
    for (auto& b : s) {
        b = box[b];
    }
}

// Row r is rotated left by r positions (right for the inverse).
void ShiftRows(State& s, bool inverse) {
    State t = s;
    for (int r = 1; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const int from = inverse ? (c - r + 4) % 4 : (c + r) % 4;
            s[static_cast<std::size_t>(4 * c + r)] = t[static_cast<std::size_t>(4 * from + r)];
        }
    }
}

void MixColumns(State& s) {
    for (std::size_t c = 0; c < 4; ++c) {
        std::uint8_t* col = &s[4 * c];
        const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = static_cast<std::uint8_t>(XTime(a0) ^ (XTime(a1) ^ a1) ^ a2 ^ a3);
        col[1] = static_cast<std::uint8_t>(a0 ^ XTime(a1) ^ (XTime(a2) ^ a2) ^ a3);
        col[2] = static_cast<std::uint8_t>(a0 ^ a1 ^ XTime(a2) ^ (XTime(a3) ^ a3));
        col[3] = static_cast<std::uint8_t>((XTime(a0) ^ a0) ^ a1 ^ a2 ^ XTime(a3));
    }
}

void InvMixColumns(State& s) {
    for (std::size_t c = 0; c < 4; ++c) {
        std::uint8_t* col = &s[4 * c];
        const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] =
            static_cast<std::uint8_t>(GfMul(a0, 14) ^ GfMul(a1, 11) ^ GfMul(a2, 13) ^ GfMul(a3, 9));
        col[1] =
            static_cast<std::uint8_t>(GfMul(a0, 9) ^ GfMul(a1, 14) ^ GfMul(a2, 11) ^ GfMul(a3, 13));
        col[2] =
            static_cast<std::uint8_t>(GfMul(a0, 13) ^ GfMul(a1, 9) ^ GfMul(a2, 14) ^ GfMul(a3, 11));
        col[3] =
            static_cast<std::uint8_t>(GfMul(a0, 11) ^ GfMul(a1, 13) ^ GfMul(a2, 9) ^ GfMul(a3, 14));
    }
}

// ---------------------------------------------------------------------------------------------
// MD5

constexpr std::array<std::uint32_t, 64> kMd5Sines = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr std::array<int, 64> kMd5Shifts = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

std::uint32_t RotL32(std::uint32_t x, int shift) {
    return (x << shift) | (x >> (32 - shift));
}

void Md5Block(std::array<std::uint32_t, 4>& h, const std::uint8_t* block) {
    std::array<std::uint32_t, 16> m{};
    for (std::size_t i = 0; i < 16; ++i) {
        m[i] = std::uint32_t{block[4 * i]} | (std::uint32_t{block[4 * i + 1]} << 8) |
               (std::uint32_t{block[4 * i + 2]} << 16) | (std::uint32_t{block[4 * i + 3]} << 24);
    }
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
    for (std::size_t i = 0; i < 64; ++i) {
        std::uint32_t f = 0;
        std::size_t g = 0;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const std::uint32_t next = b + RotL32(a + f + kMd5Sines[i] + m[g], kMd5Shifts[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
}

// ---------------------------------------------------------------------------------------------
// Base64

// 0..63 for the alphabet, -1 for everything else (padding included).
int Base64Value(unsigned char ch) {
    if (ch >= 'A' && ch <= 'Z') {
        return ch - 'A';
    }
    if (ch >= 'a' && ch <= 'z') {
        return ch - 'a' + 26;
    }
    if (ch >= '0' && ch <= '9') {
        return ch - '0' + 52;
    }
    if (ch == '+') {
        return 62;
    }
    if (ch == '/') {
        return 63;
    }
    return -1;
}

}  // namespace

Aes256::Aes256(std::span<const std::uint8_t, 32> key) {
    for (std::size_t i = 0; i < kKeyWords; ++i) {
        m_roundKeys[i] = (std::uint32_t{key[4 * i]} << 24) | (std::uint32_t{key[4 * i + 1]} << 16) |
                         (std::uint32_t{key[4 * i + 2]} << 8) | std::uint32_t{key[4 * i + 3]};
    }
    std::uint8_t rcon = 0x01;
    for (std::size_t i = kKeyWords; i < m_roundKeys.size(); ++i) {
        std::uint32_t temp = m_roundKeys[i - 1];
        if (i % kKeyWords == 0) {
            temp = SubWord(RotWord(temp)) ^ (std::uint32_t{rcon} << 24);
            rcon = XTime(rcon);
        } else if (i % kKeyWords == 4) {
            temp = SubWord(temp);
        }
        m_roundKeys[i] = m_roundKeys[i - kKeyWords] ^ temp;
    }
}

Aes256::Block Aes256::EncryptBlock(const Block& plain) const {
    State s = plain;
    AddRoundKey(s, m_roundKeys, 0);
    for (int round = 1; round < kRounds; ++round) {
        SubBytes(s, kSBoxes.forward);
        ShiftRows(s, false);
        MixColumns(s);
        AddRoundKey(s, m_roundKeys, round);
    }
    SubBytes(s, kSBoxes.forward);
    ShiftRows(s, false);
    AddRoundKey(s, m_roundKeys, kRounds);
    return s;
}

Aes256::Block Aes256::DecryptBlock(const Block& cipher) const {
    State s = cipher;
    AddRoundKey(s, m_roundKeys, kRounds);
    for (int round = kRounds - 1; round > 0; --round) {
        ShiftRows(s, true);
        SubBytes(s, kSBoxes.inverse);
        AddRoundKey(s, m_roundKeys, round);
        InvMixColumns(s);
    }
    ShiftRows(s, true);
    SubBytes(s, kSBoxes.inverse);
    AddRoundKey(s, m_roundKeys, 0);
    return s;
}

std::string Md5Hex(std::string_view bytes) {
    std::array<std::uint32_t, 4> h = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t offset = 0;
    for (; size - offset >= 64; offset += 64) {
        Md5Block(h, data + offset);
    }

    // Tail: the remaining bytes, 0x80, zeros, then the bit length (little-endian, modulo 2^64)
    // in the last eight bytes of the last block; one or two blocks.
    std::array<std::uint8_t, 128> tail{};
    const std::size_t rest = size - offset;
    if (rest != 0) {
        std::memcpy(tail.data(), data + offset, rest);
    }
    tail[rest] = 0x80;
    const std::size_t tailSize = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(size) * 8U;
    for (std::size_t i = 0; i < 8; ++i) {
        tail[tailSize - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    for (std::size_t block = 0; block < tailSize; block += 64) {
        Md5Block(h, tail.data() + block);
    }

    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (const std::uint32_t word : h) {
        for (int i = 0; i < 4; ++i) {
            const auto byte = static_cast<std::uint8_t>(word >> (8 * i));
            hex.push_back(kHex[byte >> 4]);
            hex.push_back(kHex[byte & 0x0F]);
        }
    }
    return hex;
}

std::string Base64Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;  // the characters of the current group, six bits each
    int count = 0;           // characters in the current group
    for (const char ch : text) {
        const int value = Base64Value(static_cast<unsigned char>(ch));
        if (value < 0) {
            break;
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out.push_back(static_cast<char>((bits >> 16) & 0xFF));
            out.push_back(static_cast<char>((bits >> 8) & 0xFF));
            out.push_back(static_cast<char>(bits & 0xFF));
            bits = 0;
            count = 0;
        }
    }
    // A partial group keeps its whole bytes: two characters carry one, three carry two; a
    // single character (six bits) carries none.
    if (count == 2) {
        out.push_back(static_cast<char>((bits >> 4) & 0xFF));
    } else if (count == 3) {
        out.push_back(static_cast<char>((bits >> 10) & 0xFF));
        out.push_back(static_cast<char>((bits >> 2) & 0xFF));
    }
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    };
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6) {
            out.push_back(kAlphabet[(v >> shift) & 63]);
        }
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const std::uint32_t v = (byte(i) << 16) | (two ? byte(i + 1) << 8 : 0);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(two ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

}  // namespace ludora
