/*
 * Keeps the service's state in one SQLite connection. Store opens the database, turns on foreign
 * keys and, for files, write-ahead logging, then adds any missing tables. Query prepares a
 * Statement and binds its arguments in order, and Run and Scalar step it. Every SQLite failure
 * throws StoreError carrying the connection's message. Transaction works on the same connection
 * and rolls back unless Commit ran, joining any transaction already open.
 */
#include "server/store.h"

namespace ludora::demo {

namespace {
// The message is "what: " followed by the connection's latest SQLite error; a null db gets a fixed
// text instead.
[[noreturn]] void Fail(sqlite3* db, std::string_view what) {
    throw StoreError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no database"));
}
}  // namespace

// The length is passed explicitly, so the view need not end in a NUL. Only the first statement in
// the text is prepared, because the tail pointer is discarded.
Statement::Statement(sqlite3* db, std::string_view sql) : m_db(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr) !=
        SQLITE_OK) {
        Fail(db, "prepare");
    }
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

// Clearing the source's statement is enough, since its destructor then finalizes nothing. The next
// parameter position moves along with the statement.
Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_next(other.m_next) {
    other.m_stmt = nullptr;
}

// Parameters are numbered from 1 and m_next advances after each bind, so Bind calls must follow
// the order of the question marks. Binding past the last parameter throws.
Statement& Statement::BindInt(std::int64_t value) {
    if (sqlite3_bind_int64(m_stmt, m_next++, value) != SQLITE_OK)
        Fail(m_db, "bind");
    return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the view may point into a temporary
// that dies before Step.
Statement& Statement::Bind(std::string_view value) {
    if (sqlite3_bind_text(m_stmt, m_next++, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK) {
        Fail(m_db, "bind");
    }
    return *this;
}

// Any other result code, such as busy or a constraint violation, throws, so callers only ever see
// true or false.
bool Statement::Step() {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail(m_db, "step");
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

// The text is fetched before its byte count, so the count measures the text form, and the explicit
// length keeps embedded NUL bytes. A NULL column gives an empty string; use IsNull to tell the two
// apart.
std::string Statement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(m_stmt, column);
    int n = sqlite3_column_bytes(m_stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(n))
                : std::string();
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

// FULLMUTEX opens the connection in serialized mode, so one Store may be used from several
// threads.
Store::Store(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A handle can come back even when opening fails, so its message is read first and then
        // the handle is closed.
        std::string message = m_db ? sqlite3_errmsg(m_db) : "cannot open";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StoreError("open " + path + ": " + message);
    }
    sqlite3_busy_timeout(m_db, 5000);
    try {
        // Foreign keys are a per-connection setting, so the schema's REFERENCES clauses are
        // enforced only after this runs.
        Exec("PRAGMA foreign_keys = ON");
        // An in-memory database has no file to keep a write-ahead log beside, so WAL is requested
        // only for real paths.
        if (path != ":memory:")
            Exec("PRAGMA journal_mode = WAL");
        CreateSchema();
    } catch (...) {
        // A throwing constructor gets no destructor call, so the handle is closed here before
        // rethrowing.
        sqlite3_close(m_db);
        throw;
    }
}

Store::~Store() {
    sqlite3_close(m_db);
}

// sqlite3_exec runs each statement in the text in turn, which CreateSchema relies on. SQLite's
// error text is copied and then released with sqlite3_free.
void Store::Exec(std::string_view sql) {
    std::string text(sql);
    char* error = nullptr;
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "exec failed";
        sqlite3_free(error);
        throw StoreError(message);
    }
}

// This is the rowid of the latest successful INSERT on the whole connection, so read it straight
// after that insert.
std::int64_t Store::LastId() const {
    return sqlite3_last_insert_rowid(m_db);
}

std::string Store::Meta(const std::string& key, const std::string& fallback) {
    Statement s = Query("SELECT value FROM meta WHERE key = ?", key);
    return s.Step() ? s.Text(0) : fallback;
}

void Store::SetMeta(const std::string& key, const std::string& value) {
    Run("INSERT INTO meta(key, value) VALUES(?, ?) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        key, value);
}

Store::Transaction::Transaction(Store& store) : m_store(store) {
    // Inside an enclosing transaction this one is part of it: the outer one commits or rolls
    // back the whole.
    if (sqlite3_get_autocommit(m_store.m_db) == 0) {
        m_done = true;
        return;
    }
    // IMMEDIATE takes the write lock at BEGIN rather than at the first write. A database that
    // stays locked past the busy timeout makes this constructor throw.
    m_store.Exec("BEGIN IMMEDIATE");
}

// This also runs when COMMIT itself threw. Errors are swallowed because a destructor may run while
// another exception unwinds.
Store::Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_store.Exec("ROLLBACK");
        } catch (...) {
        }
    }
}

// m_done is set only after COMMIT succeeds, so a failed commit still leaves the destructor to roll
// back.
void Store::Transaction::Commit() {
    if (m_done)
        return;
    m_store.Exec("COMMIT");
    m_done = true;
}

// Every statement uses IF NOT EXISTS, so this runs on each open and only adds what is missing; it
// never alters an existing table.
void Store::CreateSchema() {
    // Amounts are whole cents and odds whole thousandths, so every sum and comparison is exact.
    Exec(R"(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, password TEXT NOT NULL,
  nickname TEXT NOT NULL UNIQUE COLLATE NOCASE, email TEXT NOT NULL, phone TEXT NOT NULL,
  withdraw_pwd TEXT NOT NULL, balance INTEGER NOT NULL, frozen INTEGER NOT NULL DEFAULT 0,
  private_room INTEGER NOT NULL DEFAULT 0, show_messages INTEGER NOT NULL DEFAULT 1,
  vendor TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL, reset_requested INTEGER);
CREATE TABLE IF NOT EXISTS matches(
  id INTEGER PRIMARY KEY, sport INTEGER NOT NULL, event TEXT NOT NULL, start INTEGER NOT NULL,
  home TEXT NOT NULL, away TEXT NOT NULL, neutral INTEGER NOT NULL DEFAULT 0,
  parlay INTEGER NOT NULL DEFAULT 1, status INTEGER NOT NULL DEFAULT 0,
  home_score INTEGER, away_score INTEGER, hcap INTEGER NOT NULL DEFAULT 1,
  hcap_recv INTEGER NOT NULL DEFAULT 0, hcap_odds INTEGER NOT NULL DEFAULT 0,
  settled_at INTEGER);
CREATE INDEX IF NOT EXISTS matches_start ON matches(status, start);
CREATE TABLE IF NOT EXISTS odds(
  id INTEGER PRIMARY KEY, match_id INTEGER NOT NULL REFERENCES matches(id),
  kind INTEGER NOT NULL, selection INTEGER NOT NULL, odds INTEGER NOT NULL,
  sum INTEGER NOT NULL DEFAULT 0, active INTEGER NOT NULL DEFAULT 1, seq INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS odds_match ON odds(match_id, active, kind, seq);
CREATE TABLE IF NOT EXISTS odds_history(
  id INTEGER PRIMARY KEY, match_id INTEGER NOT NULL, kind INTEGER NOT NULL,
  at INTEGER NOT NULL, odds INTEGER NOT NULL, line INTEGER NOT NULL, recv INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS odds_history_match ON odds_history(match_id, kind, at);
CREATE TABLE IF NOT EXISTS outrights(
  id INTEGER PRIMARY KEY, event TEXT NOT NULL, sport INTEGER NOT NULL, title TEXT NOT NULL,
  start INTEGER NOT NULL, close INTEGER NOT NULL, status INTEGER NOT NULL DEFAULT 0,
  winner INTEGER, settled_at INTEGER);
CREATE TABLE IF NOT EXISTS outright_items(
  id INTEGER PRIMARY KEY, outright_id INTEGER NOT NULL REFERENCES outrights(id),
  key INTEGER NOT NULL, name TEXT NOT NULL, odds INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS bets(
  id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id),
  category INTEGER NOT NULL, legs INTEGER NOT NULL, type_mask INTEGER NOT NULL,
  stake INTEGER NOT NULL, total INTEGER NOT NULL, placed INTEGER NOT NULL,
  status INTEGER NOT NULL DEFAULT 0, payout INTEGER NOT NULL DEFAULT 0, settled_at INTEGER,
  outright_item INTEGER, peer_offer INTEGER, odds INTEGER NOT NULL DEFAULT 0,
  place TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS bets_account ON bets(account_id, category, status);
CREATE TABLE IF NOT EXISTS bet_legs(
  id INTEGER PRIMARY KEY, bet_id INTEGER NOT NULL REFERENCES bets(id),
  match_id INTEGER NOT NULL, odds_id INTEGER NOT NULL, kind INTEGER NOT NULL,
  selection INTEGER NOT NULL, odds INTEGER NOT NULL, result INTEGER NOT NULL DEFAULT -1);
CREATE INDEX IF NOT EXISTS bet_legs_bet ON bet_legs(bet_id);
CREATE INDEX IF NOT EXISTS bet_legs_match ON bet_legs(match_id);
CREATE TABLE IF NOT EXISTS banker_markets(
  id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id),
  match_id INTEGER NOT NULL, kind INTEGER NOT NULL, stake INTEGER NOT NULL,
  liability INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL,
  status INTEGER NOT NULL DEFAULT 0, income INTEGER NOT NULL DEFAULT 0, settled_at INTEGER);
CREATE TABLE IF NOT EXISTS banker_offers(
  id INTEGER PRIMARY KEY, market_id INTEGER NOT NULL REFERENCES banker_markets(id),
  odds_id INTEGER NOT NULL, selection INTEGER NOT NULL, odds INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS movements(
  id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, at INTEGER NOT NULL,
  kind INTEGER NOT NULL, amount INTEGER NOT NULL, serial TEXT NOT NULL,
  balance_before INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS movements_account ON movements(account_id, at);
CREATE TABLE IF NOT EXISTS messages(
  id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, title TEXT NOT NULL,
  body TEXT NOT NULL, at INTEGER NOT NULL, deleted INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS chat(
  id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, cs_name TEXT NOT NULL,
  body TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS chat_pending(
  id INTEGER PRIMARY KEY, account_id INTEGER NOT NULL, cs_name TEXT NOT NULL,
  body TEXT NOT NULL, due INTEGER NOT NULL);
)");
}

}  // namespace ludora::demo
