/*
 * Checks the SQLite wrapper: a transaction that ends without a commit undoes its own work and no
 * more, named parameters carry hostile text as plain data, and failures arrive as EDatabaseError.
 * Each test opens its own connections, so no table carries over to the next; writes are judged by
 * reading them back through a new query.
 */
#include "catalog/sqlite_db.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/temp_dir.h"

namespace vx {
namespace {

int64_t CountRows(TSqlConnection& conn) {
    TSqlQuery q(conn, "SELECT count(*) AS N FROM t");
    // count(*) gives a row even for an empty table, so -1 means that the step failed and can't be
    // mistaken for 0 rows.
    return q->Step() ? q->Int("N") : -1;
}

TEST(SqlTransaction, RollsBackOnExceptionAndNestsAsSavepoints) {
    TSqlConnection conn(":memory:");
    conn.Exec("CREATE TABLE t (v TEXT)");
    auto insert = [&](const std::string& v) {
        TSqlQuery q(conn, "INSERT INTO t (v) VALUES (:AValue)");
        q->Bind("AValue", v);
        q.Run();
    };
    try {
        TSqlTransaction t(conn);
        insert("lost");
        throw std::runtime_error("midway");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(CountRows(conn), 0);
    EXPECT_EQ(conn.TransactionDepth(), 0);

    {
        TSqlTransaction outer(conn);
        insert("kept");
        {
            TSqlTransaction inner(conn);
            insert("undone");
        }  // no commit: only the inner work goes
        outer.Commit();
    }
    EXPECT_EQ(CountRows(conn), 1);
    EXPECT_EQ(conn.TransactionDepth(), 0);
}

TEST(SqlStatement, BindsByNameAndResetsAfterEveryUse) {
    TSqlConnection conn(":memory:");
    conn.Exec("CREATE TABLE t (v TEXT, n INTEGER)");
    {
        TSqlQuery q(conn, "INSERT INTO t (v, n) VALUES (:AValue, :ANumber)");
        q->Bind("AValue", std::string("it's; DROP TABLE t; --"));
        q->Bind("ANumber", 7);
        q.Run();
    }
    {
        // Left with a row pending: the query's end resets it, so the next use starts afresh.
        TSqlQuery q(conn, "SELECT v, n FROM t WHERE n = :ANumber");
        q->Bind("ANumber", 7);
        ASSERT_TRUE(q->Step());
    }
    TSqlQuery q(conn, "SELECT v, n FROM t WHERE n = :ANumber");
    q->Bind("ANumber", 7);
    ASSERT_TRUE(q->Step());
    EXPECT_EQ(q->Text("v"), "it's; DROP TABLE t; --");
    EXPECT_THROW(q->Text("nope"), EDatabaseError);
    EXPECT_THROW(q->Bind("ANope", 1), EDatabaseError);
}

TEST(SqlConnection, ReportsSqliteText) {
    TSqlConnection conn(":memory:");
    try {
        conn.Exec("SELECT * FROM missing_table");
        // Reached only if Exec did not throw; without it the test would pass with the message
        // never checked.
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("missing_table"), std::string::npos);
    }
    testing::TempDir dir;
    // With false as the second argument a path that does not exist must throw instead of giving an
    // empty database.
    EXPECT_THROW(TSqlConnection(dir.file("absent.lmrcat"), false), EDatabaseError);
}

}  // namespace
}  // namespace vx
