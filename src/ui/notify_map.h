// Control notifications dispatched by the sender's name. A window keeps one map per kind of
// notification as a function-local static, built once for the window class:
//
//     static const ClickMap<CLoginDlg> kClicks{
//         {u"btnLogin", &CLoginDlg::Login},
//         {{u"btnEventsFilter", u"btnEventsFilter2"}, [](LudoraDlg& w) { w.ShowEventFilter(); }},
//     };
//     if (kClicks.Dispatch(*this, msg)) return;
//
// A handler is a member function or a lambda taking the window, and optionally the
// notification as well.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/control.h"

namespace ludora {

template <class Owner>
class NotifyMap {
public:
    using Handler = std::function<void(Owner&, TNotifyUI&)>;

    struct Entry {
        template <class F>
        Entry(std::u16string_view name, F&& f) : names{name}, handler(Adapt(std::forward<F>(f))) {}
        template <class F>
        Entry(std::initializer_list<std::u16string_view> several, F&& f)
            : names(several), handler(Adapt(std::forward<F>(f))) {}

        std::vector<std::u16string_view> names;
        Handler handler;
    };

    NotifyMap(std::u16string_view type, std::initializer_list<Entry> entries) : m_type(type) {
        for (const Entry& entry : entries) {
            for (std::u16string_view name : entry.names) {
                m_handlers.emplace(std::u16string(name), entry.handler);
            }
        }
    }

    // Runs the handler of the sender's name; false when the notification is of another kind,
    // has no sender, or the map has no handler for the name.
    bool Dispatch(Owner& owner, TNotifyUI& msg) const {
        if (msg.sType != m_type || msg.pSender == nullptr) {
            return false;
        }
        auto it = m_handlers.find(msg.pSender->GetName());
        if (it == m_handlers.end()) {
            return false;
        }
        it->second(owner, msg);
        return true;
    }

    bool Handles(std::u16string_view name) const {
        return m_handlers.count(std::u16string(name)) != 0;
    }

private:
    template <class F>
    static Handler Adapt(F&& f) {
        if constexpr (std::is_invocable_v<F&, Owner&, TNotifyUI&>) {
            return Handler(std::forward<F>(f));
        } else {
            static_assert(std::is_invocable_v<F&, Owner&>,
                          "a handler takes the window, and optionally the notification");
            return [g = std::forward<F>(f)](Owner& owner, TNotifyUI&) { std::invoke(g, owner); };
        }
    }

    std::u16string m_type;
    std::unordered_map<std::u16string, Handler> m_handlers;
};

// The map of "click" notifications, the common case.
template <class Owner>
class ClickMap : public NotifyMap<Owner> {
public:
    ClickMap(std::initializer_list<typename NotifyMap<Owner>::Entry> entries)
        : NotifyMap<Owner>(u"click", entries) {}
};

}  // namespace ludora
