#include "net/client_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "base/file_util.h"
#include "temp_folder.h"

namespace ludora {
namespace {

using test::TempFolder;

ClientSettings Sample() {
    ClientSettings s;
    s.oddsFormat = OddsFormat::Malay;
    s.window = WindowPlacement{-1200, 40, 1200, 760};
    s.maximised = true;
    s.lastBoard = 7;
    s.favouriteMatches = {{u"7001", u"2026-12-12 20:00"}, {u"id,with,commas", u"2026-12-13 01:30"}};
    s.favouriteLeagues = {u"英超", u"NBA 季后赛"};
    return s;
}

TEST(ClientSettings, RoundTripsThroughItsFile) {
    TempFolder folder;
    EXPECT_EQ(LoadSettings(folder.Path()), ClientSettings{});  // missing: defaults
    ASSERT_TRUE(SaveSettings(Sample(), folder.Path()));
    EXPECT_EQ(LoadSettings(folder.Path()), Sample());
    // Saving again replaces the file as a whole and leaves nothing else beside it.
    ClientSettings fewer = Sample();
    fewer.favouriteLeagues.clear();
    fewer.window.reset();
    ASSERT_TRUE(SaveSettings(fewer, folder.Path()));
    EXPECT_EQ(LoadSettings(folder.Path()), fewer);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST(ClientSettings, UnreadableFilesGiveTheDefaults) {
    const std::string good = EncodeSettings(Sample());
    ASSERT_EQ(DecodeSettings(good), Sample());
    const std::string body = good.substr(good.find('\n'));
    const std::string cases[] = {
        "",                          // empty
        "odds=malay\n",              // no header
        "ludora-settings 0" + body,  // an older version
        "ludora-settings" + body,    // no version at all
        "ludora-settings 2" + body,  // a version this one cannot know
        "LUDORA-SETTINGS 1" + body,  //
        good + "this line has no equals sign\n",
        good.substr(0, 20) + "\xC3\x28" + good.substr(20),  // not UTF-8
        good + std::string("league=a\0b\n", 11),            // a zero byte
        std::string("\xFF\xFE", 2) + good,                  // stray bytes before the header
        "ludora-settings 1\n" + std::string(kMaxSettingsFileSize, 'x'),  // far too large
    };
    for (const std::string& bytes : cases) {
        EXPECT_EQ(DecodeSettings(bytes), ClientSettings{}) << bytes.substr(0, 40);
    }

    TempFolder folder;
    test::WriteFile(folder.Path() / kSettingsFileName, cases[2]);
    EXPECT_EQ(LoadSettings(folder.Path()), ClientSettings{});
    // A folder where the file should be is no file.
    TempFolder other;
    std::filesystem::create_directory(other.Path() / kSettingsFileName);
    EXPECT_EQ(LoadSettings(other.Path()), ClientSettings{});
}

TEST(ClientSettings, AnUnreadableValueFallsBackAlone) {
    const std::string text =
        "ludora-settings 1\r\n"
        "odds=european\n"       // unknown format: decimal
        "window=10,20,0,600\n"  // no width: none remembered
        "board=two\n"           // no number: none remembered
        "maximised=1\n"         // read
        "colour=blue\n"         // unknown key: skipped
        "\n"                    // blank line: skipped
        "match=2026-12-12 20:00,7001\n"
        "match=tomorrow,7002\n"          // no kick-off: dropped
        "match=2026-12-12 20:00,\n"      // no id: dropped
        "match=2026-12-12 20:00,7001\n"  // twice: once
        "league=\n"
        "league=英超\n"
        "league=英超\n";
    ClientSettings expected;
    expected.maximised = true;
    expected.favouriteMatches = {{u"7001", u"2026-12-12 20:00"}};
    expected.favouriteLeagues = {u"英超"};
    EXPECT_EQ(DecodeSettings(text), expected);

    for (const char* window : {"1,2,3", "1,2,3,4,5", "a,b,c,d", "0,0,-5,10", "0,0,99999999,10"}) {
        EXPECT_FALSE(DecodeSettings(std::string("ludora-settings 1\nwindow=") + window + "\n")
                         .window.has_value())
            << window;
    }
}

TEST(ClientSettings, KeepsTheNewestFavouritesWhenThereAreTooMany) {
    ClientSettings many;
    for (std::size_t i = 0; i < kMaxFavourites + 3; ++i) {
        many.favouriteLeagues.push_back(u"L" +
                                        std::u16string(1, static_cast<char16_t>(0x4E00 + i)));
    }
    const ClientSettings read = DecodeSettings(EncodeSettings(many));
    ASSERT_EQ(read.favouriteLeagues.size(), kMaxFavourites);
    EXPECT_EQ(read.favouriteLeagues.front(), many.favouriteLeagues[3]);
    EXPECT_EQ(read.favouriteLeagues.back(), many.favouriteLeagues.back());
}

TEST(ClientSettings, TheRunsSettingsComeFromTheirFolder) {
    TempFolder folder;
    ASSERT_TRUE(SaveSettings(Sample(), folder.Path()));
    UseSettingsFolder(folder.Path());
    EXPECT_EQ(CurrentSettings(), Sample());
    CurrentSettings().oddsFormat = OddsFormat::Indonesian;
    ASSERT_TRUE(SaveCurrentSettings());
    EXPECT_EQ(LoadSettings(folder.Path()).oddsFormat, OddsFormat::Indonesian);

    // A settings file that cannot be replaced: the run keeps its settings, the save says no.
    ASSERT_TRUE(SetReadOnly(folder.Path() / kSettingsFileName, true));
    CurrentSettings().lastBoard = 3;
    EXPECT_FALSE(SaveCurrentSettings());
    EXPECT_EQ(CurrentSettings().lastBoard, 3);
    EXPECT_EQ(LoadSettings(folder.Path()).lastBoard, 7);
    SetReadOnly(folder.Path() / kSettingsFileName, false);
    TempFolder empty;
    UseSettingsFolder(empty.Path());
    EXPECT_EQ(CurrentSettings(), ClientSettings{});
}

}  // namespace
}  // namespace ludora
