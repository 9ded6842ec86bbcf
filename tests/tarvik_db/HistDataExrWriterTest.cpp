/*
 * Writes batches of ex-right rows through CHistDataExrWriter and reads the SQLite file back over
 * separate SqliteProbe connections. The fixture obtains the database path first, and each test
 * puts it into the batches it hands to the writer. Even an empty batch leaves the table behind,
 * which the schema and rollback tests rely on. The rest covers number conversion, which of two
 * rows with the same key survives, and the undoing of a batch when one row is refused.
 */
#include <gtest/gtest.h>

#include "support/HistDbWriterTestData.h"
#include "support/SqliteProbe.h"
#include "support/TarvikTestEnv.h"
#include "tarvik/core/HistDataExrWriter.h"
#include "tarvik/core/HistDbPath.h"

namespace {

// The expected strings list their fields in this order, so a change here must be made in them too.
// StoredRows() puts stock_id in front.
constexpr const char* kValueColumns =
    "ex_date, ert_flag, split_base, split_ert, join_base, join_ert, bonus_stk_base, bonus_stk_ert, "
    "allot_base, "
    "allot_ert, allot_price, into_shr_base, into_ert, stk_add_base, stk_add_ert, stk_add_price, "
    "dividend_base, "
    "dividend_amount, dividend_special_base, dividend_special_amount, fwd_factor_a, fwd_factor_b, "
    "bwd_factor_a, "
    "bwd_factor_b, sc_txt, tc_txt, update_time";

class ExrWriterTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp() keeps the test body from running with an unusable path.
    void SetUp() override { ASSERT_TRUE(GetExrDbPath(1, path)); }

    // Opens a new connection on each call, so it sees only what the writer has committed. Sorting
    // by the key keeps the result independent of insertion order.
    std::vector<std::string> StoredRows() const {
        return SqliteProbe(HistTestEnv::Narrow(path))
            .Rows(std::string("SELECT stock_id, ") + kValueColumns +
                  " FROM ERTData ORDER BY stock_id, ex_date");
    }

    // Declared before the writer, so it is built first and destroyed last.
    HistTestEnv env;
    CHistDataExrWriter writer;
    std::wstring path;
};

}  // namespace

TEST_F(ExrWriterTest, TableHasTheReadersSchema) {
    ASSERT_TRUE(writer.WriteExrData(MakeExrBatch(path, 1, {})));
    SqliteProbe probe(HistTestEnv::Narrow(path));
    const std::vector<std::string> columns =
        probe.Rows("SELECT name || ' ' || type FROM pragma_table_info('ERTData')");
    std::string joined;
    for (const std::string& column : columns) {
        joined += (joined.empty() ? "" : ", ") + column;
    }
    EXPECT_EQ(
        joined,
        "stock_id INTEGER, ex_date INTEGER, ert_flag INTEGER, split_base INTEGER, split_ert INTEGER, "
        "join_base INTEGER, join_ert INTEGER, bonus_stk_base INTEGER, bonus_stk_ert INTEGER, allot_base "
        "INTEGER, "
        "allot_ert INTEGER, allot_price REAL, into_shr_base INTEGER, into_ert INTEGER, stk_add_base INTEGER, "
        "stk_add_ert INTEGER, stk_add_price REAL, dividend_base INTEGER, dividend_amount REAL, "
        "dividend_special_base INTEGER, dividend_special_amount REAL, fwd_factor_a REAL, fwd_factor_b REAL, "
        "bwd_factor_a REAL, bwd_factor_b REAL, sc_txt TEXT, tc_txt TEXT, update_time TEXT");
    // pk is the column's place in the primary key and 0 outside it, so this also checks the order
    // within the key.
    EXPECT_EQ(probe.Rows("SELECT name FROM pragma_table_info('ERTData') WHERE pk > 0 ORDER BY pk"),
              (std::vector<std::string>{"stock_id", "ex_date"}));
}

// Unsigned 32-bit fields are stored as signed: 0xFFFFFFFF becomes -1 and 0x80000001 becomes
// -2147483647. Prices and amounts keep three decimals, so -0.0016 becomes -0.002; factors keep
// four, so 0.99996 becomes 1.0.
TEST_F(ExrWriterTest, ValuesAreStoredSignedAndRounded) {
    ExRightRowData row = MakeExrRow(77, 0xFFFFFFFFu, "20240105");
    row.ert_flag = 0x80000001u;
    row.allot_price = static_cast<double>(123456.0f / 100000.0f);  // 1.2345600128173828
    row.stk_add_price = -0.0016;
    row.dividend_amount = 2.0;
    row.dividend_special_amount = 0.1234;
    row.fwd_factor_a = 1.23456;
    row.fwd_factor_b = -1.23456;
    row.bwd_factor_a = 0.99996;
    row.bwd_factor_b = 7.0;
    std::strncpy(row.sc_txt, "送股派息", sizeof(row.sc_txt) - 1);
    ASSERT_TRUE(writer.WriteExrData(MakeExrBatch(path, 77, {row})));

    EXPECT_EQ(StoredRows(), std::vector<std::string>{
                                "77|-1|-2147483647|10|20|1|2|3|4|5|6|1.235|7|8|9|11|-0.002|12|2.0|13|0.123|"
                                "1.2346|-1.2346|1.0|7.0|送股派息|tc|20240105"});
}

TEST_F(ExrWriterTest, LaterUpdateTimeReplacesEveryColumnButTheKey) {
    ASSERT_TRUE(writer.WriteExrData(
        MakeExrBatch(path, 5, {MakeExrRow(5, 100, "20240105", 1.5), MakeExrRow(5, 200, "20240105", 1.5)})));
    ExRightRowData newer = MakeExrRow(5, 100, "20240106", 2.25);
    newer.ert_flag = 9;
    newer.split_base = 99;
    std::strncpy(newer.tc_txt, "new", sizeof(newer.tc_txt) - 1);
    const ExRightRowData older = MakeExrRow(5, 200, "20240104", 3.5);
    // The choice is made row by row: ex_date 100 takes the 20240106 values, while ex_date 200
    // keeps its 20240105 row because 20240104 is earlier. Skipping the older row still counts as
    // success.
    ASSERT_TRUE(writer.WriteExrData(MakeExrBatch(path, 5, {newer, older})));

    EXPECT_EQ(
        StoredRows(),
        (std::vector<std::string>{
            "5|100|9|99|20|1|2|3|4|5|6|2.25|7|8|9|11|2.25|12|2.25|13|2.25|2.25|2.25|2.25|2.25|sc|new|"
            "20240106",
            "5|200|3|10|20|1|2|3|4|5|6|1.5|7|8|9|11|1.5|12|1.5|13|1.5|1.5|1.5|1.5|1.5|sc|tc|20240105"}));
}

TEST_F(ExrWriterTest, ErrorInTheLastRowLeavesNoRowOfTheBatch) {
    ASSERT_TRUE(writer.WriteExrData(MakeExrBatch(path, 1, {})));
    // The trigger needs an existing table, hence the empty batch before it. It refuses only
    // ex_date 3, by which time rows 1 and 2 have been inserted and must be rolled back.
    SqliteProbe(HistTestEnv::Narrow(path))
        .Exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON ERTData WHEN NEW.ex_date = 3 BEGIN SELECT RAISE(ABORT, "
            "'no'); END");
    EXPECT_FALSE(writer.WriteExrData(
        MakeExrBatch(path, 1, {MakeExrRow(1, 1, "1"), MakeExrRow(1, 2, "1"), MakeExrRow(1, 3, "1")})));
    EXPECT_TRUE(StoredRows().empty());
    EXPECT_EQ(CountLogged(env.LogText(), "HistDataExrWriter"), 1);
    // The log line ends with SQLite's own message, here the trigger's text.
    EXPECT_EQ(CountLogged(env.LogText(), "WriteExrData() insert/update excpetion: no"), 1);
}
