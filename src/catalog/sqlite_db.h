#pragma once
// A small RAII layer over SQLite's C API: a connection, statements prepared once and bound by name, columns
// read by name, and a transaction guard. Values only ever travel as bound parameters.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/rtl/exception.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vx {

VX_DECLARE_EXCEPTION(EDatabaseError, Exception);

class TSqlStatement;

class TSqlConnection {
public:
    // Opens (and with create makes) the file; ":memory:" gives a private in-memory database.
    explicit TSqlConnection(const std::string& fileName, bool create = true);
    ~TSqlConnection();
    TSqlConnection(const TSqlConnection&) = delete;
    TSqlConnection& operator=(const TSqlConnection&) = delete;

    // Runs statements without parameters (schema, pragmas).
    void Exec(const std::string& sql);
    // The statement for this text, prepared on first use and kept for the connection's life.
    TSqlStatement& Prepare(const std::string& sql);
    int64_t Changes() const;
    int64_t LastInsertRowId() const;
    sqlite3* Handle() const { return db_; }
    // Raises EDatabaseError with SQLite's text when rc is an error.
    void Check(int rc, const char* what) const;

    int TransactionDepth() const { return depth_; }

private:
    friend class TSqlTransaction;
    sqlite3* db_ = nullptr;
    std::map<std::string, std::unique_ptr<TSqlStatement>> statements_;
    int depth_ = 0;
};

// One prepared statement. Step() answers true while a row is there; Reset() runs on every path through
// TSqlQuery, so a statement left half-read never holds a lock.
class TSqlStatement {
public:
    TSqlStatement(TSqlConnection& conn, const std::string& sql);
    ~TSqlStatement();
    TSqlStatement(const TSqlStatement&) = delete;
    TSqlStatement& operator=(const TSqlStatement&) = delete;

    void Bind(const std::string& name, const std::string& value);
    void Bind(const std::string& name, int64_t value);
    void Bind(const std::string& name, int value) { Bind(name, static_cast<int64_t>(value)); }
    void Bind(const std::string& name, double value);
    void BindNull(const std::string& name);
    bool Step();
    void Reset();

    bool HasColumn(const std::string& name) const;
    bool IsNull(const std::string& name) const;
    std::string Text(const std::string& name) const;  // null as ""
    int64_t Int(const std::string& name) const;       // null as 0
    double Real(const std::string& name) const;       // null as 0

private:
    int Column(const std::string& name) const;
    int Param(const std::string& name) const;
    TSqlConnection& conn_;
    sqlite3_stmt* stmt_ = nullptr;
    std::map<std::string, int> columns_;
};

// Borrows a prepared statement and resets it (bindings cleared) when it goes out of scope.
class TSqlQuery {
public:
    TSqlQuery(TSqlConnection& conn, const std::string& sql) : stmt_(conn.Prepare(sql)) {}
    ~TSqlQuery() { stmt_.Reset(); }
    TSqlQuery(const TSqlQuery&) = delete;
    TSqlQuery& operator=(const TSqlQuery&) = delete;
    TSqlStatement* operator->() { return &stmt_; }
    TSqlStatement& operator*() { return stmt_; }
    // Runs a statement that returns no rows.
    void Run() {
        while (stmt_.Step()) {
        }
    }

private:
    TSqlStatement& stmt_;
};

// A transaction, or a savepoint inside one. Rolls back unless Commit() ran, so an exception undoes the work.
class TSqlTransaction {
public:
    explicit TSqlTransaction(TSqlConnection& conn);
    ~TSqlTransaction();
    TSqlTransaction(const TSqlTransaction&) = delete;
    TSqlTransaction& operator=(const TSqlTransaction&) = delete;
    void Commit();

private:
    TSqlConnection& conn_;
    std::string savepoint_;
    bool done_ = false;
};

}  // namespace vx
