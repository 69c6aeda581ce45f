#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "boards/board_base.h"
#include "domain/dates.h"

#include "time_zone.h"

namespace ludora {
namespace {

using test::TimeZone;

// 2026-03-08 02:30: a wall-clock time that does not exist where clocks go forward that night.
constexpr std::u16string_view kSpringGap = u"46089.1041666667";
constexpr std::u16string_view kSat = u"46368.8125";

// Conversions kept from earlier replies are used only while the zone is the one they were made
// in: after a change of TZ each text is the one the new zone gives.
TEST(StartTimes, KeptConversionsFollowAChangeOfZone) {
    StartTimes::Forget();
    DateAndTime utc;
    {
        TimeZone zone("UTC0");
        StartTimes times;
        utc = times.Get(kSpringGap);
        EXPECT_EQ(utc.date, u"2026-03-08");
        EXPECT_EQ(utc.time, u"02:30");
        EXPECT_EQ(times.Get(kSat).time, u"19:30");
    }
    {
        TimeZone zone("EST5EDT,M3.2.0,M11.1.0");
        const DateAndTime direct = DateAndTimeTexts(kSpringGap);
        ASSERT_NE(direct.time, utc.time);
        StartTimes times;
        EXPECT_EQ(times.Get(kSpringGap).time, direct.time);
        EXPECT_EQ(times.Get(kSpringGap).date, direct.date);
        EXPECT_EQ(times.Get(kSat).time, u"19:30");
    }
    {
        TimeZone zone("UTC0");
        StartTimes times;
        EXPECT_EQ(times.Get(kSpringGap).time, utc.time);
    }
}

// A later reply in the same zone gets the same texts, including for values that are no date.
TEST(StartTimes, LaterRepliesGetTheSameTexts) {
    TimeZone zone("CST-8");
    const std::u16string values[] = {u"46368.8125", u"1", u"abc", u"", u"3000000", u"46369.5"};
    for (int reply = 0; reply < 2; ++reply) {
        StartTimes times;
        for (const std::u16string& value : values) {
            const DateAndTime direct = DateAndTimeTexts(value);
            const DateAndTime& kept = times.Get(value);
            EXPECT_EQ(kept.date, direct.date) << reply;
            EXPECT_EQ(kept.time, direct.time) << reply;
        }
    }
}

}  // namespace
}  // namespace ludora
