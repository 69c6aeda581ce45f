/*
 * Encodes up to 53 bytes as a version 3, level L QR symbol and draws it as a PNG. QrModules packs
 * the text into byte-mode codewords and adds error-correction codewords from ReedSolomon, which is
 * built on the field product Multiply. It then sets the fixed patterns while marking them in a
 * parallel function grid, and fills the other modules with the codewords under mask 0. QrPng
 * scales that grid with a quiet zone into grey pixels, compresses them with zlib and wraps them in
 * chunks written by Chunk.
 */
#include "server/qr_image.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace ludora::demo {

namespace {

constexpr int kSize = 29;           // version 3
constexpr int kDataCodewords = 55;  // level L
constexpr int kEccCodewords = 15;

// Product in GF(2^8), taking y's bits from the top: each step doubles z, reducing by 0x11D when it
// passes bit 7, then adds x when that bit of y is set.
std::uint8_t Multiply(std::uint8_t x, std::uint8_t y) {
    int z = 0;
    for (int i = 7; i >= 0; --i) {
        z = (z << 1) ^ ((z >> 7) * 0x11D);
        z ^= ((y >> i) & 1) * x;
    }
    return static_cast<std::uint8_t>(z);
}

std::vector<std::uint8_t> ReedSolomon(const std::vector<std::uint8_t>& data, int degree) {
    // The generator polynomial is stored with coefficients highest first and the leading 1 left
    // implicit; each outer pass multiplies it by (x − root) for roots 1, 2, 4 and so on.
    std::vector<std::uint8_t> divisor(static_cast<std::size_t>(degree), 0);
    divisor.back() = 1;
    std::uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        for (int j = 0; j < degree; ++j) {
            auto uj = static_cast<std::size_t>(j);
            divisor[uj] = Multiply(divisor[uj], root);
            if (j + 1 < degree)
                divisor[uj] ^= divisor[uj + 1];
        }
        root = Multiply(root, 0x02);
    }
    std::vector<std::uint8_t> result(static_cast<std::size_t>(degree), 0);
    // Long division of the data by the generator; the remainder left in result is the
    // error-correction block.
    for (std::uint8_t b : data) {
        std::uint8_t factor = b ^ result[0];
        result.erase(result.begin());
        result.push_back(0);
        for (std::size_t i = 0; i < result.size(); ++i)
            result[i] ^= Multiply(divisor[i], factor);
    }
    return result;
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    auto put32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            png.push_back(static_cast<char>((v >> s) & 0xFF));
    };
    // The length covers the data only, but the CRC covers the type and the data together.
    put32(static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    put32(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::optional<std::vector<std::vector<bool>>> QrModules(const std::string& text) {
    if (text.size() > 53)
        return std::nullopt;
    // Byte mode: 0100, an 8-bit count, the bytes, a terminator, then the pad codewords.
    std::vector<bool> bits;
    auto append = [&](unsigned value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bits.push_back((value >> i) & 1);
    };
    append(0x4, 4);
    append(static_cast<unsigned>(text.size()), 8);
    for (char c : text)
        append(static_cast<unsigned char>(c), 8);
    // For 10 bytes the header and bytes take 4 + 8 + 80 = 92 bits. The terminator brings this to
    // 96, already whole bytes, so 12 codewords plus 43 pad codewords fill the 55.
    append(0, std::min<int>(4, kDataCodewords * 8 - static_cast<int>(bits.size())));
    while (bits.size() % 8 != 0)
        bits.push_back(false);
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        std::uint8_t b = 0;
        for (std::size_t j = 0; j < 8; ++j)
            b = static_cast<std::uint8_t>((b << 1) | bits[i + j]);
        data.push_back(b);
    }
    for (bool pad = true; data.size() < kDataCodewords; pad = !pad)
        data.push_back(pad ? 0xEC : 0x11);
    std::vector<std::uint8_t> ecc = ReedSolomon(data, kEccCodewords);
    data.insert(data.end(), ecc.begin(), ecc.end());

    std::vector<std::vector<bool>> dark(kSize, std::vector<bool>(kSize, false));
    // Fixed modules are marked here so that placement skips them. Later set calls overwrite
    // earlier ones, so the finders cover the timing lines where they cross.
    std::vector<std::vector<bool>> function(kSize, std::vector<bool>(kSize, false));
    auto set = [&](int x, int y, bool on) {
        dark[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = on;
        function[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = true;
    };
    for (int i = 0; i < kSize; ++i) {
        set(6, i, i % 2 == 0);
        set(i, 6, i % 2 == 0);
    }
    auto finder = [&](int cx, int cy) {
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                int x = cx + dx, y = cy + dy;
                if (x < 0 || y < 0 || x >= kSize || y >= kSize)
                    continue;
                // d is the ring distance from the centre: rings 0, 1 and 3 are dark, ring 2 is
                // light and ring 4 is the light separator. Modules beyond the edge are clipped.
                int d = std::max(std::abs(dx), std::abs(dy));
                set(x, y, d != 2 && d != 4);
            }
        }
    };
    finder(3, 3);
    finder(kSize - 4, 3);
    finder(3, kSize - 4);
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx)
            set(22 + dx, 22 + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
    }
    // Format information: level L (01), mask 0, BCH(15,5) and the fixed XOR pattern.
    int format = (1 << 3) | 0;
    int rem = format;
    // rem is the 10-bit remainder of format·2^10 divided by 0x537; format is 8 here, from level
    // bits 01 and mask bits 000.
    for (int i = 0; i < 10; ++i)
        rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    int formatBits = ((format << 10) | rem) ^ 0x5412;
    auto bit = [&](int i) { return ((formatBits >> i) & 1) != 0; };
    // Bits 0–5 run down column 8, skip the timing row to (8,7) and (8,8), then turn to (7,8). Bits
    // 9–14 then run left along row 8 from x 5 to 0.
    for (int i = 0; i <= 5; ++i)
        set(8, i, bit(i));
    set(8, 7, bit(6));
    set(8, 8, bit(7));
    set(7, 8, bit(8));
    for (int i = 9; i < 15; ++i)
        set(14 - i, 8, bit(i));
    for (int i = 0; i < 8; ++i)
        set(kSize - 1 - i, 8, bit(i));
    for (int i = 8; i < 15; ++i)
        set(8, kSize - 15 + i, bit(i));
    set(8, kSize - 8, true);

    std::size_t index = 0;
    // Two-column strips run from the right edge in alternating directions; the strip that would
    // start at timing column 6 starts at 5 instead. For right 28, (29 & 2) is 0, so it runs
    // upward; for 26 it runs downward.
    for (int right = kSize - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        for (int vert = 0; vert < kSize; ++vert) {
            for (int j = 0; j < 2; ++j) {
                int x = right - j;
                bool upward = ((right + 1) & 2) == 0;
                int y = upward ? kSize - 1 - vert : vert;
                auto ux = static_cast<std::size_t>(x), uy = static_cast<std::size_t>(y);
                if (function[uy][ux])
                    continue;
                bool on = false;
                // The 70 codewords give 560 bits; any modules left after them stay light before
                // the mask.
                if (index < data.size() * 8) {
                    on = ((data[index >> 3] >> (7 - (index & 7))) & 1) != 0;
                    ++index;
                }
                dark[uy][ux] = on != ((x + y) % 2 == 0);  // mask 0
            }
        }
    }
    return dark;
}

std::string QrPng(const std::vector<std::vector<bool>>& modules, int scale) {
    int quiet = 4;
    // Scale 4 gives (29 + 8) × 4 = 148 pixels per side.
    int side = (static_cast<int>(modules.size()) + 2 * quiet) * scale;
    std::string raw;
    for (int y = 0; y < side; ++y) {
        // Each scanline starts with a filter byte, then one byte per pixel: 0 for dark and 255 for
        // light.
        raw.push_back(0);  // no filter
        int my = y / scale - quiet;
        for (int x = 0; x < side; ++x) {
            int mx = x / scale - quiet;
            bool on = my >= 0 && mx >= 0 && my < static_cast<int>(modules.size()) &&
                      mx < static_cast<int>(modules.size()) &&
                      modules[static_cast<std::size_t>(my)][static_cast<std::size_t>(mx)];
            raw.push_back(static_cast<char>(on ? 0 : 255));
        }
    }
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(length, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
    packed.resize(length);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    for (int v : {side, side}) {
        for (int s = 24; s >= 0; s -= 8)
            header.push_back(static_cast<char>((v >> s) & 0xFF));
    }
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace ludora::demo
