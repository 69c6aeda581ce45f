// Pictures of the records windows with the demo service's week of records for the demo user:
// the ten pages of the bet records, the details of a parlay and of an opened market, unsettled
// and settled, and the account records. They only save PNGs under the shots folder for people
// to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "demo_bets.h"
#include "records/account_records_dlg.h"
#include "records/bet_record_dlg.h"
#include "records_host.h"
#include "ui/message_box_recorder.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::ClickControl;
using testing::DemoService;

SYSTEMTIME LocalDay(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    SYSTEMTIME day;
    day.wYear = local.tm_year + 1900;
    day.wMonth = local.tm_mon + 1;
    day.wDay = local.tm_mday;
    day.wHour = 12;
    return day;
}

class RecordsScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        testing::UseRecordsSkin();
        ASSERT_TRUE(m_service.started()) << m_service.error();
        DemoService::LogInDemoUser();
        std::filesystem::create_directories(LUDORA_TEST_OUT);
        // Six days back from the demo clock: the longest range the dialogs accept.
        m_to = m_service.server().GetClock().Now();
        m_from = m_to - 6 * 86400;
    }

    void SetRange(WindowImplBase& w) {
        CPaintManagerUI& pm = w.GetPaintManager();
        static_cast<CDateTimeUI*>(pm.FindControl(u"dtFrom"))->SetTime(LocalDay(m_from));
        static_cast<CDateTimeUI*>(pm.FindControl(u"dtTo"))->SetTime(LocalDay(m_to));
    }

    static void Shoot(WindowImplBase& w, const std::string& file) {
        testing::RunEventsFor(50);
        EXPECT_TRUE(testing::SaveWindowShot(w, std::string(LUDORA_TEST_OUT) + file)) << file;
    }

    // Shows page `page`, its settled range set to the week, and queries it.
    void Show(CBetRecordDlg& dlg, std::size_t page) {
        ASSERT_TRUE(ClickControl(dlg, RecordListPlaces()[page].tabButton));
        if (dlg.ListAt(page).IsSettled()) {
            SetRange(dlg);
            ASSERT_TRUE(ClickControl(dlg, u"btnQuery"));
        }
    }

    testing::MessageBoxRecorder m_boxes;
    DemoService m_service;
    std::int64_t m_from = 0;
    std::int64_t m_to = 0;
};

TEST_F(RecordsScreenshots, TheTenPages) {
    testing::ModalDriver driver;
    driver.When(u"CBetRecordDlg", [&](WindowImplBase& w) {
        auto& dlg = static_cast<CBetRecordDlg&>(w);
        const auto& places = RecordListPlaces();
        for (std::size_t page = 0; page < places.size(); ++page) {
            Show(dlg, page);
            EXPECT_GT(dlg.ListAt(page).List()->GetCount(), 0) << page;
            Shoot(dlg, "records-" + Utf16ToUtf8(places[page].listName) + ".png");
        }
        w.Close(IDOK);
    });
    CBetRecordDlg dialog;
    RunDialog(dialog, nullptr, u"投注记录");
    EXPECT_EQ(driver.Pending(), 0u);
}

TEST_F(RecordsScreenshots, TheDetailsOfEachKind) {
    // Parlays and opened markets, unsettled and settled: the record with the most lines.
    for (std::size_t page : {2u, 3u, 8u, 9u}) {
        const std::string file =
            "records-detail-" + Utf16ToUtf8(RecordListPlaces()[page].listName) + ".png";
        testing::ModalDriver driver;
        driver.When(u"CBetRecordDlg", [&](WindowImplBase& w) {
            auto& dlg = static_cast<CBetRecordDlg&>(w);
            Show(dlg, page);
            CListUI* list = dlg.ListAt(page).List();
            const auto& details = static_cast<CBRDetailBase&>(dlg.ListAt(page)).Details();
            int best = -1;
            std::size_t most = 0;
            for (int row = 0; row < list->GetCount(); ++row) {
                auto* r = static_cast<CContainerUI*>(list->GetItemAt(row));
                auto it = details.find(r->FindSubControl(u"lblBRID")->GetText());
                if (it != details.end() && it->second.size() > most) {
                    most = it->second.size();
                    best = row;
                }
            }
            ASSERT_GE(best, 0) << file;
            testing::Later([list, best] {
                ClickControl(testing::ShowListRowControl(list, best, u"btnDetail"));
            });
        });
        driver.When(u"CBetRecordDetailDlg", [&](WindowImplBase& w) {
            Shoot(w, file);
            w.Close(IDOK);
        });
        driver.When(u"CBetRecordDlg", [](WindowImplBase& w) { w.Close(IDOK); });
        CBetRecordDlg dialog;
        RunDialog(dialog, nullptr, u"投注记录");
        EXPECT_EQ(driver.Pending(), 0u) << file;
    }
}

TEST_F(RecordsScreenshots, TheAccountRecords) {
    testing::ModalDriver driver;
    driver.When(u"CAccountRecordsDlg", [&](WindowImplBase& w) {
        SetRange(w);
        ASSERT_TRUE(ClickControl(w, u"btnQuery"));
        Shoot(w, "records-account.png");
        w.Close(IDOK);
    });
    CAccountRecordsDlg dialog;
    RunDialog(dialog, nullptr, u"查账");
    EXPECT_EQ(driver.Pending(), 0u);
}

}  // namespace
}  // namespace ludora
