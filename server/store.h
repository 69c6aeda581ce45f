// The service's state in SQLite: a small statement wrapper and the schema.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace ludora::demo {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One prepared statement; parameters are bound in order, rows read by column index.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;

    template <class T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>) Statement& Bind(T value) {
        return BindInt(static_cast<std::int64_t>(value));
    }
    Statement& Bind(std::string_view value);
    Statement& Bind(const std::string& value) { return Bind(std::string_view(value)); }
    Statement& Bind(const char* value) { return Bind(std::string_view(value)); }

    // True while there is a row; runs the statement to its end otherwise.
    bool Step();
    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    Statement& BindInt(std::int64_t value);
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_next = 1;
};

class Store {
public:
    // ":memory:" keeps everything in memory; any other path is a database file.
    explicit Store(const std::string& path);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    void Exec(std::string_view sql);
    template <class... A>
    Statement Query(std::string_view sql, const A&... args) {
        Statement s(m_db, sql);
        (s.Bind(args), ...);
        return s;
    }
    // Runs a statement that returns no rows.
    template <class... A>
    void Run(std::string_view sql, const A&... args) {
        Statement s = Query(sql, args...);
        while (s.Step()) {
        }
    }
    // The first column of the first row, or the fallback.
    template <class... A>
    std::int64_t Scalar(std::int64_t fallback, std::string_view sql, const A&... args) {
        Statement s = Query(sql, args...);
        return s.Step() && !s.IsNull(0) ? s.Int(0) : fallback;
    }
    std::int64_t LastId() const;

    std::string Meta(const std::string& key, const std::string& fallback = "");
    void SetMeta(const std::string& key, const std::string& value);

    // A transaction that rolls back unless committed.
    class Transaction {
    public:
        explicit Transaction(Store& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

    private:
        Store& m_store;
        bool m_done = false;
    };

private:
    void CreateSchema();
    sqlite3* m_db = nullptr;
};

}  // namespace ludora::demo
