// Accounts: registration and login, changes of details, messages, and state that survives a
// restart of the service.
#include <gtest/gtest.h>

#include "test_service.h"

namespace ludora::demo::testing {
namespace {

std::vector<std::string> Registration(const std::string& user, const std::string& password,
                                      const std::string& nick, const std::string& signature) {
    std::vector<std::string> p(23);
    p[0] = user;
    p[1] = password;
    p[2] = nick;
    p[3] = "player.one+bet@mail.example.com";
    p[4] = "2468";
    p[6] = "15912345678";
    p[9] = signature;
    p[22] = "V1";
    return p;
}

TEST(Accounts, RegistrationThenLogin) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    // A password with the characters that would break the query if they were not encoded.
    const std::string password = "p|a&s%#+";
    EXPECT_EQ(s.Query("DATA_UPDATE", 2020, "", "", {"player_1", "0"}).fields[0], "1");
    EXPECT_EQ(s.Query("DATA_UPDATE", 2020, "", "", {"demo", "0"}).fields[0], "0");
    EXPECT_EQ(s.Query("DATA_UPDATE", 2020, "", "", {"bad name", "0"}).fields[0], "0");
    EXPECT_EQ(s.Query("DATA_UPDATE", 2021, "", "", {"DemoPlayer", "0"}).fields[0], "0");

    Reply forged = s.Query("DATA_UPDATE", 2022, "", "",
                           Registration("player_1", password, "PlayerOne",
                                        RegistrationSignature("player_1", "other99")));
    EXPECT_EQ(forged.fields[0], "0");
    Reply bad = s.Query(
        "DATA_UPDATE", 2022, "", "",
        Registration("player_1", "short", "PlayerOne", RegistrationSignature("player_1", "short")));
    EXPECT_EQ(bad.fields[0], "0");
    Reply made = s.Query("DATA_UPDATE", 2022, "", "",
                         Registration("player_1", password, "PlayerOne",
                                      RegistrationSignature("player_1", password)));
    ASSERT_EQ(made.fields[0], "1") << made.text;
    EXPECT_EQ(s.Query("DATA_UPDATE", 2020, "", "", {"player_1", "0"}).fields[0], "0");
    EXPECT_EQ(s.Query("DATA_UPDATE", 2021, "", "", {"PlayerOne", "0"}).fields[0], "0");

    Reply login = s.Query("DATA_TRANS", 3001, "player_1", password, {"V1", "M1"});
    ASSERT_EQ(login.fields.size(), 13u) << login.text;
    EXPECT_EQ(login.fields[0], "1");
    EXPECT_EQ(login.fields[6], "1000.00");
    EXPECT_EQ(login.fields[12], "1");  // the welcome message waits
    EXPECT_EQ(s.Query("DATA_TRANS", 3001, "player_1", "p|a&s%#", {"V1", "M1"}).fields[0], "0");
}

TEST(Accounts, ChangeOfDetailsAndPasswordReset) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    std::vector<std::string> p(20);
    p[0] = "0000";  // wrong withdrawal password
    p[1] = "newpass1";
    p[2] = "1357";
    p[3] = "me@mail.example.com";
    const std::string path = "/BetEngine/ZOReroro220.dll";
    EXPECT_EQ(s.Query("DATA_UPDATE", 2004, kDemoUser, kDemoPassword, p, path).fields[0], "0");
    p[0] = "8888";
    p[5] = "123";  // no mobile number
    EXPECT_EQ(s.Query("DATA_UPDATE", 2004, kDemoUser, kDemoPassword, p, path).fields[0], "0");
    p[5] = "";
    Reply changed = s.Query("DATA_UPDATE", 2004, kDemoUser, kDemoPassword, p, path);
    ASSERT_EQ(changed.fields[0], "1") << changed.text;
    EXPECT_EQ(s.Query("DATA_TRANS", 3001, kDemoUser, kDemoPassword, {"V", "M"}).fields[0], "0");
    EXPECT_EQ(s.Query("DATA_TRANS", 3001, kDemoUser, "newpass1", {"V", "M"}).fields[0], "1");

    EXPECT_EQ(s.Query("DATA_UPDATE", 2016, "nobody", "", {}).fields[0], "0");
    Reply reset = s.Query("DATA_UPDATE", 2016, kDemoUser, "", {});
    EXPECT_EQ(reset.fields[0], "1");
    EXPECT_EQ(reset.fields.size(), 2u);
}

TEST(Accounts, DeletedMessagesStayDeleted) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    Reply list = s.Demo("DATA_QUERY", 4002, {});
    ASSERT_EQ(list.lines.size(), 4u);
    std::string id = list.Record(2)[0];
    EXPECT_EQ(s.Demo("DATA_UPDATE", 2002, {id}).fields[0], "1");
    EXPECT_EQ(s.Demo("DATA_UPDATE", 2002, {id}).fields[0], "0");
    EXPECT_EQ(s.Demo("DATA_QUERY", 4002, {}).lines.size(), 3u);
    // Another user's message cannot be deleted.
    Reply other = s.Query("DATA_UPDATE", 2002, "lucky88", "lucky888", {list.Record(1)[0]});
    EXPECT_EQ(other.fields[0], "0");
}

TEST(Accounts, StateSurvivesARestart) {
    ludora::test::TempFolder folder;
    std::string database = (folder / "state.sqlite").string();
    std::string balance, betLine, matchCount;
    {
        TestService s(database, folder.Path().string());
        ASSERT_TRUE(s.started()) << s.error();
        Reply board = s.Query("DATA_QUERY", 4027, "", "", {"7", "0", "0"});
        auto odd = board.Record(2);
        char code[16];
        std::snprintf(code, sizeof code, "%08ld", std::lround(std::stod(odd[5]) * 1000));
        std::string item = std::string(10 - odd[3].size(), '0') + odd[3];
        ASSERT_EQ(
            s.Demo("DATA_TRANS", 3010, {"1", item, code, "1", "00000001", "000042", "0"}).fields[0],
            "1");
        balance = s.Demo("DATA_QUERY", 4012, {"V", "M"}).fields[4];
        betLine = s.Demo("DATA_QUERY", 4054, {}).lines.at(1);
        matchCount = s.Query("DATA_QUERY", 4027, "", "", {"-1", "0", "0"}).fields[1];
    }
    {
        TestService s(database, folder.Path().string());
        ASSERT_TRUE(s.started()) << s.error();
        EXPECT_EQ(s.Demo("DATA_QUERY", 4012, {"V", "M"}).fields[4], balance);
        EXPECT_EQ(s.Demo("DATA_QUERY", 4054, {}).lines.at(1), betLine);
        EXPECT_NE(betLine.find("|42.00|"), std::string::npos);
        EXPECT_EQ(s.Query("DATA_QUERY", 4027, "", "", {"-1", "0", "0"}).fields[1], matchCount);
    }
}

TEST(Accounts, TheSameSeedAndClockGiveTheSameWorld) {
    TestService a;
    TestService b;
    ASSERT_TRUE(a.started() && b.started());
    for (auto params : {std::vector<std::string>{"-1", "0", "0"}, {"2", "0", "0"}}) {
        EXPECT_EQ(a.Query("DATA_QUERY", 4027, "", "", params).body,
                  b.Query("DATA_QUERY", 4027, "", "", params).body);
    }
    EXPECT_EQ(a.Demo("DATA_QUERY", 4054, {}).body, b.Demo("DATA_QUERY", 4054, {}).body);
}

}  // namespace
}  // namespace ludora::demo::testing
