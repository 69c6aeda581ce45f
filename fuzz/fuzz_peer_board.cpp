// Market replies through the peer board's reader and the tree and offers list built from it,
// for every bet kind. Besides crashes it checks what a read promises: a refused reply leaves
// the kind without groups; every group holds matches; every offer shows its odds, stake and
// available amount as numbers; reading the same reply again gives the same groups; the tree
// has a node per group, match and distinct outcome, and the offers list shows exactly the
// offers of the chosen outcome.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "boards/peer_board.h"
#include "fuzz_checks.h"
#include "ui/list.h"
#include "ui/paint_manager.h"

namespace {

using namespace ludora;
using fuzz::IsMoney;
using fuzz::IsOdds;
using fuzz::Require;

// Accepts an optional leading minus followed by one or more decimal digits and nothing else. "120"
// and "-3" pass. "", "-" and "1.5" fail: for "-" the index reaches the end before any digit.
bool IsWhole(std::u16string_view text) {
    std::size_t i = text.starts_with(u'-') ? 1 : 0;
    if (i == text.size()) {
        return false;
    }
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return false;
        }
    }
    return true;
}

// Compares two group lists position by position on event name, date and match count, and within
// each match on offer ids and available texts in order; stakes, odds and selections are not
// compared.
bool SameGroups(const std::vector<PeerEventGroup>& a, const std::vector<PeerEventGroup>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t g = 0; g < a.size(); ++g) {
        if (a[g].eventName != b[g].eventName || a[g].date != b[g].date ||
            a[g].matches.size() != b[g].matches.size()) {
            return false;
        }
        for (std::size_t m = 0; m < a[g].matches.size(); ++m) {
            const auto& x = a[g].matches[m].offers;
            const auto& y = b[g].matches[m].offers;
            if (x.size() != y.size()) {
                return false;
            }
            for (std::size_t o = 0; o < x.size(); ++o) {
                if (x[o].offerId != y[o].offerId || x[o].availableText != y[o].availableText) {
                    return false;
                }
            }
        }
    }
    return true;
}

// The four units of the " RMB" suffix are cut before the number is checked: "25.00 RMB" passes as
// a stake, but the available amount must be whole, so "12.5 RMB" fails there.
void CheckOffers(const PeerOffer& offer) {
    Require(IsOdds(offer.displayedOdds));
    Require(offer.stakeText.ends_with(u" RMB") &&
            IsMoney(std::u16string_view(offer.stakeText).substr(0, offer.stakeText.size() - 4)));
    Require(
        offer.availableText.ends_with(u" RMB") &&
        IsWhole(
            std::u16string_view(offer.availableText).substr(0, offer.availableText.size() - 4)));
}

// Each kind gets its own board, wired to a fresh offers list and tree and sent windowinit before
// any reply is read; m_currentKind decides which slot of m_groups the read fills.
void CheckKind(int kind, const std::u16string& reply) {
    auto tree = std::make_unique<CTreeViewUI>();
    auto offers = std::make_unique<CListUI>();
    CPKWSP board;
    BoardSetup setup;
    setup.controls = {offers.get(), tree.get(), nullptr};
    board.Setup(setup);
    TNotifyUI init;
    init.sType = u"windowinit";
    board.Notify(init);
    board.m_currentKind = kind;

    // A reference into the board, so after the second ParseReply below it shows what that read
    // left.
    const auto& groups = board.m_groups[static_cast<std::size_t>(kind)];
    std::u16string error;
    if (!board.ParseReply(reply, error)) {
        Require(groups.empty() && board.m_sections.empty());
        return;
    }
    Require(reply.starts_with(u"1|"));
    Require(board.m_sections.size() == groups.size());
    for (const PeerEventGroup& group : groups) {
        Require(!group.matches.empty());
        for (const PeerMatch& match : group.matches) {
            for (const PeerOffer& offer : match.offers) {
                CheckOffers(offer);
            }
        }
    }
    // The same reply again is kept as read; read afresh it gives the same groups.
    const std::vector<PeerEventGroup> first = groups;
    Require(board.ParseReply(reply, error) && SameGroups(first, groups));
    // This board gets neither controls nor windowinit, yet its read must give the same groups.
    CPKWSP fresh;
    fresh.m_currentKind = kind;
    Require(fresh.ParseReply(reply, error) &&
            SameGroups(first, fresh.m_groups[static_cast<std::size_t>(kind)]));

    board.BuildList();
    CTreeNodeUI* kindNode = board.m_kindNodes[static_cast<std::size_t>(kind)];
    Require(kindNode != nullptr && kindNode->GetCountChild() == static_cast<int>(groups.size()));
    for (std::size_t g = 0; g < groups.size(); ++g) {
        CTreeNodeUI* eventNode = kindNode->GetChildNode(static_cast<int>(g));
        Require(eventNode->GetCountChild() == static_cast<int>(groups[g].matches.size()));
        for (std::size_t m = 0; m < groups[g].matches.size(); ++m) {
            const std::vector<PeerOffer>& matchOffers = groups[g].matches[m].offers;
            CTreeNodeUI* matchNode = eventNode->GetChildNode(static_cast<int>(m));
            // Distinct selections in first-seen order: offers on A, B, A give [A, B], so the match
            // node must hold two outcome nodes.
            std::vector<std::u16string> selections;
            for (const PeerOffer& offer : matchOffers) {
                if (std::find(selections.begin(), selections.end(), offer.selection) ==
                    selections.end()) {
                    selections.push_back(offer.selection);
                }
            }
            Require(matchNode->GetCountChild() == static_cast<int>(selections.size()));
            // Only the first match of the first group is shown, with its first selection; the
            // offers list must then hold exactly the offers on that selection, 2 for A in the
            // example above.
            if (g == 0 && m == 0 && !selections.empty()) {
                board.ShowOffers(kind, 0, 0, 0, selections.front());
                int shown = 0;
                for (const PeerOffer& offer : matchOffers) {
                    shown += offer.selection == selections.front() ? 1 : 0;
                }
                Require(offers->GetCount() == shown);
            }
        }
    }
}

}  // namespace

// A fixed time zone keeps date texts the same between runs, and the skin path lets the controls
// load their resources.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ludora::fuzz::UseFixedTimeZone();
    CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes are decoded from GBK once, and the same text is read as each of the kinds 1, 2, 3,
    // 6 and 7.
    const std::u16string reply =
        GbkToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    for (int kind : {1, 2, 3, 6, 7}) {
        CheckKind(kind, reply);
    }
    return 0;
}
