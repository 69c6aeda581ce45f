// The bet records dialog as a host of its ten lists, without a modal run: tests hand replies
// to a list and read its rows.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <functional>
#include <string>
#include <vector>

#include "base/text.h"
#include "records/bet_record_dlg.h"
#include "ui/paint_manager.h"

namespace ludora::testing {

// Runs `f` from the event loop once the current step is over. A modal window opened from a
// driver's step cannot be driven by the driver; one opened from here can.
inline void Later(std::function<void()> f) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}

inline void UseRecordsSkin() {
    CPaintManagerUI::SetResourcePath(u"" LUDORA_SKIN_DIR);
}

// "a|b|c" from UTF-8 parts.
inline std::string Fields(const std::vector<std::string>& parts) {
    std::string line;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        line += (i == 0 ? "" : "|") + parts[i];
    }
    return line;
}

// A reply line of `count` fields, empty but for the ones given.
inline std::string Line(std::size_t count,
                        const std::vector<std::pair<std::size_t, std::string>>& set) {
    std::vector<std::string> parts(count);
    for (const auto& [index, text] : set) {
        parts.at(index) = text;
    }
    return Fields(parts);
}

inline std::u16string Reply(const std::vector<std::string>& lines) {
    std::string text = "1|" + std::to_string(lines.size());
    for (const std::string& line : lines) {
        text += "\n" + line;
    }
    return Utf8ToUtf16(text);
}

class RecordsHost {
public:
    RecordsHost() {
        UseRecordsSkin();
        m_dialog.Create(nullptr, u"投注记录", UI_WNDSTYLE_DIALOG, WS_EX_WINDOWEDGE);
        CPaintManagerUI& pm = m_dialog.GetPaintManager();
        const auto& places = RecordListPlaces();
        for (std::size_t page = 0; page < places.size(); ++page) {
            RecordListSetup setup;
            setup.owner = m_dialog.GetHWND();
            setup.list = dynamic_cast<CListUI*>(pm.FindControl(places[page].listName));
            setup.summary = pm.FindControl(u"lblSum");
            setup.user = {u"u1", u"p1"};
            m_dialog.ListAt(page).Setup(setup);
        }
    }
    ~RecordsHost() { m_dialog.Close(IDOK); }

    CBRBase& List(std::size_t page) { return m_dialog.ListAt(page); }
    // Parses `reply` into the list of `page` after emptying it, as a query does.
    int Parse(std::size_t page, const std::u16string& reply, std::u16string& error) {
        CBRBase& list = List(page);
        list.List()->RemoveAll();
        return list.ParseReply(reply, error);
    }
    int Rows(std::size_t page) { return List(page).List()->GetCount(); }
    // The column texts of a text row.
    std::vector<std::u16string> Texts(std::size_t page, int row) {
        auto* r = dynamic_cast<CListTextElementUI*>(List(page).List()->GetItemAt(row));
        std::vector<std::u16string> texts;
        for (int c = 0; r != nullptr && r->GetText(c) != nullptr; ++c) {
            texts.emplace_back(r->GetText(c));
        }
        return texts;
    }
    // The colour of its own of a text row's column (0: the list's).
    DWORD Colour(std::size_t page, int row, int column) {
        auto* r = dynamic_cast<CListTextElementUI*>(List(page).List()->GetItemAt(row));
        return r != nullptr ? r->GetTextColor(column) : 0;
    }
    // The text of a named control in a template row.
    std::u16string Cell(std::size_t page, int row, std::u16string_view name) {
        auto* r = dynamic_cast<CContainerUI*>(List(page).List()->GetItemAt(row));
        CControlUI* c = r != nullptr ? r->FindSubControl(name) : nullptr;
        return c != nullptr ? c->GetText() : u"<missing>";
    }
    CBetRecordDlg& Dialog() { return m_dialog; }

private:
    CBetRecordDlg m_dialog;
};

}  // namespace ludora::testing
