// The account records: the movements of the user's account over at most seven days, with the
// balance line. Every query also refreshes the balances of the user context.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/list_rows.h"
#include "ui/window.h"

namespace ludora {

// One movement of the account as its row shows it: time, kind, amount, the balance after it and
// the serial number; `amount` colours the amount.
struct AccountMovement {
    std::array<std::u16string, 5> texts;
    double amount = 0;
};

// The movements of a 4011 reply (lines of fewer than five fields are passed over); nothing,
// with `error` saying why, when the reply is refused.
std::optional<std::vector<AccountMovement>> ReadAccountMovements(std::u16string_view reply,
                                                                 std::u16string& error);

// The balances of a 4012 reply, as the server writes them.
struct AccountBalances {
    std::u16string balance;
    std::u16string frozen;
};
std::optional<AccountBalances> ReadAccountBalances(std::u16string_view reply,
                                                   std::u16string& error);

class CAccountRecordsDlg : public WindowImplBase {
public:
    CAccountRecordsDlg();

    std::u16string GetSkinFile() override { return m_strXml; }
    LPCTSTR GetWindowClassName() const override { return u"CAccountRecordsDlg"; }
    void Notify(TNotifyUI& msg) override;

    // The movements of a 4011 reply into "listAR": 1, or 0 with `error` saying why.
    int ParseMovements(const std::u16string& reply, std::u16string& error);
    // A 4012 reply into the user context's balances and the balance line.
    int ReadBalances(const std::u16string& reply, std::u16string& error);

private:
    void Init();
    void Query();
    void ShowBalanceLine();

    std::u16string m_strXml;
    // The movements shown: the list makes controls only for those in view.
    CListRows m_rows;
};

}  // namespace ludora
