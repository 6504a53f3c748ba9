/*
 * Wraps SQLite handles in objects that release them and turns its errors into EDatabaseError. A
 * connection caches statements by their SQL text; callers bind values, step through rows and read
 * columns, then reset the statement for its next use. Transactions share the connection's depth
 * counter: the outermost is a real transaction, inner ones are savepoints. The connection is
 * opened without SQLite's mutex, so threads must not use it or its statements at the same time.
 */
#include "catalog/sqlite_db.h"

#include <sqlite3.h>

namespace vx {

namespace {
// The connection time-out of the catalog: a peer holding a lock gets this long to finish.
constexpr int kBusyTimeoutMs = 30000;
}  // namespace

TSqlConnection::TSqlConnection(const std::string& fileName, bool create) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(fileName.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can return a handle even when opening fails. Its message must be read before the
        // close, and the close must happen here because a throwing constructor gets no destructor
        // call.
        std::string text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw EDatabaseError("Cannot open the catalog \"" + fileName + "\": " + text);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // A catalog file may come from elsewhere: no schema tricks, no functions run from its schema.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    Exec("PRAGMA trusted_schema = OFF");
}

TSqlConnection::~TSqlConnection() {
    // Statements must be finalized first: sqlite3_close refuses to close a connection that still
    // has some.
    statements_.clear();
    if (db_) sqlite3_close(db_);
}

// Call it directly after the failing call, as sqlite3_errmsg describes the most recent one.
void TSqlConnection::Check(int rc, const char* what) const {
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
    throw EDatabaseError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

void TSqlConnection::Exec(const std::string& sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // SQLite allocated the message, so it is copied and freed before the throw.
        std::string text = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw EDatabaseError(text);
    }
}

// A statement that fails to prepare is not cached. Equal texts share one statement, so a query
// must end before the same text is used again.
TSqlStatement& TSqlConnection::Prepare(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return *it->second;
    auto stmt = std::make_unique<TSqlStatement>(*this, sql);
    return *statements_.emplace(sql, std::move(stmt)).first->second;
}

// Counts the rows of the last completed INSERT, UPDATE or DELETE, so read it before running
// another.
int64_t TSqlConnection::Changes() const {
    return sqlite3_changes64(db_);
}

int64_t TSqlConnection::LastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}

TSqlStatement::TSqlStatement(TSqlConnection& conn, const std::string& sql) : conn_(conn) {
    conn_.Check(sqlite3_prepare_v3(conn_.Handle(), sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                   &stmt_, nullptr),
                "Cannot prepare a catalog statement");
    // When two columns have the same name, emplace keeps the first; use AS to reach the other.
    for (int i = 0, n = sqlite3_column_count(stmt_); i < n; ++i) columns_.emplace(sqlite3_column_name(stmt_, i), i);
}

TSqlStatement::~TSqlStatement() {
    sqlite3_finalize(stmt_);
}

// Callers leave out the colon: "Name" looks up ":Name". SQLite numbers parameters from 1, so 0
// means not found.
int TSqlStatement::Param(const std::string& name) const {
    int index = sqlite3_bind_parameter_index(stmt_, (":" + name).c_str());
    if (index == 0) throw EDatabaseError("Unknown parameter " + name);
    return index;
}

int TSqlStatement::Column(const std::string& name) const {
    auto it = columns_.find(name);
    if (it == columns_.end()) throw EDatabaseError("Unknown column " + name);
    return it->second;
}

void TSqlStatement::Bind(const std::string& name, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so value may be a temporary.
    conn_.Check(sqlite3_bind_text(stmt_, Param(name), value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT),
                "Cannot bind a parameter");
}

void TSqlStatement::Bind(const std::string& name, int64_t value) {
    conn_.Check(sqlite3_bind_int64(stmt_, Param(name), value), "Cannot bind a parameter");
}

void TSqlStatement::Bind(const std::string& name, double value) {
    conn_.Check(sqlite3_bind_double(stmt_, Param(name), value), "Cannot bind a parameter");
}

void TSqlStatement::BindNull(const std::string& name) {
    conn_.Check(sqlite3_bind_null(stmt_, Param(name)), "Cannot bind a parameter");
}

bool TSqlStatement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The message is taken before the reset, which is itself another SQLite call.
    std::string text = sqlite3_errmsg(conn_.Handle());
    sqlite3_reset(stmt_);
    throw EDatabaseError(text);
}

// sqlite3_reset keeps the bindings; without the second call, a parameter left unbound next time
// would reuse its old value.
void TSqlStatement::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool TSqlStatement::HasColumn(const std::string& name) const {
    return columns_.count(name) != 0;
}

bool TSqlStatement::IsNull(const std::string& name) const {
    return sqlite3_column_type(stmt_, Column(name)) == SQLITE_NULL;
}

std::string TSqlStatement::Text(const std::string& name) const {
    int i = Column(name);
    // Text comes before the byte count, since fetching it may convert the value and change its
    // length.
    const unsigned char* text = sqlite3_column_text(stmt_, i);
    if (!text) return std::string();
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, i)));
}

int64_t TSqlStatement::Int(const std::string& name) const {
    return sqlite3_column_int64(stmt_, Column(name));
}

double TSqlStatement::Real(const std::string& name) const {
    return sqlite3_column_double(stmt_, Column(name));
}

// BEGIN IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
// halfway through the work. At depth 1 the savepoint is "sp1", at depth 2 "sp2".
TSqlTransaction::TSqlTransaction(TSqlConnection& conn) : conn_(conn) {
    if (conn_.depth_ == 0) {
        conn_.Exec("BEGIN IMMEDIATE");
    } else {
        savepoint_ = "sp" + std::to_string(conn_.depth_);
        conn_.Exec("SAVEPOINT " + savepoint_);
    }
    // Counted only after success: if Exec throws, no destructor runs to count back down.
    ++conn_.depth_;
}

TSqlTransaction::~TSqlTransaction() {
    if (done_) return;
    --conn_.depth_;
    try {
        if (savepoint_.empty()) {
            conn_.Exec("ROLLBACK");
        } else {
            // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE removes it.
            conn_.Exec("ROLLBACK TO " + savepoint_);
            conn_.Exec("RELEASE " + savepoint_);
        }
    } catch (...) {
        // The connection is failing already; the error that brought us here is the one to report.
    }
}

// If Exec throws, done_ stays false and the destructor rolls back. Releasing a savepoint only
// merges its work into the enclosing transaction, which can still undo it.
void TSqlTransaction::Commit() {
    conn_.Exec(savepoint_.empty() ? "COMMIT" : "RELEASE " + savepoint_);
    done_ = true;
    --conn_.depth_;
}

}  // namespace vx
