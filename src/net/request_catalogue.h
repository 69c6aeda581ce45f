// Every request the client sends to the betting endpoint, one builder per request shape.
// Each returns the path and query ("/betengine/ZOReroro220.dll?...") in ASCII, ready for an
// HTTP task aimed at the server host.
//
// Values put into the query are percent-encoded byte by byte in their GBK form, except the
// characters that cannot change a query (letters, digits, "-", ".", "_", "~"). The server
// used to receive them raw, so a password holding "&", "#", "%", "+" or "|" cut the request
// short or split a parameter in two; now such values arrive whole. Ids, stamps, amounts and
// odds codes are made of digits and "-" and so are sent byte for byte as before. The "|"
// between parameters belongs to the request and always stays literal.
#pragma once

#include <string>
#include <string_view>

namespace ludora {

// Who a request is made for: the logged-in user, or two empty texts for a guest.
struct Credentials {
    std::u16string userName;
    std::u16string password;
};

// Percent-encodes one value for the query (see above). Exposed for the tests and for callers
// that must append a value to a request prefix themselves.
std::u16string EncodeQueryValue(std::u16string_view value);

// --- What a request does -------------------------------------------------------------------

// Whether a request changes something at the operator. These are never sent twice by the
// client on its own: when the connection breaks after one went out, its caller hears that
// the outcome is unknown. A request that only reads may be sent once more on a fresh
// connection. This table is the one place that says which is which:
//
//     2002 delete a message            3008 open a market        chat: a message sent
//     2004 change account details      3009 take an offer
//     2014 withdraw a market           3010 single, correct-score or parlay bet
//     2016 password reset              3050 outright or index bet
//     2022 registration
//
// Every other operation of this catalogue reads (the name checks 2020 and 2021 included, and
// the login 3001, which only checks the credentials). An operation number this catalogue does
// not know counts as a change.
bool ChangesState(int subjectId);

// The same for a request as it goes out: on the betting endpoint its SubjectID decides; on
// the chat's endpoint a POST sends a message unless its body asks for new ones ("Type=Get");
// any other POST changes state, any other GET (files, pages) reads.
bool RequestChangesState(std::u16string_view verb, std::u16string_view path,
                         std::u16string_view body);

// --- Service requests without a user ------------------------------------------------------

// 1001 heartbeat; field 2 of its one-line reply is the scrolling notice.
std::u16string HeartbeatRequest();
// 1002 server probe; the host answers when the reply begins with "1|".
std::u16string ServerProbeRequest();

// --- Account changes ------------------------------------------------------------------------

// 2002 delete one private message.
std::u16string DeleteMessageRequest(const Credentials& user, std::u16string_view messageId);

// 2004 change of account details. `user` holds the typed user name and current login
// password.
struct AccountChange {
    std::u16string withdrawalPassword;  // current one
    std::u16string newLoginPassword;
    std::u16string newWithdrawalPassword;
    std::u16string email;
    std::u16string mobile;  // may be empty
};
std::u16string ChangeAccountRequest(const Credentials& user, const AccountChange& change);

// 2014 withdraw a market the user opened.
std::u16string WithdrawMarketRequest(const Credentials& user, std::u16string_view marketId);

// 2016 password reset for a user name (no password, no parameters).
std::u16string PasswordResetRequest(std::u16string_view userName);

// 2020 / 2021 registration: is this user name / nickname still free.
std::u16string CheckUserNameRequest(std::u16string_view userName);
std::u16string CheckNicknameRequest(std::u16string_view nickname);

// 2022 registration: create the account.
struct Registration {
    std::u16string userName;
    std::u16string loginPassword;
    std::u16string nickname;
    std::u16string email;
    std::u16string withdrawalPassword;
    std::u16string mobile;
    std::u16string signature;   // 32 lower-case hex digits
    std::u16string vendorCode;  // the user context's, "0"
};
std::u16string RegisterRequest(const Registration& registration);

// --- Transactions ---------------------------------------------------------------------------

// 3001 login with the vendor code and the machine identifier.
std::u16string LoginRequest(const Credentials& user, std::u16string_view vendorCode,
                            std::u16string_view machineId);

// 3008 open a market as banker: match id, number of ticked outcomes, stake, the padded bet
// item ids run together, and their seven-digit odds codes run together.
std::u16string OpenMarketRequest(const Credentials& user, std::u16string_view matchId,
                                 int outcomeCount, int stake, std::u16string_view betItemIds,
                                 std::u16string_view oddsCodes);

// 3009 take a banker's offer: the offer's bet item id and the amount.
std::u16string TakeOfferRequest(const Credentials& user, std::u16string_view betItemId, int amount);

// 3010 parlay bet. The bet description is one parameter of seven "|"-separated parts
// ("%lu|%s|%s|%d|%s|%s|0"); its parts are taken apart here so that their separators stay
// literal like the template's.
struct ParlayBet {
    unsigned long entryCount = 0;
    std::u16string betItemIds;  // padded ids run together
    std::u16string oddsCodes;   // eight-digit codes run together
    int typeCount = 0;
    std::u16string typeMasks;  // "%08d" masks run together
    std::u16string amounts;    // "%06d" amounts run together
};
std::u16string ParlayBetRequest(const Credentials& user, const ParlayBet& bet);

// 3010 single or correct-score bet: padded bet item id, odds code, amount text.
std::u16string SingleBetRequest(const Credentials& user, std::u16string_view betItemId,
                                std::u16string_view oddsCode, std::u16string_view amount);

// 3050 outright or index bet, same parameters as the single bet.
std::u16string OutrightBetRequest(const Credentials& user, std::u16string_view betItemId,
                                  std::u16string_view oddsCode, std::u16string_view amount);

// --- Queries --------------------------------------------------------------------------------

// 4002 list of private messages.
std::u16string MessageListRequest(const Credentials& user);

// 4011 account records between two day stamps.
std::u16string AccountRecordsRequest(const Credentials& user, std::u16string_view startStamp,
                                     std::u16string_view endStamp);

// 4012 user information (balances).
std::u16string UserInfoRequest(const Credentials& user, std::u16string_view vendorCode,
                               std::u16string_view machineId);

// The ten bet record lists and their operation numbers.
enum class BetRecordList : int {
    kUnsettledSingle = 4054,
    kSettledSingle = 4015,
    kUnsettledParlay = 4029,
    kSettledParlay = 4030,
    kUnsettledOutright = 4050,
    kSettledOutright = 4051,
    kUnsettledPeer = 4018,
    kSettledPeer = 4019,
    kUnsettledOpened = 4020,
    kSettledOpened = 4021,
};
// True for the five settled lists, which are asked for a date range.
bool IsSettledList(BetRecordList list);
// The request up to and including "txtPara=", the same for every list; the settled lists
// append the range (see below), the unsettled ones are sent as they are.
std::u16string BetRecordListRequest(const Credentials& user, BetRecordList list);
// A list with the start stamp, "|" and the end stamp appended.
std::u16string BetRecordListRequest(const Credentials& user, BetRecordList list,
                                    std::u16string_view startStamp, std::u16string_view endStamp);

// 4016 events and matches of one bet kind, for the open-market dialog.
std::u16string OpenMarketMatchesRequest(const Credentials& user, int betKind);

// 4017 peer board markets of one bet kind; the main window's first request uses kind 1.
std::u16string PeerBoardRequest(const Credentials& user, int betKind);
std::u16string PeerBoardInitialRequest(const Credentials& user);

// 4022 odds history of a match for one bet kind.
std::u16string OddsHistoryRequest(const Credentials& user, std::u16string_view matchId,
                                  std::u16string_view betKind);

// 4023 last six matches and 4024 last three home / away matches of one team of a match;
// `homeTeam` picks the home team ("1") or the away team ("0").
std::u16string RecentSixRequest(const Credentials& user, std::u16string_view matchId,
                                bool homeTeam);
std::u16string RecentThreeRequest(const Credentials& user, std::u16string_view matchId,
                                  bool homeTeam);

// 4025 match results between two day stamps, and the forecast ("-1|-1").
std::u16string MatchResultsRequest(const Credentials& user, std::u16string_view startStamp,
                                   std::u16string_view endStamp);
std::u16string MatchForecastRequest(const Credentials& user);

// 4026 head-to-head history of a match.
std::u16string MatchHistoryRequest(const Credentials& user, std::u16string_view matchId);

// 4027 market list of a board: the bet kind (0, 1, 2, 3, 7) or -1 for the parlay board.
std::u16string MarketListRequest(const Credentials& user, int betKind);

// 4028 correct-score odds of one match (match id padded to 10 characters).
std::u16string CorrectScoreOddsRequest(const Credentials& user, std::u16string_view matchId);

// 4032 outcomes of one match, for the open-market dialog.
std::u16string OpenMarketOutcomesRequest(const Credentials& user, std::u16string_view matchId);

// 4040 outright and index results between two day stamps.
std::u16string OutrightResultsRequest(const Credentials& user, std::u16string_view startStamp,
                                      std::u16string_view endStamp);

// 4061 signature for the in-play web link; field 2 of its one-line reply.
std::u16string InPlaySignatureRequest(const Credentials& user);

// 5001 outright and index boards.
std::u16string OutrightBoardRequest(const Credentials& user);

// 5002 outright or index selections of one market (market id padded to 10 characters).
std::u16string OutrightOddsRequest(const Credentials& user, std::u16string_view marketId);

}  // namespace ludora
