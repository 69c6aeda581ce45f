// Saving a page of records as CSV: the bet records (text rows and rows of an item layout) and
// the account records, read back from the file; an empty page, a cancelled dialog and a
// place that cannot be written.
#include "records/record_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>

#include "base/text.h"
#include "records/account_records_dlg.h"
#include "records/bet_record_dlg.h"
#include "records_host.h"
#include "scripted_records.h"
#include "temp_folder.h"
#include "time_zone.h"
#include "ui/file_dialog.h"
#include "ui/modal_driver.h"

namespace ludora {
namespace {

using testing::ClickControl;
using testing::Line;

// The UTF-8 byte order mark that each written file is expected to start with.
constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr const char* kNoon = "45000.5";

// Answers the save dialog for one test with the path set (nothing: cancelled) and records
// what it was asked.
class SaveFileAnswer {
public:
    // Installs a handler that records each request and returns `answer`, keeping the handler it
    // replaced so the destructor can reinstate it; copying is deleted so that the restore happens
    // once.
    SaveFileAnswer() {
        m_previous = SetSaveFileHandler([this](const SaveFileRequest& r) {
            requests.push_back(r);
            return answer;
        });
    }
    ~SaveFileAnswer() { SetSaveFileHandler(std::move(m_previous)); }
    SaveFileAnswer(const SaveFileAnswer&) = delete;
    SaveFileAnswer& operator=(const SaveFileAnswer&) = delete;

    std::optional<std::u16string> answer;
    std::vector<SaveFileRequest> requests;

private:
    SaveFileHandler m_previous;
};

// One unsettled single with the given id, home team and stake; its field 5 shows as the 地点 column,
// and odds of 0.95 show as 1.950.
std::string Single(const std::string& id, const std::string& home, const std::string& stake) {
    return Line(17, {{0, id},
                     {2, stake},
                     {4, kNoon},
                     {5, "网上"},
                     {7, "1"},
                     {9, home},
                     {10, "利物浦"},
                     {13, "0"},
                     {14, "3"},
                     {15, "0.95"},
                     {16, "0"}});
}

// One market, 61, with 1500 opened and 120 taken, which is exported as 1500.00(120.00), plus one
// bet line.
std::string Markets() {
    return "1|2\n" +
           Line(8, {{0, "61"},
                    {1, "0"},
                    {3, "曼城"},
                    {4, "利物浦"},
                    {5, "1500"},
                    {6, kNoon},
                    {7, "120"}}) +
           "\n" + testing::Fields({"61", "3", "0.9", "50"});
}

class RecordExportTest : public ::testing::Test {
protected:
    RecordExportTest() {
        testing::UseRecordsSkin();
        // A name with a comma and quotes, one that would run as a formula, and a plain one.
        m_script.Answer(4054, "1|3\n" + Single("9001", "曼城, \"蓝月亮\"", "100") + "\n" +
                                  Single("9002", "=1+1", "1234.5") + "\n" +
                                  Single("9003", "阿森纳", "50"));
        for (int subject : {4015, 4029, 4030, 4050, 4051, 4018, 4019, 4021}) {
            m_script.Answer(subject, "1|");
        }
        m_script.Answer(4020, Markets());
        // Two account movements for the account dialog. The exported balance is the last field
        // plus the amount: 1000 - 100 = 900.00 and 900 + 250.5 = 1150.50. An empty remark leaves
        // the last column empty.
        m_script.Answer(4011, "1|2\n45000.5|2|-100|AB,12|1000\n45000.75|13|250.5||900");
        m_script.Answer(4012, "1|u1|x|5.5|1234.5|0");
        // Every save is answered with out.csv in the temporary folder unless a test changes the
        // answer.
        m_save.answer = Utf8ToUtf16((m_folder / "out.csv").string());
    }
    template <class Dialog>
    void Run(const char16_t* className, const std::function<void(Dialog&)>& steps) {
        testing::ModalDriver driver;
        driver.When(className, [&](WindowImplBase& window) {
            steps(static_cast<Dialog&>(window));
            window.Close(IDOK);
        });
        Dialog dialog;
        EXPECT_EQ(RunDialog(dialog, nullptr, u"记录"), static_cast<UINT>(IDOK));
        EXPECT_EQ(driver.Pending(), 0u);
    }

    // The file name carries the local day: 1700000000 is already 15 November in Beijing.
    test::TimeZone m_zone{"CST-8"};
    testing::ScriptedRecords m_script;
    // Members are built in declaration order, so the folder exists before m_save, and m_save
    // reinstates the previous handler before the folder goes away.
    test::TempFolder m_folder;
    SaveFileAnswer m_save;
};

TEST_F(RecordExportTest, TheCurrentBetPageIsSavedAsShownWithItsHeader) {
    Run<CBetRecordDlg>(u"CBetRecordDlg", [&](CBetRecordDlg& dlg) {
        // The save request carries a file name of page name plus local day, the csv suffix, and
        // the dialog as owner.
        ASSERT_TRUE(ClickControl(dlg, u"btnExport"));
        ASSERT_EQ(m_save.requests.size(), 1u);
        EXPECT_EQ(m_save.requests[0].fileName, u"投注记录-未结单式-20231115.csv");
        EXPECT_EQ(m_save.requests[0].suffix, u"csv");
        EXPECT_EQ(m_save.requests[0].owner, dlg.GetHWND());
        // Fields with a comma or a quote are wrapped in quotes with inner quotes doubled, a field
        // starting with '=' gets a leading apostrophe, stakes get two decimals, and each row ends
        // in CRLF.
        EXPECT_EQ(m_folder.Read("out.csv"),
                  std::string(kBom) +
                      "比赛,盘口,投注内容,金额,投注时间,地点,注单号,状态\r\n"
                      "\"曼城, \"\"蓝月亮\"\" vs 利物浦\",让球(分)盘,"
                      "\"曼城, \"\"蓝月亮\"\"(让半球) @ 1.950\",100.00,2023-03-15 12:00:00,网上,"
                      "9001,有效\r\n"
                      "'=1+1 vs 利物浦,让球(分)盘,'=1+1(让半球) @ 1.950,1234.50,"
                      "2023-03-15 12:00:00,网上,9002,有效\r\n"
                      "阿森纳 vs 利物浦,让球(分)盘,阿森纳(让半球) @ 1.950,50.00,"
                      "2023-03-15 12:00:00,网上,9003,有效\r\n");
        // A successful save ends with an information box.
        EXPECT_EQ(m_script.boxes.Last().type, static_cast<UINT>(MB_ICONINFORMATION));

        // Rows of an item layout: the details column is left out.
        ASSERT_TRUE(ClickControl(dlg, u"btnWJKP"));
        // The market page is saved to the same path, replacing the singles file.
        ASSERT_TRUE(ClickControl(dlg, u"btnExport"));
        EXPECT_EQ(m_save.requests.back().fileName, u"投注记录-未结开盘-20231115.csv");
        EXPECT_EQ(m_folder.Read("out.csv"),
                  std::string(kBom) +
                      "比赛,盘口,开盘金额(已受注),开盘时间,盘号\r\n"
                      "曼城 vs 利物浦,让球(分)盘,1500.00(120.00),2023-03-15 12:00:00,61\r\n");
        // Keeps a picture of the dialog after the export in the test output folder.
        ASSERT_TRUE(testing::SaveWindowShot(dlg, LUDORA_TEST_OUT "bet-records-export.png"));
    });
}

TEST_F(RecordExportTest, AccountMovementsKeepTheirAmountsAsShown) {
    Run<CAccountRecordsDlg>(u"CAccountRecordsDlg", [&](CAccountRecordsDlg& dlg) {
        // Boxes shown on opening are cleared, so the one box checked below is the export's own.
        m_script.boxes.Clear();
        ASSERT_TRUE(ClickControl(dlg, u"btnExport"));
        ASSERT_EQ(m_save.requests.size(), 1u);
        EXPECT_EQ(m_save.requests[0].fileName, u"查账-20231115.csv");
        EXPECT_EQ(m_folder.Read("out.csv"),
                  std::string(kBom) +
                      "时间,类型,金额,余额,备注\r\n"
                      "2023-03-15 12:00:00,让球盘下注盈亏,-100.00,900.00,"
                      "\"流水号: AB,12\"\r\n"
                      "2023-03-15 18:00:00,过关投注盈亏,250.50,1150.50,\r\n");
        ASSERT_EQ(m_script.boxes.Calls().size(), 1u);
        // The message counts the exported rows, 2 here, and names the chosen path.
        EXPECT_EQ(m_script.boxes.Last().text,
                  u"已导出 2 条记录到 " + Utf8ToUtf16((m_folder / "out.csv").string()));
        ASSERT_TRUE(testing::SaveWindowShot(dlg, LUDORA_TEST_OUT "account-records-export.png"));
    });
}

TEST_F(RecordExportTest, NothingIsWrittenForAnEmptyPageACancelOrAPlaceThatCannotBeWritten) {
    // A path inside a folder that doesn't exist and a read-only file holding "old" give the two
    // places that cannot be written.
    const std::u16string missing = Utf8ToUtf16((m_folder / "gone" / "out.csv").string());
    const std::u16string locked = Utf8ToUtf16((m_folder / "locked.csv").string());
    m_folder.Write("locked.csv", "old");
    m_folder.MakeReadOnly("locked.csv");
    struct Case {
        const char* name;
        const char* singles;
        std::optional<std::u16string> answer;
        std::size_t asked;
        std::u16string box;  // empty: none
    } cases[] = {
        {"empty page", "1|", m_save.answer, 0, u"当前页没有可导出的记录."},
        {"cancelled", nullptr, std::nullopt, 1, u""},
        {"missing folder", nullptr, missing, 1, u"无法保存到 " + missing + u", 请换一个位置再试."},
        {"read-only file", nullptr, locked, 1, u"无法保存到 " + locked + u", 请换一个位置再试."},
    };
    for (const Case& c : cases) {
        // A null singles reply keeps the one set at the end of the previous case, a single row of
        // 阿森纳, so only the first case has an empty page.
        if (c.singles != nullptr) {
            m_script.Answer(4054, c.singles);
        }
        m_save.answer = c.answer;
        m_save.requests.clear();
        Run<CBetRecordDlg>(u"CBetRecordDlg", [&](CBetRecordDlg& dlg) {
            m_script.boxes.Clear();
            ASSERT_TRUE(ClickControl(dlg, u"btnExport"));
        });
        // An empty page fails before the save dialog is asked; the other cases ask once.
        EXPECT_EQ(m_save.requests.size(), c.asked) << c.name;
        if (c.box.empty()) {
            EXPECT_TRUE(m_script.boxes.Calls().empty()) << c.name;
        } else {
            EXPECT_EQ(m_script.boxes.Last().text, c.box) << c.name;
            EXPECT_EQ(m_script.boxes.Last().type, static_cast<UINT>(MB_ICONEXCLAMATION)) << c.name;
        }
        // No case leaves out.csv behind, creates the missing folder or changes the locked file.
        EXPECT_FALSE(m_folder.Exists("out.csv")) << c.name;
        EXPECT_FALSE(m_folder.Exists("gone")) << c.name;
        EXPECT_EQ(m_folder.Read("locked.csv"), "old") << c.name;
        // Refills the singles so that later cases have a page to export.
        m_script.Answer(4054, "1|1\n" + Single("9001", "阿森纳", "50"));
    }
    // Nothing but the locked file is left in the folder: no temporary file of a failed write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace ludora
