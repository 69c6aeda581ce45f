// Accounts: registration and login, changes of details, messages, and state that survives a
// restart of the service.
#include <gtest/gtest.h>

#include "test_service.h"

namespace ludora::demo::testing {
namespace {

TEST(Accounts, RegistrationThenLogin) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    // A password with the characters that would break the query if they were not encoded.
    const std::string password = "p|a&s%#+";
    // Subject 2020 answers "1" for a free, well-formed name, and "0" for a taken one ("demo") or
    // for one with a space; subject 2021 answers "0" for a nickname already in use.
    EXPECT_EQ(s.Query("DATA_UPDATE", 2020, "", "", {"player_1", "0"}).fields[0], "1");
    EXPECT_EQ(s.Query("DATA_UPDATE", 2020, "", "", {"demo", "0"}).fields[0], "0");
    EXPECT_EQ(s.Query("DATA_UPDATE", 2020, "", "", {"bad name", "0"}).fields[0], "0");
    EXPECT_EQ(s.Query("DATA_UPDATE", 2021, "", "", {"DemoPlayer", "0"}).fields[0], "0");

    // The signature is computed for another password under the right name, and the service refuses
    // the entry: a signature must match the password actually sent.
    Enrolment forgedEntry("player_1", password, "PlayerOne");
    forgedEntry.signature = RegistrationSignature("player_1", "other99");
    Reply forged = s.Query("DATA_UPDATE", 2022, "", "", forgedEntry.Params());
    EXPECT_EQ(forged.fields[0], "0");
    // A password of five characters is refused before anything is stored, which is why the next
    // entry under the same name can still succeed.
    Reply bad =
        s.Query("DATA_UPDATE", 2022, "", "", Enrolment("player_1", "short", "PlayerOne").Params());
    EXPECT_EQ(bad.fields[0], "0");
    Reply made =
        s.Query("DATA_UPDATE", 2022, "", "", Enrolment("player_1", password, "PlayerOne").Params());
    ASSERT_EQ(made.fields[0], "1") << made.text;
    // Once the entry is made, both the name and the nickname read as taken.
    EXPECT_EQ(s.Query("DATA_UPDATE", 2020, "", "", {"player_1", "0"}).fields[0], "0");
    EXPECT_EQ(s.Query("DATA_UPDATE", 2021, "", "", {"PlayerOne", "0"}).fields[0], "0");

    Reply login = s.Query("DATA_TRANS", 3001, "player_1", password, {"V1", "M1"});
    // A successful login has thirteen fields. Field 6 is the opening balance of 1000.00 that a new
    // account gets, and field 12 flags an unread message.
    ASSERT_EQ(login.fields.size(), 13u) << login.text;
    EXPECT_EQ(login.fields[0], "1");
    EXPECT_EQ(login.fields[6], "1000.00");
    EXPECT_EQ(login.fields[12], "1");  // the welcome message waits
    // The same password without its final '+' must fail. The whole password, '+' included,
    // therefore reached the service unchanged through the query encoding.
    EXPECT_EQ(s.Query("DATA_TRANS", 3001, "player_1", "p|a&s%#", {"V1", "M1"}).fields[0], "0");
}

TEST(Accounts, ChangeOfDetailsAndPasswordReset) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    // There are twenty parameters, empty unless set. Index 0 is the current withdrawal password, 1
    // the new login password, 3 the e-mail and 5 the mobile number.
    std::vector<std::string> p(20);
    p[0] = "0000";  // wrong withdrawal password
    p[1] = "newpass1";
    p[2] = "1357";
    p[3] = "me@mail.example.com";
    const std::string path = "/BetEngine/ZOReroro220.dll";
    // A refused change must change nothing, so kDemoPassword stays the login password until the
    // change is accepted below.
    EXPECT_EQ(s.Query("DATA_UPDATE", 2004, kDemoUser, kDemoPassword, p, path).fields[0], "0");
    p[0] = "8888";
    p[5] = "123";  // no mobile number
    EXPECT_EQ(s.Query("DATA_UPDATE", 2004, kDemoUser, kDemoPassword, p, path).fields[0], "0");
    p[5] = "";
    Reply changed = s.Query("DATA_UPDATE", 2004, kDemoUser, kDemoPassword, p, path);
    ASSERT_EQ(changed.fields[0], "1") << changed.text;
    // After the change the old password fails and "newpass1" succeeds.
    EXPECT_EQ(s.Query("DATA_TRANS", 3001, kDemoUser, kDemoPassword, {"V", "M"}).fields[0], "0");
    EXPECT_EQ(s.Query("DATA_TRANS", 3001, kDemoUser, "newpass1", {"V", "M"}).fields[0], "1");

    // Subject 2016 takes only the user name. An unknown name answers "0"; a known one answers "1"
    // with exactly one more field.
    EXPECT_EQ(s.Query("DATA_UPDATE", 2016, "nobody", "", {}).fields[0], "0");
    Reply reset = s.Query("DATA_UPDATE", 2016, kDemoUser, "", {});
    EXPECT_EQ(reset.fields[0], "1");
    EXPECT_EQ(reset.fields.size(), 2u);
}

TEST(Accounts, DeletedMessagesStayDeleted) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    // The list has four lines: the header and three messages. The id taken is the first field of
    // the second message.
    Reply list = s.Demo("DATA_QUERY", 4002, {});
    ASSERT_EQ(list.lines.size(), 4u);
    std::string id = list.Record(2)[0];
    // Deleting cannot be repeated: a second attempt on the same id answers "0", and the list loses
    // exactly one line.
    EXPECT_EQ(s.Demo("DATA_UPDATE", 2002, {id}).fields[0], "1");
    EXPECT_EQ(s.Demo("DATA_UPDATE", 2002, {id}).fields[0], "0");
    EXPECT_EQ(s.Demo("DATA_QUERY", 4002, {}).lines.size(), 3u);
    // Another user's message cannot be deleted.
    Reply other = s.Query("DATA_UPDATE", 2002, "lucky88", "lucky888", {list.Record(1)[0]});
    EXPECT_EQ(other.fields[0], "0");
}

TEST(Accounts, StateSurvivesARestart) {
    // Both services use one database file in a temporary folder. The first service goes out of
    // scope, and so shuts down, before the second opens the file.
    ludora::test::TempFolder folder;
    std::string database = (folder / "state.sqlite").string();
    std::string balance, betLine, matchCount;
    {
        TestService s(database, folder.Path().string());
        ASSERT_TRUE(s.started()) << s.error();
        // Record(2) of this board is an odds line: field 3 holds the bet item id and field 5 the
        // odds, the layout FirstHandicap in the betting tests also reads.
        Reply board = s.Query("DATA_QUERY", 4027, "", "", {"7", "0", "0"});
        auto odd = board.Record(2);
        ASSERT_EQ(s.Demo("DATA_TRANS", 3010,
                         {"1", Pad(odd[3]), OddsCode(odd[5]), "1", "00000001", "000042", "0"})
                      .fields[0],
                  "1");
        // Three things are recorded before shutdown: the balance after the stake, the first
        // open-bet line, and the match count from field 1 of the full board.
        balance = s.Demo("DATA_QUERY", 4012, {"V", "M"}).fields[4];
        betLine = s.Demo("DATA_QUERY", 4054, {}).lines.at(1);
        matchCount = s.Query("DATA_QUERY", 4027, "", "", {"-1", "0", "0"}).fields[1];
    }
    {
        TestService s(database, folder.Path().string());
        ASSERT_TRUE(s.started()) << s.error();
        EXPECT_EQ(s.Demo("DATA_QUERY", 4012, {"V", "M"}).fields[4], balance);
        EXPECT_EQ(s.Demo("DATA_QUERY", 4054, {}).lines.at(1), betLine);
        // The stake "000042" shows in the kept line as 42.00, so the line is the bet just placed.
        EXPECT_NE(betLine.find("|42.00|"), std::string::npos);
        EXPECT_EQ(s.Query("DATA_QUERY", 4027, "", "", {"-1", "0", "0"}).fields[1], matchCount);
    }
}

// Two services with default settings, queried in the same order, must send byte-identical bodies
// for the full board, for one sport's board and for demo's open bets.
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

TEST(Accounts, FailedPasswordsCoolTheAccountDownForTheGuessingAddress) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    // login goes out from the test's own client address. loginFrom sends the same request on
    // behalf of a chosen peer, so mistakes can be counted per address.
    auto login = [&](const std::string& user, const std::string& password) {
        return s.Query("DATA_TRANS", 3001, user, password, {"V1", "M1"});
    };
    // The same requests from another client address (the owner at home, say).
    const std::string elsewhere = "192.0.2.7";
    auto loginFrom = [&](const std::string& peer, const std::string& password) {
        return GbkToUtf8(s.server().BettingReply(
            "/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3001"
            "&txtUserName=demo&txtPwd=" +
                password + "&txtPara=V1|M1",
            peer));
    };
    // This is the reply a locked account gets from one address, both for login and for any query
    // that checks the password.
    const std::string locked = "0|密码错误次数过多, 请15分钟后再试";
    // A success between mistakes starts the count again.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(login(kDemoUser, "wrong12").text, "0|用户名或密码错误");
    // Four mistakes, then a success. The success resets the count, so five new mistakes in a row
    // are needed before the lock.
    EXPECT_EQ(login(kDemoUser, kDemoPassword).fields[0], "1");
    // Five mistakes in a row, through any request that checks the password.
    for (int i = 0; i < 5; ++i) {
        // The mistakes alternate between login and the balance query, and both count toward the
        // same five.
        Reply r = i % 2 == 0 ? login(kDemoUser, "wrong12")
                             : s.Query("DATA_QUERY", 4012, kDemoUser, "wrong12", {"V", "M"});
        EXPECT_EQ(r.text, "0|用户名或密码错误") << i;
    }
    // From this point even the right password is refused, and the chat endpoint's reply carries
    // the same refusal text.
    EXPECT_EQ(login(kDemoUser, kDemoPassword).text, locked);
    EXPECT_EQ(login("DEMO", kDemoPassword).text, locked);  // names compare without case
    EXPECT_EQ(s.Demo("DATA_QUERY", 4012, {"V", "M"}).text, locked);
    Reply chat = s.Post("/cms/cms_service.aspx",
                        "Type=Get&Vendor=V1&Username=demo&Password=demo123&ReadIndex=0");
    EXPECT_NE(chat.body.find("密码错误次数过多"), std::string::npos) << chat.body;
    // The owner logging in from elsewhere is not locked out, on either endpoint; the guessing
    // address stays locked.
    EXPECT_EQ(loginFrom(elsewhere, kDemoPassword).substr(0, 2), "1|");
    const std::string chatGet = "Type=Get&Vendor=V1&Username=demo&Password=demo123&ReadIndex=0";
    EXPECT_EQ(s.server().ChatReply(chatGet, elsewhere).find("密码错误次数过多"), std::string::npos);
    EXPECT_EQ(login(kDemoUser, kDemoPassword).text, locked);
    // Mistakes from elsewhere count on their own: four do not lock, the fifth does.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loginFrom(elsewhere, "wrong12"), "0|用户名或密码错误") << i;
    // Four mistakes from the other address, a success that resets its count, then five more: only
    // the fifth mistake in a row locks that address.
    EXPECT_EQ(loginFrom(elsewhere, kDemoPassword).substr(0, 2), "1|");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(loginFrom(elsewhere, "wrong12"), "0|用户名或密码错误") << i;
    EXPECT_EQ(loginFrom(elsewhere, kDemoPassword), locked);
    EXPECT_NE(s.server().ChatReply(chatGet, elsewhere).find("密码错误次数过多"), std::string::npos);
    // Other accounts are not concerned, and the cool-down ends.
    EXPECT_EQ(login("lucky88", "lucky888").fields[0], "1");
    // Advancing the service clock by Guards::kCoolDown lifts both locks: the one on the test's
    // address and the one on the other address.
    s.server().GetClock().Advance(Guards::kCoolDown);
    EXPECT_EQ(login(kDemoUser, kDemoPassword).fields[0], "1");
    EXPECT_EQ(loginFrom(elsewhere, kDemoPassword).substr(0, 2), "1|");
}

TEST(Accounts, FailedWithdrawalPasswordsCoolTheChangeOfDetailsDown) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    // The layout is the same as in the change of details above. The lambda varies only index 0,
    // the withdrawal password being checked.
    std::vector<std::string> p(20);
    p[1] = "newpass1";
    p[2] = "1357";
    p[3] = "me@mail.example.com";
    auto change = [&](const std::string& withdrawal) {
        p[0] = withdrawal;
        return s.Query("DATA_UPDATE", 2004, kDemoUser, kDemoPassword, p,
                       "/BetEngine/ZOReroro220.dll");
    };
    // Each of five wrong withdrawal passwords is reported as wrong. The sixth attempt, with the
    // right password, gets the cool-down text instead.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(change("0000").text, "0|原提彩密码错误") << i;
    EXPECT_EQ(change("8888").text, "0|提彩密码错误次数过多, 请15分钟后再试");
    // The login password is another matter.
    EXPECT_EQ(s.Demo("DATA_QUERY", 4012, {"V", "M"}).fields[0], "1");
    s.server().GetClock().Advance(Guards::kCoolDown);
    EXPECT_EQ(change("8888").fields[0], "1");
}

TEST(Accounts, PasswordsCompareAsTheBytesSent) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    // The target is built by hand, so the password reaches the service as exactly these bytes,
    // byte-encoded, with no UTF-8 conversion on the way.
    auto login = [&](const std::string& user, const std::string& passwordGbk) {
        return s.Get(
            "/betengine/ZOReroro220.dll?DATA_TRANS&txtLanguage=1&txtSubjectID=3001"
            "&txtUserName=" +
            TestService::EncodeBytes(user) + "&txtPwd=" + TestService::EncodeBytes(passwordGbk) +
            "&txtPara=V1|M1");
    };
    // A password of Chinese characters logs in by its GBK bytes.
    Enrolment chinese{"han_zi", "密码abcd", "HanZi"};
    // This account is registered through Query like any other. Logging in with the GBK bytes of
    // the same text then succeeds, while a different byte sequence is refused.
    ASSERT_EQ(s.Query("DATA_UPDATE", 2022, "", "", chinese.Params()).fields[0], "1");
    EXPECT_EQ(login("han_zi", Utf8ToGbk("密码abcd")).fields[0], "1");
    EXPECT_EQ(login("han_zi",
                    "\xC3\xDC\xC2\xEC"
                    "abcd")
                  .fields[0],
              "0");

    // Bytes that are no GBK would be stored as a replacement character that other bytes
    // decode to as well: such a password is refused.
    const std::string broken =
        "\xFF"
        "abcdef";
    // This is a raw registration with the non-GBK bytes and a signature computed over them. The
    // reply is the refusal used for a wrong password.
    Reply refused = s.Get(
        "/betengine/ZOReroro220.dll?DATA_UPDATE&txtLanguage=1&txtSubjectID=2022&txtUserName=&"
        "txtPwd=&txtPara=broken_1|" +
        TestService::EncodeBytes(broken) + "|Broken1|a@b.cn|1234||13912345678|||" +
        RegistrationSignature("broken_1", broken) + "|||||||||||||V1");
    EXPECT_EQ(refused.text, "0|请输入正确的密码");
    // An account stored so earlier matches neither those bytes nor the text's own.
    s.server().WithState([](Store&, Book& book) {
        Account a;
        a.name = "legacy_1";
        a.password = GbkToUtf8(
            "\xFF"
            "abcdef");
        a.nickname = "Legacy1";
        a.email = "legacy@mail.example.com";
        a.phone = "13912345678";
        a.withdrawPassword = "1234";
        return book.CreateAccount(a, FixedNow());
    });
    // None of these logs in to that account: the raw bytes, the bytes with an extra lead byte, or
    // a question mark in place of the bad byte.
    for (const std::string& guess : {std::string("\xFF"
                                                 "abcdef"),
                                     std::string("\x80\xFF"
                                                 "abcdef"),
                                     std::string("?abcdef")})
        EXPECT_EQ(login("legacy_1", guess).fields[0], "0");
}

TEST(Accounts, RegistrationsAreLimitedPerAddress) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    // Each call registers a distinct name and nickname, so only the number of registrations from
    // this address can cause a refusal.
    auto enrol = [&](int i) {
        std::string n = std::to_string(i);
        return s.Query("DATA_UPDATE", 2022, "", "",
                       Enrolment{"rate_" + n, "pass1234", "Rate" + n}.Params());
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(enrol(i).fields[0], "1") << i;
    // The sixth entry is refused for its rate, not for its name: 2020 still reports rate_5 as
    // free.
    EXPECT_EQ(enrol(5).text, "0|注册过于频繁, 请稍后再试");
    EXPECT_EQ(s.Query("DATA_UPDATE", 2020, "", "", {"rate_5", "0"}).fields[0], "1");
    // After an hour on the service clock, the same sixth entry is accepted.
    s.server().GetClock().Advance(3600);
    EXPECT_EQ(enrol(5).fields[0], "1");
}

TEST(Accounts, AbsurdEntriesAreRefusedWithTheUsualReply) {
    TestService s;
    ASSERT_TRUE(s.started()) << s.error();
    const std::string domain = "@mail.example.com";
    Enrolment e{"long_mail", "pass1234", "LongMail"};
    // The address is 7900 characters in all, with the local part filling what the domain leaves,
    // and it is refused with the usual e-mail message.
    e.email = std::string(7900 - domain.size(), 'a') + domain;
    EXPECT_EQ(s.Query("DATA_UPDATE", 2022, "", "", e.Params()).text, "0|请输入正确的邮箱");
    e.email = std::string(254 - domain.size(), 'a') + domain;  // the longest an address can be
    EXPECT_EQ(s.Query("DATA_UPDATE", 2022, "", "", e.Params()).fields[0], "1");
    // A day that does not exist is no date, not the first days of the next month.
    for (const char* from : {"20260230000000", "20261131000000", "20250229000000"}) {
        // A start day past the end of its month must be refused, not rolled into the next month; a
        // leap day in a leap year is accepted below.
        EXPECT_EQ(s.Demo("DATA_QUERY", 4011, {from, "20261212235959", "0"}).text, "0|日期格式错误")
            << from;
    }
    EXPECT_EQ(s.Demo("DATA_QUERY", 4011, {"20240229000000", "20261212235959", "0"}).fields[0], "1");
}

}  // namespace
}  // namespace ludora::demo::testing
