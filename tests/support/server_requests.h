// Parameters of the demo service's requests as the client packs them: bet item ids padded to
// ten digits, odds codes, amounts, and the 23 fields of a registration.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/wire.h"

namespace ludora::demo::testing {

// A bet item id as ten digits.
inline std::string Pad(const std::string& id) {
    return std::string(10 - std::min<std::size_t>(10, id.size()), '0') + id;
}

// A number in `width` digits, zeros in front.
inline std::string Digits(long value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*ld", width, value);
    return text;
}

// Net odds as the reply shows them ("0.950") to the odds code of a bet: thousandths in
// `width` digits, moved by `shift` thousandths.
inline std::string OddsCode(const std::string& net, int shift = 0, int width = 8) {
    return Digits(std::lround(std::stod(net) * 1000) + shift, width);
}

// A money text ("12.34") in cents.
inline long Cents(const std::string& money) {
    return std::lround(std::stod(money) * 100);
}

// A registration (request 2022): the entries of the form, and the signature the client
// computes unless a test forges one.
struct Enrolment {
    Enrolment(std::string userName, std::string loginPassword, std::string nickName)
        : user(std::move(userName)),
          password(std::move(loginPassword)),
          nick(std::move(nickName)) {}

    std::string user;
    std::string password;
    std::string nick;
    std::string email = "player.one+bet@mail.example.com";
    std::string withdrawPassword = "2468";
    std::string phone = "15912345678";
    std::string vendor = "V1";
    std::optional<std::string> signature;

    std::vector<std::string> Params() const {
        std::vector<std::string> p(23);
        p[0] = user;
        p[1] = password;
        p[2] = nick;
        p[3] = email;
        p[4] = withdrawPassword;
        p[6] = phone;
        p[9] = signature.value_or(RegistrationSignature(Utf8ToGbk(user), Utf8ToGbk(password)));
        p[22] = vendor;
        return p;
    }
};

}  // namespace ludora::demo::testing
