// The money of the demo service's store, read with the checks that hold between settlements.
#include "bench/demo_load.h"

namespace ludora::demo::load {

Ledger ReadLedger(Store& store) {
    Ledger m;
    m.balances = store.Scalar(0, "SELECT COALESCE(SUM(balance), 0) FROM accounts");
    m.frozen = store.Scalar(0, "SELECT COALESCE(SUM(frozen), 0) FROM accounts");
    m.stakes = store.Scalar(0, "SELECT COALESCE(SUM(total), 0) FROM bets");
    m.payouts = store.Scalar(0, "SELECT COALESCE(SUM(payout), 0) FROM bets");
    // Every change of a balance is a movement, from an account that starts at nothing.
    m.ledgerBreaks = store.Scalar(
        0,
        "SELECT COUNT(*) FROM accounts a WHERE a.balance != COALESCE((SELECT SUM(amount) FROM "
        "movements v WHERE v.account_id = a.id), 0)");
    m.chainBreaks = store.Scalar(
        0,
        "SELECT COUNT(*) FROM (SELECT balance_before, SUM(amount) OVER (PARTITION BY account_id "
        "ORDER BY id ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING) AS earlier FROM "
        "movements) WHERE balance_before != COALESCE(earlier, 0)");
    // An open market holds its stake; a withdrawn one what its takers may still win.
    m.frozenBreaks = store.Scalar(
        0,
        "SELECT COUNT(*) FROM accounts a WHERE a.frozen != COALESCE((SELECT SUM(CASE k.status "
        "WHEN 0 THEN k.stake WHEN 1 THEN k.liability ELSE 0 END) FROM banker_markets k WHERE "
        "k.account_id = a.id), 0)");
    m.negative = store.Scalar(0, "SELECT COUNT(*) FROM accounts WHERE balance < 0 OR frozen < 0");
    m.overTaken = store.Scalar(0, "SELECT COUNT(*) FROM banker_markets WHERE liability > stake");
    return m;
}

}  // namespace ludora::demo::load
