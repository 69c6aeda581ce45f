#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "base/text.h"
#include "boards/board_base.h"

namespace ludora {
namespace {

// The fast reading of reply numbers gives what ToInt and ToDouble give, for the plain forms it
// reads itself and for every other text it hands on.
TEST(ReplyNumbers, MatchToIntAndToDouble) {
    // Mixes plain forms the fast reader takes itself (signed digits, one decimal point) with texts
    // it must hand on. These include values past int range, a bare sign, a leading space, an
    // exponent, hex, inf, two points, trailing letters, full-width digits and 16 significant
    // digits.
    const char* texts[] = {"0",
                           "-0",
                           "+7",
                           "1000",
                           "-1001",
                           "-250",
                           "999999999",
                           "-999999999",
                           "1000000000",
                           "-2147483649",
                           "12a",
                           "",
                           "-",
                           " 5",
                           "0.90",
                           "0.95",
                           "190",
                           ".5",
                           "5.",
                           "-0.0",
                           "1e3",
                           "0x10",
                           "inf",
                           "1.2.3",
                           "123456789012345",
                           "1234567890123456",
                           "0.000000000000001",
                           "46368.8125",
                           "3.14abc",
                           "１２"};
    for (const char* text : texts) {
        const std::u16string t = Utf8ToUtf16(text);
        EXPECT_EQ(ReplyInt(t), ToInt(t)) << text;
        const double fast = ReplyDouble(t);
        const double slow = ToDouble(t);
        // Checked apart from the value, because -0 and -0.0 compare equal to 0 under EXPECT_EQ.
        EXPECT_EQ(std::signbit(fast), std::signbit(slow)) << text;
        EXPECT_EQ(fast, slow) << text;
    }
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        // The whole part stays below 100000 and the places run from 0 to 10, so every text is a
        // plain signed decimal; for example, whole 42 with places 3 and fraction 7 gives "42.007".
        const auto whole = random() % 100000;
        const int places = static_cast<int>(random() % 11);
        std::string text = (random() % 2 != 0 ? "-" : "") + std::to_string(whole);
        if (places > 0) {
            std::string fraction = std::to_string(random() % 10000000000ULL);
            // Ten leading zeros keep the fraction's own leading zeros when the last `places`
            // characters are taken: fraction 7 becomes "00000000007", and places 3 keep "007".
            fraction.insert(0, 10, '0');
            text += "." + fraction.substr(fraction.size() - static_cast<std::size_t>(places));
        }
        const std::u16string t = Utf8ToUtf16(text);
        // ASSERT stops at the first mismatch, so one bad random case does not print thousands of
        // failures.
        ASSERT_EQ(ReplyDouble(t), ToDouble(t)) << text;
    }
}

// "%.3f" as the C++ library writes it and the value of that text, for values of every size,
// exact ties between two thousandths, negative zero and values that are no number.
TEST(ReplyNumbers, ThreeDecimalsMatchesTheLibrary) {
    // The library gives the reference text; from_chars of that text gives the reference rounded
    // value. That value is 0.0 when the text does not parse, as with "inf".
    const auto expectSame = [](double value) {
        char buffer[400];
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
        double expectedRounded = 0.0;
        if (std::from_chars(buffer, end.ptr, expectedRounded).ec != std::errc()) {
            expectedRounded = 0.0;
        }
        // Starts from a value no case produces, so a ThreeDecimals that never writes `rounded`
        // fails the check below.
        double rounded = 12345.0;
        const std::u16string text = ThreeDecimals(value, rounded);
        ASSERT_EQ(Utf16ToUtf8(text), std::string(buffer, end.ptr)) << value;
        // NaN never compares equal, even to itself, so this case only checks that `rounded` is NaN
        // as well.
        if (std::isnan(expectedRounded)) {
            ASSERT_TRUE(std::isnan(rounded));
        } else {
            ASSERT_EQ(rounded, expectedRounded) << value;
            ASSERT_EQ(std::signbit(rounded), std::signbit(expectedRounded)) << value;
        }
    };
    // Holds exact half-thousandth ties such as 0.0625 and 0.1875, and 0.925, which a double cannot
    // hold exactly. It also covers the smallest subnormal and values next to 2^53 thousandths. The
    // list ends with both infinities and a NaN.
    const double fixed[] = {0.0,
                            -0.0,
                            0.925,
                            1.925,
                            0.0625,
                            0.1875,
                            -0.0625,
                            2.5e-4,
                            5e-4,
                            -4e-4,
                            1e-300,
                            4.9e-324,
                            999.9995,
                            0.0005,
                            1.0005,
                            9007199254740.991,
                            9007199254740.993,
                            1e15,
                            -1e20,
                            1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double value : fixed) {
        expectSame(value);
    }
    std::mt19937_64 random(3);
    for (int i = 0; i < 20000; ++i) {
        // Exact ties: odd multiples of half a thousandth that a double holds exactly.
        expectSame(static_cast<double>(random() % 200000) / 16.0 - 5000.0);
        expectSame(std::uniform_real_distribution<double>(-10.0, 10.0)(random));
        // Random 64-bit patterns reach every exponent, including subnormals, infinities and NaNs
        // with any payload.
        std::uint64_t bits = random();
        double any = 0.0;
        std::memcpy(&any, &bits, sizeof any);
        expectSame(any);
    }
}

}  // namespace
}  // namespace ludora
