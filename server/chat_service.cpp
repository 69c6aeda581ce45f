/*
 * Answers the chat endpoint's form posts. Handle decodes the fields and checks the login against
 * the throttle and the book. A send stores the message together with a canned agent answer that
 * falls due later. A poll turns due answers into messages and returns every message after the
 * client's read index as JSON. Both paths write inside one store transaction, and message ids come
 * from kNextChatId, so they keep rising across all accounts.
 */
#include "server/chat_service.h"

#include <json/json.h>

#include <map>
#include <tuple>
#include <vector>

#include "base/text.h"
#include "server/wire.h"

namespace ludora::demo {

namespace {

// Message ids start at 100: the client keeps the welcome text under the key "1", so a message
// with id 1 would never be shown.
constexpr const char* kNextChatId = "(SELECT MAX(IFNULL(MAX(id), 0) + 1, 100) FROM chat)";

// Writes compact JSON with non-ASCII text as UTF-8 rather than escaped.
std::string Write(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

// Also serves as the success reply, with code 0 and an empty message.
std::string Failure(int code, const std::string& message) {
    Json::Value v(Json::objectValue);
    v["Code"] = code;
    v["Message"] = message;
    return Write(v);
}

// The first topic, in table order, whose word appears anywhere in the text wins; if none matches,
// the text is echoed back inside the holding answer.
std::string AgentAnswer(const std::string& text) {
    struct Topic {
        const char* word;
        const char* answer;
    };
    static const Topic kTopics[] = {
        {"充值", "您好, 充值请登陆财务中心, 选择银行直接入款, 款项到账后系统会自动为您加彩。"},
        {"存款", "您好, 充值请登陆财务中心, 选择银行直接入款, 款项到账后系统会自动为您加彩。"},
        {"提款", "您好, 提彩申请一般在30分钟内处理完毕, 请确认您的提彩密码和收款帐户正确。"},
        {"提彩", "您好, 提彩申请一般在30分钟内处理完毕, 请确认您的提彩密码和收款帐户正确。"},
        {"密码", "您好, 忘记密码请在登陆窗口点击重置密码, 重置邮件会发送到您的注册邮箱。"},
        {"过关", "您好, 过关投注最多可选择十场比赛, 同一场比赛在一次过关中只能选择一个投注项目。"},
        {"串", "您好, 过关投注最多可选择十场比赛, 同一场比赛在一次过关中只能选择一个投注项目。"},
        {"开盘", "您好, 对赌万事盘中同一帐户、同一赛事相同盘口最多可开出三个盘, 开赛前可撤单。"},
        {"结算", "您好, 赛事结束后系统会自动结算, 派彩会即时存入您的帐户, 可在查账中查看明细。"},
    };
    for (const Topic& t : kTopics) {
        if (text.find(t.word) != std::string::npos)
            return t.answer;
    }
    return "您好, 已收到您的留言: \"" + text + "\", 客服正在为您处理, 请稍候。";
}

}  // namespace

std::string ChatService::Handle(const std::string& body, const std::string& peer) {
    std::map<std::string, std::string> form;
    // Fields without '=' are dropped, and a repeated field keeps its last value; a missing field
    // reads as empty.
    for (const std::string& pair : SplitFields(body, '&')) {
        std::size_t eq = pair.find('=');
        if (eq == std::string::npos)
            continue;
        form[pair.substr(0, eq)] = PercentDecode(pair.substr(eq + 1));
    }
    std::int64_t now = m_clock.Now();
    // Failed passwords count against the account and address as they do on the betting
    // endpoint.
    std::string key = LoginKey(form["Username"], peer);
    if (m_guards && m_guards->logins.Blocked(key, now))
        return Failure(1, "密码错误次数过多, 请15分钟后再试");
    std::optional<Account> a = m_book.Authenticate(form["Username"], form["Password"]);
    // A failed login with an empty user name adds nothing to the count.
    if (!a) {
        if (m_guards && !form["Username"].empty())
            m_guards->logins.Count(key, now);
        return Failure(1, "用户名或密码错误");
    }
    if (m_guards)
        m_guards->logins.Clear(key);
    const std::string& type = form["Type"];
    if (type == "Send") {
        // The body travels as UTF-8; invalid bytes become U+FFFD rather than reaching the store.
        std::string text = Utf16ToUtf8(Utf8ToUtf16(form["MessageBody"]));
        if (text.empty())
            return Failure(2, "消息内容不能为空");
        // The limit is counted in UTF-8 bytes after the clean-up, not in characters.
        if (text.size() > 2000)
            return Failure(3, "消息内容太长");
        // The message and its pending answer commit together, so no answer is left without the
        // message it replies to.
        Store::Transaction tx(m_store);
        m_store.Run("INSERT INTO chat(id, account_id, cs_name, body, at) VALUES(" +
                        std::string(kNextChatId) + ", ?, '', ?, ?)",
                    a->id, text, now);
        // The agent's name alternates with the hour of the server clock: even hours give one name
        // and odd hours the other.
        const char* agent = (now / 3600) % 2 == 0 ? "客服小美" : "客服阿杰";
        m_store.Run("INSERT INTO chat_pending(account_id, cs_name, body, due) VALUES(?,?,?,?)",
                    a->id, agent, AgentAnswer(text), now + kAnswerDelay);
        tx.Commit();
        return Failure(0, "");
    }
    if (type != "Get")
        return Failure(4, "无效的请求");
    // An absent or unreadable index reads as 0, which returns the whole history.
    auto readIndex = ParseInt(form["ReadIndex"]);
    Store::Transaction tx(m_store);
    // Answers become messages when they are due, so their ids come after everything the user
    // has already seen and a poll with the newest id still finds them.
    Statement due = m_store.Query(
        "SELECT id, cs_name, body, due FROM chat_pending WHERE account_id = ? AND due <= ? "
        "ORDER BY due, id",
        a->id, now);
    std::vector<std::tuple<std::int64_t, std::string, std::string, std::int64_t>> ready;
    while (due.Step())
        ready.emplace_back(due.Int(0), due.Text(1), due.Text(2), due.Int(3));
    // Each moved answer keeps its due time as its shown time, however late the poll comes.
    for (auto& [id, agent, text, at] : ready) {
        m_store.Run("INSERT INTO chat(id, account_id, cs_name, body, at) VALUES(" +
                        std::string(kNextChatId) + ", ?,?,?,?)",
                    a->id, agent, text, at);
        m_store.Run("DELETE FROM chat_pending WHERE id = ?", id);
    }
    tx.Commit();
    // Example: with ids 100 to 104 stored and ReadIndex 102, the reply lists 103 and then 104.
    Statement s = m_store.Query(
        "SELECT id, cs_name, body, at FROM chat WHERE account_id = ? AND id > ? ORDER BY id", a->id,
        readIndex.value_or(0));
    Json::Value list(Json::arrayValue);
    while (s.Step()) {
        Json::Value m(Json::objectValue);
        m["ID"] = std::to_string(s.Int(0));
        m["CSName"] = s.Text(1);
        m["Time"] = LocalText(s.Int(3), "%Y-%m-%d %H:%M:%S");
        m["Body"] = s.Text(2);
        list.append(m);
    }
    Json::Value reply(Json::objectValue);
    reply["Code"] = 0;
    reply["Message"] = "";
    reply["MessageCount"] = static_cast<Json::UInt>(list.size());
    reply["MessageList"] = list;
    reply["Welcome"] = kWelcome;
    return Write(reply);
}

}  // namespace ludora::demo
