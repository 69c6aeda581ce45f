// The outright and index bet dialog: loads the selections of one market (5002), builds one
// check-box option per selection, and sends a bet (3050) on the one picked.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "betentry/correct_score_dlg.h"
#include "ui/window.h"

namespace ludora {

// One selection of the selection reply.
struct OutrightItem {
    std::u16string key;
    std::u16string name;
    std::u16string betItemId;
    std::u16string netOdds;
    std::u16string shownOdds;  // net odds plus 1, "%.3f"
};

// The selections of market `marketId` in a 5002 reply, in reply order; lines of other markets
// and of fewer than 9 fields are passed over. Every selection keeps its own key: the second
// line with key "3" is keyed "3#2", the third "3#3". False with `error` set when the reply
// holds no list ("暂无数据!", the server's text, "暂无数据").
bool ParseOutrightItems(std::u16string_view reply, std::u16string_view marketId,
                        std::vector<OutrightItem>& items, std::u16string& error);

class CSelectPKGJZSDlg : public WindowImplBase {
public:
    CSelectPKGJZSDlg();

    std::u16string GetSkinFile() override { return m_strXml; }
    LPCTSTR GetWindowClassName() const override { return u"CSelectPKGJZSDlg"; }
    void Notify(TNotifyUI& msg) override;
    // Enter confirms, Escape cancels.
    bool OnKey(const KeyChord& key) override { return ConfirmCancelKeys().Dispatch(*this, key); }

    // Set by the opener before the modal run.
    std::u16string m_marketId;
    std::u16string m_marketTitle;

    // Selection key -> kEntryName, kEntryBetItemId, kEntryNetOdds, kEntryShownOdds.
    std::map<std::u16string, std::map<int, std::u16string>> m_items;

private:
    void LoadItems();
    void AddOption(const OutrightItem& item);
    void PlaceBet();
    // "可赢 X 元" for the amount typed on the option picked, as they change.
    void ShowReturn();

    std::u16string m_strXml;
};

}  // namespace ludora
