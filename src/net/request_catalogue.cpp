/*
 * Builds the query strings sent to the betting endpoint and decides whether a request changes
 * server state. Every request goes through the local Request builder: endpoint, "?", a group name,
 * a fixed language, the subject ID, then usually user name, password and the "txtPara" parameters
 * joined by literal "|" separators. Values pass through EncodeQueryValue while separators stay
 * literal, so a "|" or "&" inside a value cannot shift fields or parameters. ChangesState and
 * RequestChangesState classify a request by its subject ID and count anything they do not
 * recognise as changing state.
 */
#include "net/request_catalogue.h"

#include <string>

#include "base/text.h"

namespace ludora {
namespace {

constexpr std::u16string_view kEndpoint = u"/betengine/ZOReroro220.dll";
// 2004 and 2014 have always gone to the capitalised path; the server may tell them apart by
// it, so they keep it.
constexpr std::u16string_view kEndpointCapitalised = u"/BetEngine/ZOReroro220.dll";

// The customer-service chat's endpoint (POST, form bodies).
constexpr std::u16string_view kChatEndpoint = u"/cms/cms_service.aspx";

// Group names placed right after "?". RequestChangesState ignores them and judges only by endpoint
// and subject ID.
constexpr std::u16string_view kQuery = u"DATA_QUERY";
constexpr std::u16string_view kUpdate = u"DATA_UPDATE";
constexpr std::u16string_view kTrans = u"DATA_TRANS";
constexpr std::u16string_view kAcquire = u"DATA_ACQUIRE";

// The unreserved characters of URL encoding. These bytes are sent as they are, and every other
// byte is percent-encoded.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Builds one request: the fixed head, then values (encoded) and separators (literal).
class Request {
public:
    // Every request starts with the same head. For 1001 it reads
    // endpoint?DATA_ACQUIRE&txtLanguage=1&txtSubjectID=1001.
    Request(std::u16string_view endpoint, std::u16string_view group, int subjectId) {
        m_text.reserve(160);
        m_text += endpoint;
        m_text += u'?';
        m_text += group;
        m_text += u"&txtLanguage=1&txtSubjectID=";
        Number(subjectId);
    }

    // "&txtUserName=...&txtPwd=...&txtPara=", after which the parameters follow.
    Request& User(std::u16string_view name, std::u16string_view password) {
        m_text += u"&txtUserName=";
        // Name and password are encoded, so an "&" in a password becomes %26 instead of starting a
        // new parameter.
        Value(name);
        m_text += u"&txtPwd=";
        Value(password);
        // Everything appended after this is part of the txtPara value.
        m_text += u"&txtPara=";
        return *this;
    }
    Request& User(const Credentials& user) { return User(user.userName, user.password); }

    Request& Value(std::u16string_view value) {
        m_text += EncodeQueryValue(value);
        return *this;
    }
    Request& Number(long long value) {
        // std::to_string gives ASCII digits with a leading "-" for negatives, so -1 becomes "-1"
        // and numbers are never percent-encoded.
        m_text += AsciiToUtf16(std::to_string(value));
        return *this;
    }
    // Text of the template itself: "|" separators and fixed fields.
    Request& Literal(std::u16string_view text) {
        m_text += text;
        return *this;
    }

    // Moves the text out and leaves the builder's string unspecified, so Take must be the last
    // call on a builder.
    std::u16string Take() { return std::move(m_text); }

private:
    std::u16string m_text;
};

std::u16string OneValue(std::u16string_view endpoint, std::u16string_view group, int subjectId,
                        const Credentials& user, std::u16string_view value) {
    // Used by requests whose txtPara is exactly one encoded value.
    return Request(endpoint, group, subjectId).User(user).Value(value).Take();
}

std::u16string TwoValues(int subjectId, const Credentials& user, std::u16string_view first,
                         std::u16string_view second) {
    // Always uses the lower-case endpoint and the query group, with the two values joined by a
    // literal "|".
    return Request(kEndpoint, kQuery, subjectId)
        .User(user)
        .Value(first)
        .Literal(u"|")
        .Value(second)
        .Take();
}

std::u16string NoValue(std::u16string_view group, int subjectId, const Credentials& user) {
    // Leaves txtPara empty, so the request ends with "&txtPara=".
    return Request(kEndpoint, group, subjectId).User(user).Take();
}

// "1|id|odds|1|00000001|amount|0": one leg, one bet type, the single-bet type mask.
std::u16string OneLegBet(int subjectId, const Credentials& user, std::u16string_view betItemId,
                         std::u16string_view oddsCode, std::u16string_view amount) {
    // SingleBetRequest and OutrightBetRequest share this body and differ only in the subject ID.
    return Request(kEndpoint, kTrans, subjectId)
        .User(user)
        .Literal(u"1|")
        .Value(betItemId)
        .Literal(u"|")
        .Value(oddsCode)
        .Literal(u"|1|00000001|")
        .Value(amount)
        .Literal(u"|0")
        .Take();
}

}  // namespace

std::u16string EncodeQueryValue(std::u16string_view value) {
    bool plain = true;
    for (char16_t c : value) {
        // Units from 0x80 upward fail the test before the cast, so the cast's truncation cannot
        // make a wide character look unreserved.
        if (c >= 0x80 || !IsUnreserved(static_cast<unsigned char>(c))) {
            plain = false;
            break;
        }
    }
    if (plain) {
        // A value made only of unreserved ASCII is returned unchanged and skips the conversion.
        return std::u16string(value);
    }
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    const std::string bytes = Utf16ToGbk(value);
    std::u16string out;
    out.reserve(bytes.size() * 3);
    // Each converted byte is either kept, when unreserved, or written as "%" and two upper-case
    // hex digits: a space becomes "%20" and byte 0xD6 becomes "%D6". Three units a byte cover the
    // worst case.
    for (char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        if (IsUnreserved(c)) {
            out += static_cast<char16_t>(c);
        } else {
            out += u'%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::u16string HeartbeatRequest() {
    // Heartbeat and probe have no user section, so the text ends at the subject ID.
    return Request(kEndpoint, kAcquire, 1001).Take();
}

std::u16string ServerProbeRequest() {
    return Request(kEndpoint, kAcquire, 1002).Take();
}

std::u16string DeleteMessageRequest(const Credentials& user, std::u16string_view messageId) {
    return OneValue(kEndpoint, kUpdate, 2002, user, messageId);
}

std::u16string ChangeAccountRequest(const Credentials& user, const AccountChange& change) {
    // Twenty fields: 0 to 3 and 5 filled, the rest empty.
    return Request(kEndpointCapitalised, kUpdate, 2004)
        .User(user)
        .Value(change.withdrawalPassword)
        .Literal(u"|")
        .Value(change.newLoginPassword)
        .Literal(u"|")
        .Value(change.newWithdrawalPassword)
        .Literal(u"|")
        .Value(change.email)
        .Literal(u"||")
        .Value(change.mobile)
        .Literal(u"||||||||||||||")
        .Take();
}

std::u16string WithdrawMarketRequest(const Credentials& user, std::u16string_view marketId) {
    return OneValue(kEndpointCapitalised, kUpdate, 2014, user, marketId);
}

std::u16string PasswordResetRequest(std::u16string_view userName) {
    // Sends the user name with an empty password and an empty txtPara, ending "&txtPwd=&txtPara=".
    return Request(kEndpoint, kUpdate, 2016).User(userName, u"").Take();
}

std::u16string CheckUserNameRequest(std::u16string_view userName) {
    // The name checks send empty credentials and put the name in txtPara, followed by a fixed
    // "|0".
    return Request(kEndpoint, kUpdate, 2020).User(u"", u"").Value(userName).Literal(u"|0").Take();
}

std::u16string CheckNicknameRequest(std::u16string_view nickname) {
    return Request(kEndpoint, kUpdate, 2021).User(u"", u"").Value(nickname).Literal(u"|0").Take();
}

std::u16string RegisterRequest(const Registration& r) {
    // Twenty-three fields: 0 to 4, 6, 9 (signature) and 22 (vendor code) filled.
    return Request(kEndpoint, kUpdate, 2022)
        .User(u"", u"")
        .Value(r.userName)
        .Literal(u"|")
        .Value(r.loginPassword)
        .Literal(u"|")
        .Value(r.nickname)
        .Literal(u"|")
        .Value(r.email)
        .Literal(u"|")
        .Value(r.withdrawalPassword)
        .Literal(u"||")
        .Value(r.mobile)
        .Literal(u"|||")
        .Value(r.signature)
        .Literal(u"|||||||||||||")
        .Value(r.vendorCode)
        .Take();
}

std::u16string LoginRequest(const Credentials& user, std::u16string_view vendorCode,
                            std::u16string_view machineId) {
    return Request(kEndpoint, kTrans, 3001)
        .User(user)
        .Value(vendorCode)
        .Literal(u"|")
        .Value(machineId)
        .Take();
}

std::u16string OpenMarketRequest(const Credentials& user, std::u16string_view matchId,
                                 int outcomeCount, int stake, std::u16string_view betItemIds,
                                 std::u16string_view oddsCodes) {
    // The two counts are written as plain digits. The id and odds lists each go in as one encoded
    // value, so any character outside the unreserved set inside them, a comma for instance, is
    // percent-encoded.
    return Request(kEndpoint, kTrans, 3008)
        .User(user)
        .Value(matchId)
        .Literal(u"|")
        .Number(outcomeCount)
        .Literal(u"|")
        .Number(stake)
        .Literal(u"|")
        .Value(betItemIds)
        .Literal(u"|")
        .Value(oddsCodes)
        .Take();
}

std::u16string TakeOfferRequest(const Credentials& user, std::u16string_view betItemId,
                                int amount) {
    return Request(kEndpoint, kTrans, 3009)
        .User(user)
        .Value(betItemId)
        .Literal(u"|")
        .Number(amount)
        .Take();
}

std::u16string ParlayBetRequest(const Credentials& user, const ParlayBet& bet) {
    // Six fields and a closing "|0": both counts as digits, and the id, odds, mask and amount
    // lists each as one encoded value.
    return Request(kEndpoint, kTrans, 3010)
        .User(user)
        .Number(static_cast<long long>(bet.entryCount))
        .Literal(u"|")
        .Value(bet.betItemIds)
        .Literal(u"|")
        .Value(bet.oddsCodes)
        .Literal(u"|")
        .Number(bet.typeCount)
        .Literal(u"|")
        .Value(bet.typeMasks)
        .Literal(u"|")
        .Value(bet.amounts)
        .Literal(u"|0")
        .Take();
}

std::u16string SingleBetRequest(const Credentials& user, std::u16string_view betItemId,
                                std::u16string_view oddsCode, std::u16string_view amount) {
    return OneLegBet(3010, user, betItemId, oddsCode, amount);
}

std::u16string OutrightBetRequest(const Credentials& user, std::u16string_view betItemId,
                                  std::u16string_view oddsCode, std::u16string_view amount) {
    return OneLegBet(3050, user, betItemId, oddsCode, amount);
}

std::u16string MessageListRequest(const Credentials& user) {
    return NoValue(kQuery, 4002, user);
}

std::u16string AccountRecordsRequest(const Credentials& user, std::u16string_view startStamp,
                                     std::u16string_view endStamp) {
    return Request(kEndpoint, kQuery, 4011)
        .User(user)
        .Value(startStamp)
        .Literal(u"|")
        .Value(endStamp)
        .Literal(u"|0")
        .Take();
}

std::u16string UserInfoRequest(const Credentials& user, std::u16string_view vendorCode,
                               std::u16string_view machineId) {
    return TwoValues(4012, user, vendorCode, machineId);
}

bool IsSettledList(BetRecordList list) {
    // Only the five settled lists give true; every other value gives false.
    switch (list) {
        case BetRecordList::kSettledSingle:
        case BetRecordList::kSettledParlay:
        case BetRecordList::kSettledOutright:
        case BetRecordList::kSettledPeer:
        case BetRecordList::kSettledOpened:
            return true;
        default:
            return false;
    }
}

std::u16string BetRecordListRequest(const Credentials& user, BetRecordList list) {
    // The list's enum value is used directly as the subject ID.
    return NoValue(kQuery, static_cast<int>(list), user);
}

std::u16string BetRecordListRequest(const Credentials& user, BetRecordList list,
                                    std::u16string_view startStamp, std::u16string_view endStamp) {
    // Same subject as the one above, with a start and an end stamp as txtPara.
    return TwoValues(static_cast<int>(list), user, startStamp, endStamp);
}

std::u16string OpenMarketMatchesRequest(const Credentials& user, int betKind) {
    return Request(kEndpoint, kQuery, 4016).User(user).Number(betKind).Take();
}

std::u16string PeerBoardRequest(const Credentials& user, int betKind) {
    return Request(kEndpoint, kQuery, 4017).User(user).Number(betKind).Take();
}

std::u16string PeerBoardInitialRequest(const Credentials& user) {
    // Sends a fixed "1" where PeerBoardRequest sends the bet kind's digits; both use subject 4017.
    return Request(kEndpoint, kQuery, 4017).User(user).Literal(u"1").Take();
}

std::u16string OddsHistoryRequest(const Credentials& user, std::u16string_view matchId,
                                  std::u16string_view betKind) {
    return TwoValues(4022, user, matchId, betKind);
}

std::u16string RecentSixRequest(const Credentials& user, std::u16string_view matchId,
                                bool homeTeam) {
    return TwoValues(4023, user, matchId, homeTeam ? u"1" : u"0");
}

std::u16string RecentThreeRequest(const Credentials& user, std::u16string_view matchId,
                                  bool homeTeam) {
    return TwoValues(4024, user, matchId, homeTeam ? u"1" : u"0");
}

std::u16string MatchResultsRequest(const Credentials& user, std::u16string_view startStamp,
                                   std::u16string_view endStamp) {
    return TwoValues(4025, user, startStamp, endStamp);
}

std::u16string MatchForecastRequest(const Credentials& user) {
    // Reuses the results subject 4025 with "-1|-1" in place of the two stamps.
    return Request(kEndpoint, kQuery, 4025).User(user).Literal(u"-1|-1").Take();
}

std::u16string MatchHistoryRequest(const Credentials& user, std::u16string_view matchId) {
    return OneValue(kEndpoint, kQuery, 4026, user, matchId);
}

std::u16string MarketListRequest(const Credentials& user, int betKind) {
    // The bet kind is followed by two fixed zero fields.
    return Request(kEndpoint, kQuery, 4027).User(user).Number(betKind).Literal(u"|0|0").Take();
}

std::u16string CorrectScoreOddsRequest(const Credentials& user, std::u16string_view matchId) {
    // The leading "1|" and trailing "|0|0" are fixed; only the match id varies.
    return Request(kEndpoint, kQuery, 4028)
        .User(user)
        .Literal(u"1|")
        .Value(matchId)
        .Literal(u"|0|0")
        .Take();
}

std::u16string OpenMarketOutcomesRequest(const Credentials& user, std::u16string_view matchId) {
    return OneValue(kEndpoint, kQuery, 4032, user, matchId);
}

std::u16string OutrightResultsRequest(const Credentials& user, std::u16string_view startStamp,
                                      std::u16string_view endStamp) {
    return TwoValues(4040, user, startStamp, endStamp);
}

std::u16string InPlaySignatureRequest(const Credentials& user) {
    return NoValue(kQuery, 4061, user);
}

std::u16string OutrightBoardRequest(const Credentials& user) {
    // Sends fixed parameters only; no value from the caller beyond the credentials.
    return Request(kEndpoint, kQuery, 5001).User(user).Literal(u"2|0|0").Take();
}

std::u16string OutrightOddsRequest(const Credentials& user, std::u16string_view marketId) {
    return Request(kEndpoint, kQuery, 5002)
        .User(user)
        .Literal(u"1|")
        .Value(marketId)
        .Literal(u"|0|0")
        .Take();
}

bool ChangesState(int subjectId) {
    // Read-only subjects are listed explicitly, and the default returns true, so an ID missing
    // from this list counts as one that changes something.
    switch (subjectId) {
        case 1001:  // heartbeat
        case 1002:  // server probe
        case 2020:  // is the user name free
        case 2021:  // is the nickname free
        case 3001:  // login
        case 4002:
        case 4011:
        case 4012:
        case 4015:
        case 4016:
        case 4017:
        case 4018:
        case 4019:
        case 4020:
        case 4021:
        case 4022:
        case 4023:
        case 4024:
        case 4025:
        case 4026:
        case 4027:
        case 4028:
        case 4029:
        case 4030:
        case 4032:
        case 4040:
        case 4050:
        case 4051:
        case 4054:
        case 4061:
        case 5001:
        case 5002:
            return false;
        default:
            // 2002, 2004, 2014, 2016, 2022, 3008, 3009, 3010, 3050, and anything unknown.
            return true;
    }
}

bool RequestChangesState(std::u16string_view verb, std::u16string_view path,
                         std::u16string_view body) {
    const std::size_t query = path.find(u'?');
    // The part before "?" picks the endpoint. Both spellings of the betting endpoint must match
    // exactly, and any other case mix falls through to the verb check.
    const std::u16string_view where = path.substr(0, query);
    if (where == kEndpoint || where == kEndpointCapitalised) {
        constexpr std::u16string_view kSubject = u"&txtSubjectID=";
        // The subject may appear anywhere in the path. A betting request without one counts as
        // changing state.
        const std::size_t at = path.find(kSubject);
        if (at == std::u16string_view::npos) {
            return true;
        }
        std::size_t i = at + kSubject.size();
        const std::size_t first = i;
        int subjectId = 0;
        // At most six digits are read, which keeps the int far from overflow. For
        // "&txtSubjectID=4012&txtUserName=" the loop stops at "&" with 4012.
        while (i < path.size() && path[i] >= u'0' && path[i] <= u'9' && i - first < 6) {
            subjectId = subjectId * 10 + (path[i] - u'0');
            ++i;
        }
        const bool longer = i < path.size() && path[i] >= u'0' && path[i] <= u'9';
        // No digits, or a seventh digit, counts as changing state. For "12345678" the loop reads
        // 123456, sees "7", and returns true.
        return i == first || longer || ChangesState(subjectId);
    }
    if (verb == u"POST") {
        // Other POST requests count as changing state, except chat bodies starting with
        // "Type=Get&". Other verbs off the betting endpoint count as read-only.
        return !(where == kChatEndpoint && body.starts_with(u"Type=Get&"));
    }
    return false;
}

}  // namespace ludora
