// Notifications dispatched by the sender's name.
#include "ui/notify_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ludora {
namespace {

// Records each handler call as a string, so a case can compare exactly what ran.
struct Window {
    std::vector<std::string> heard;
    void Save() { heard.push_back("save"); }
    // Records the notification type, so a click gives "named click".
    void Named(TNotifyUI& msg) {
        heard.push_back("named " + std::string(msg.sType.begin(), msg.sType.end()));
    }
};

TEST(NotifyMap, RunsTheHandlerOfTheSendersNameOnlyForItsKind) {
    // Covers each handler form shown: a member with or without the message, one lambda for two
    // names, and a lambda that reads the message.
    static const ClickMap<Window> kClicks{
        {u"btnSave", &Window::Save},
        {u"btnNamed", &Window::Named},
        {{u"btnA", u"btnB"}, [](Window& w) { w.heard.push_back("a or b"); }},
        {u"btnWhich",
         [](Window& w, TNotifyUI& msg) {
             w.heard.push_back(msg.pSender->GetName() == u"btnWhich" ? "which" : "?");
         }},
    };
    struct Case {
        const char16_t* type;
        const char16_t* sender;  // nullptr: no sender
        // Whether Dispatch should report the message as handled; when it is false, nothing may be
        // heard.
        bool handled;
        const char* heard;
    } cases[] = {
        {u"click", u"btnSave", true, "save"},   {u"click", u"btnNamed", true, "named click"},
        {u"click", u"btnA", true, "a or b"},    {u"click", u"btnB", true, "a or b"},
        {u"click", u"btnWhich", true, "which"}, {u"click", u"btnOther", false, ""},
        {u"itemselect", u"btnSave", false, ""}, {u"click", nullptr, false, ""},
    };
    for (const Case& c : cases) {
        Window w;
        CControlUI sender;
        TNotifyUI msg;
        msg.sType = c.type;
        if (c.sender != nullptr) {
            sender.SetName(c.sender);
            msg.pSender = &sender;
        }
        EXPECT_EQ(kClicks.Dispatch(w, msg), c.handled) << (c.sender ? "sender" : "none");
        EXPECT_EQ(w.heard,
                  c.handled ? std::vector<std::string>{c.heard} : std::vector<std::string>{});
    }
    // Handles also matches names given inside a group.
    EXPECT_TRUE(kClicks.Handles(u"btnB"));
    EXPECT_FALSE(kClicks.Handles(u"btnOther"));
}

TEST(NotifyMap, OtherKindsOfNotification) {
    // The map's kind is given first, so only "return" notifications from editName run Save; a
    // click from that same control is ignored.
    static const NotifyMap<Window> kReturns{u"return", {{u"editName", &Window::Save}}};
    Window w;
    CControlUI edit;
    edit.SetName(u"editName");
    TNotifyUI msg;
    msg.pSender = &edit;
    msg.sType = u"click";
    EXPECT_FALSE(kReturns.Dispatch(w, msg));
    msg.sType = u"return";
    EXPECT_TRUE(kReturns.Dispatch(w, msg));
    EXPECT_EQ(w.heard, std::vector<std::string>{"save"});
}

}  // namespace
}  // namespace ludora
