/*
 * Drives CHistDataKLWriter against real SQLite files and checks the outcome through separate
 * SqliteProbe connections. A path from GetKLDbPath() goes into a batch with its stocks and rows;
 * WriteKLData() opens that file, provides the table and merges the rows by stock_id and time_key,
 * where the later update_time wins. The failure tests provoke errors with a trigger, a folder in
 * place of the file, a lock or file permissions, then look at the log and at the rows left behind.
 * In the lock tests a first write must create the table before the probe takes its lock.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/HistDbWriterTestData.h"
#include "support/SqliteBusyWatch.h"
#include "support/SqliteProbe.h"
#include "support/TarvikTestEnv.h"
#include "tarvik/core/HistDataKLWriter.h"
#include "tarvik/core/HistDbPath.h"

namespace {

// Sorted by the primary key, so two reads can be compared row by row.
constexpr const char* kAllRows =
    "SELECT stock_id, time_key, time_desc, open_price, close_price, highest_price, lowest_price, volume, "
    "turnover, "
    "pe, turnover_rate, update_time FROM KLData ORDER BY stock_id, time_key";

// Reads the number itself rather than its text, which could hide the difference between 12.3 and
// the widened float 12.3f, about 12.30000019. If the prepare fails, stmt stays null,
// sqlite3_step() yields no row and the result is -1.
double ReadDouble(const SqliteProbe& probe, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(probe.Handle(), sql.c_str(), -1, &stmt, nullptr);
    const double value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_double(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return value;
}

class KLWriterTest : public ::testing::Test {
protected:
    std::wstring DayPath(int market = 1, int64_t stockId = 1001) {
        std::wstring path;
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(GetKLDbPath(2, market, stockId, path));
        return path;
    }

    HistTestEnv env;
    CHistDataKLWriter writer;
};

}  // namespace

TEST_F(KLWriterTest, RowsLandInTheFileOfTheirTypeMarketAndBucket) {
    // Stocks 1001, 3 and 5 share the day file of bucket 1 (s mod 2).
    const std::wstring path = DayPath(1, 1001);
    KLineDbBatch batch = MakeKLineBatch(
        path, {MakeKLineStock(3, 1, {MakeKLineRow(0, 1.5f, "20240105")}),
               MakeKLineStock(5, 1, {MakeKLineRow(0, 12.3f, "20240105")}),
               MakeKLineStock(
                   1001, 1, {MakeKLineRow(0, 12.25f, "20240105"), MakeKLineRow(86400, 13.0f, "20240105")})});
    ASSERT_TRUE(writer.WriteKLData(batch));

    // The file name is spelled out here instead of taken from DayPath(), so the naming scheme
    // itself is checked.
    SqliteProbe probe(env.DataDir() + "hist_hk/hknor_kl_day_1.db");
    // Sorting puts stock 3 first. The row helper derives the other values from the open price: 1.5
    // gives close 2.5, high 3.5, low 0.5 and, with volume 100, turnover 150. Key 0 reads 08:00
    // because market 1 is eight hours ahead of UTC.
    EXPECT_EQ(
        probe.Rows(std::string(kAllRows) + " LIMIT 1 OFFSET 0"),
        std::vector<std::string>{"3|0|1970-01-01 08:00:00|1.5|2.5|3.5|0.5|100|150.0|12.5|0.25|20240105"});
    EXPECT_EQ(
        probe.Rows("SELECT stock_id, time_key, time_desc, open_price, volume FROM KLData WHERE stock_id=1001 "
                   "ORDER BY time_key"),
        (std::vector<std::string>{"1001|0|1970-01-01 08:00:00|12.25|100",
                                  "1001|86400|1970-01-02 08:00:00|13.0|100"}));
    // Prices are the parser's floats widened, never recomputed in double.
    EXPECT_EQ(ReadDouble(probe, "SELECT open_price FROM KLData WHERE stock_id=5"),
              static_cast<double>(12.3f));
    // A declared SQLite column type is only a preference, so typeof() is asked what was really
    // stored.
    EXPECT_EQ(probe.Rows("SELECT typeof(stock_id), typeof(time_key), typeof(volume) FROM KLData LIMIT 1"),
              (std::vector<std::string>{"integer|integer|integer"}));
}

TEST_F(KLWriterTest, TableHasTheReadersSchema) {
    // A batch without stocks still creates the file and its table.
    ASSERT_TRUE(writer.WriteKLData(MakeKLineBatch(DayPath(), {})));
    SqliteProbe probe(HistTestEnv::Narrow(DayPath()));
    EXPECT_EQ(probe.Rows("SELECT name, type, pk FROM pragma_table_info('KLData')"),
              (std::vector<std::string>{"stock_id|INTEGER|1", "time_key|INTEGER|2", "time_desc|TEXT|0",
                                        "open_price|REAL|0", "close_price|REAL|0", "highest_price|REAL|0",
                                        "lowest_price|REAL|0", "volume|INTEGER|0", "turnover|REAL|0",
                                        "pe|REAL|0", "turnover_rate|REAL|0", "update_time|TEXT|0"}));
}

TEST_F(KLWriterTest, TimeDescIsTheMarketLocalTimeAndTimeKeyIsSigned32Bit) {
    struct Case {
        int market;
        uint32_t timeKey;
        const char* stored;
    };
    // 1173596400 is 07:00 UTC, which is 03:00 at UTC-4. One second earlier the offset is still
    // UTC-5, giving 01:59:59, so the offset must be looked up for each time.
    const Case cases[] = {
        {1, 0, "0|1970-01-01 08:00:00"},
        {2, 1173596400, "1173596400|2007-03-11 03:00:00"},  // first second of US daylight saving 2007
        {2, 1173596399, "1173596399|2007-03-11 01:59:59"},
        {7, 0x80000000u, "-2147483648|"},  // stored as a signed 32-bit value (market 7: UTC)
    };
    for (const Case& c : cases) {
        // Each case gets its own environment, so the first row read is the one just written.
        HistTestEnv caseEnv;
        CHistDataKLWriter caseWriter;
        std::wstring path;
        // The path is the same in all cases; only the stock's market changes, which shows that
        // time_desc follows the stock and not the file.
        ASSERT_TRUE(GetKLDbPath(3, 1, 1, path));
        ASSERT_TRUE(caseWriter.WriteKLData(
            MakeKLineBatch(path, {MakeKLineStock(1, c.market, {MakeKLineRow(c.timeKey, 1.0f, "1")}, 3)})));
        SqliteProbe probe(HistTestEnv::Narrow(path));
        const std::string stored = probe.Rows("SELECT time_key, time_desc FROM KLData").at(0);
        // Only the expected prefix is compared, so the last case checks the key and leaves
        // time_desc open.
        EXPECT_EQ(stored.substr(0, std::string(c.stored).size()), c.stored);
    }
}

TEST_F(KLWriterTest, StoredRowIsReplacedOnlyByALaterUpdateTime) {
    struct Case {
        const char* stored;
        const char* incoming;
        bool replaced;
    };
    // Times are compared as text: 2024 sorts before 20240 because it is a prefix of it. An equal
    // time does not replace the row.
    const Case cases[] = {
        {"20240105", "20240105", false}, {"20240105", "20240104", false}, {"20240105", "20240106", true},
        {"2024", "20240", true},         {"20240", "2024", false},        {"", "1", true},
    };
    for (const Case& c : cases) {
        HistTestEnv caseEnv;
        CHistDataKLWriter caseWriter;
        const std::wstring path = DayPath();
        ASSERT_TRUE(caseWriter.WriteKLData(
            MakeKLineBatch(path, {MakeKLineStock(1001, 1, {MakeKLineRow(0, 1.0f, c.stored, 10)})})));
        // The second batch claims market 2: a replaced row still keeps the time_desc it was inserted with.
        ASSERT_TRUE(caseWriter.WriteKLData(
            MakeKLineBatch(path, {MakeKLineStock(1001, 2, {MakeKLineRow(0, 5.0f, c.incoming, 50)})})));
        SqliteProbe probe(HistTestEnv::Narrow(path));
        // The two batches differ in price and volume, so a partly replaced row would show. After a
        // replacement, price 5.0 and volume 50 give a turnover of 250.0.
        const std::string expected =
            c.replaced ? std::string("1970-01-01 08:00:00|5.0|6.0|7.0|4.0|50|250.0|") + c.incoming
                       : std::string("1970-01-01 08:00:00|1.0|2.0|3.0|0.0|10|10.0|") + c.stored;
        SCOPED_TRACE(std::string(c.stored) + " then " + c.incoming);
        EXPECT_EQ(
            probe.Rows("SELECT time_desc, open_price, close_price, highest_price, lowest_price, volume, "
                       "turnover, update_time FROM KLData"),
            std::vector<std::string>{expected});
    }
}

TEST_F(KLWriterTest, WritingTheSameBatchTwiceChangesNothing) {
    const std::wstring path = DayPath();
    const KLineDbBatch batch = MakeKLineBatch(
        path,
        {MakeKLineStock(1001, 1, {MakeKLineRow(0, 1.0f, "20240105"), MakeKLineRow(60, 2.0f, "20240105")})});
    ASSERT_TRUE(writer.WriteKLData(batch));
    SqliteProbe probe(HistTestEnv::Narrow(path));
    const std::vector<std::string> first = probe.Rows(std::string(kAllRows));
    // The update times are equal the second time, so neither row is replaced, and the key prevents
    // duplicates.
    ASSERT_TRUE(writer.WriteKLData(batch));
    EXPECT_EQ(probe.Rows(kAllRows), first);
    EXPECT_EQ(first.size(), 2u);
}

TEST_F(KLWriterTest, ErrorInTheLastRowLeavesNoRowOfTheBatch) {
    const std::wstring path = DayPath();
    ASSERT_TRUE(
        writer.WriteKLData(MakeKLineBatch(path, {MakeKLineStock(1001, 1, {MakeKLineRow(0, 1.0f, "1")})})));
    // Far longer than the part of a message that the log keeps.
    const std::string longMessage(300, 'x');
    {
        SqliteProbe probe(HistTestEnv::Narrow(path));
        probe.Exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON KLData WHEN NEW.time_key = 300 "
            "BEGIN SELECT RAISE(ABORT, '" +
            longMessage + "'); END");
    }
    // The first row updates the stored one, the next two are new; the third is refused.
    const KLineDbBatch batch = MakeKLineBatch(
        path, {MakeKLineStock(
                  1001, 1,
                  {MakeKLineRow(0, 9.0f, "2"), MakeKLineRow(100, 9.0f, "2"), MakeKLineRow(300, 9.0f, "2")})});
    EXPECT_FALSE(writer.WriteKLData(batch));

    SqliteProbe probe(HistTestEnv::Narrow(path));
    // Key 0 is back at its old price and time, so the rollback covers updates as well as the
    // insert of key 100.
    EXPECT_EQ(probe.Rows("SELECT time_key, open_price, update_time FROM KLData"),
              std::vector<std::string>{"0|1.0|1"});
    const std::string log = env.LogText();
    EXPECT_EQ(CountLogged(log, "HistDataKLWriter"), 1);
    // The message is cut to 100 bytes.
    EXPECT_NE(log.find("WriteKLData() insert/update excpetion: " + longMessage.substr(0, 100) + "\n"),
              std::string::npos);
}

TEST_F(KLWriterTest, FileThatCannotBeOpenedIsLoggedAsDbOpenFailed) {
    const std::wstring path = DayPath();
    std::filesystem::create_directory(HistTestEnv::Narrow(path));  // a folder where the file should be
    EXPECT_FALSE(
        writer.WriteKLData(MakeKLineBatch(path, {MakeKLineStock(1001, 1, {MakeKLineRow(0, 1.0f, "1")})})));
    const std::string log = env.LogText();
    // A failed open leaves two entries, one from the open itself and one from the write that
    // needed it.
    EXPECT_EQ(CountLogged(log, "InnerOpenDB() conn open exception: "), 1);
    EXPECT_EQ(CountLogged(log, "WriteKLData() excpetion: db_open_failed"), 1);
    EXPECT_FALSE(writer.WriteKLData(MakeKLineBatch(L"", {})));
}

TEST_F(KLWriterTest, FolderRemovedAfterThePathWasMadeIsMadeAgain) {
    const std::wstring path = DayPath();
    std::filesystem::remove_all(env.DataDir() + "hist_hk");
    std::wstring again;
    // The path is asked for again before writing, because SQLite creates a missing file but not a
    // missing folder.
    ASSERT_TRUE(GetKLDbPath(2, 1, 1001, again));
    ASSERT_TRUE(
        writer.WriteKLData(MakeKLineBatch(again, {MakeKLineStock(1001, 1, {MakeKLineRow(0, 1.0f, "1")})})));
    EXPECT_EQ(SqliteProbe(HistTestEnv::Narrow(path)).Rows("SELECT time_key FROM KLData"),
              std::vector<std::string>{"0"});
}

TEST_F(KLWriterTest, WriterFollowsTheBatchToAnotherFile) {
    const std::wstring first = DayPath(1, 1001);
    const std::wstring second = DayPath(2, 1001);
    ASSERT_TRUE(
        writer.WriteKLData(MakeKLineBatch(first, {MakeKLineStock(1001, 1, {MakeKLineRow(0, 1.0f, "1")})})));
    ASSERT_TRUE(
        writer.WriteKLData(MakeKLineBatch(second, {MakeKLineStock(1001, 2, {MakeKLineRow(60, 1.0f, "1")})})));
    // One writer serves both files: it moves to the path of the latest batch, and the first file
    // keeps just its own row.
    EXPECT_EQ(writer.BoundPath(), second);
    EXPECT_EQ(SqliteProbe(HistTestEnv::Narrow(first)).Rows("SELECT time_key FROM KLData"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(SqliteProbe(HistTestEnv::Narrow(second)).Rows("SELECT time_key FROM KLData"),
              std::vector<std::string>{"60"});
}

TEST_F(KLWriterTest, WaitsForAFileLockedByAnotherConnection) {
    const testsupport::SqliteBusyWatch busy;  // before the writer opens its connection
    const std::wstring path = DayPath();
    ASSERT_TRUE(
        writer.WriteKLData(MakeKLineBatch(path, {MakeKLineStock(1001, 1, {MakeKLineRow(0, 1.0f, "1")})})));
    SqliteProbe locker(HistTestEnv::Narrow(path));
    // Takes the lock at once instead of at the first write, so the other connection is blocked
    // from here on.
    locker.Exec("BEGIN EXCLUSIVE");

    std::chrono::steady_clock::time_point writerDone;
    bool result = false;
    // The write blocks until the lock is gone, so it needs its own thread while this one releases
    // it. result and writerDone are plain variables and may be read only after join().
    std::thread other([&] {
        result = writer.WriteKLData(
            MakeKLineBatch(path, {MakeKLineStock(1001, 1, {MakeKLineRow(60, 1.0f, "1")})}));
        writerDone = std::chrono::steady_clock::now();
    });
    // Holding the lock until the writer has met it makes the overlap certain without a fixed
    // sleep.
    const bool waited = busy.WaitForBusyWait();  // the writer met the lock
    // Taken before the COMMIT. Taken after it, the writer could already have finished and the
    // comparison below could fail.
    const auto released = std::chrono::steady_clock::now();
    locker.Exec("COMMIT");
    other.join();

    EXPECT_TRUE(waited) << "the writer never waited for the locked file";
    EXPECT_TRUE(result);
    EXPECT_GE(writerDone, released);
    EXPECT_EQ(locker.Rows("SELECT time_key FROM KLData ORDER BY time_key"),
              (std::vector<std::string>{"0", "60"}));
}

TEST_F(KLWriterTest, GivesUpAfterTenSecondsOnAFileThatStaysLocked) {
    const std::wstring path = DayPath();
    ASSERT_TRUE(
        writer.WriteKLData(MakeKLineBatch(path, {MakeKLineStock(1001, 1, {MakeKLineRow(0, 1.0f, "1")})})));
    SqliteProbe locker(HistTestEnv::Narrow(path));
    locker.Exec("BEGIN EXCLUSIVE");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(
        writer.WriteKLData(MakeKLineBatch(path, {MakeKLineStock(1001, 1, {MakeKLineRow(60, 1.0f, "1")})})));
    const auto waited = std::chrono::steady_clock::now() - start;
    locker.Exec("COMMIT");

    // The limits leave half a second below the ten and ten seconds above, as the waiting time is
    // not exact.
    EXPECT_GE(waited, std::chrono::milliseconds(9500));
    EXPECT_LT(waited, std::chrono::seconds(20));
    // The lock is met at the counting query, before a row is inserted.
    EXPECT_EQ(CountLogged(env.LogText(), "WriteKLData() select cnt excpetion: database is locked"), 1);
    EXPECT_EQ(locker.Rows("SELECT time_key FROM KLData"), std::vector<std::string>{"0"});
}

namespace {

// Runs the write in a child process without the superuser's right to ignore file permissions.
int WriteAsUnprivilegedChild(const KLineDbBatch& batch) {
    // fork() copies unwritten log text into the child, and both processes would then write it.
    FlushHistLog();
    const pid_t pid = fork();
    if (pid == 0) {
        // The group has to go first: once the user is changed, the process may no longer change
        // its group. Exit code 3 keeps a failure here apart from the write results 0 and 1.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        // The child makes its own writer because an SQLite connection must not be carried across
        // fork().
        CHistDataKLWriter childWriter;
        const bool written = childWriter.WriteKLData(batch);
        // _exit() runs no destructors and flushes no buffers, so the log must be written out
        // before it.
        FlushHistLog();
        _exit(written ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and is reported as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(KLWriterTest, ReadOnlyDataFolderFailsWithALogLineAndNoData) {
    const std::wstring path = DayPath();
    const std::string folder = env.DataDir() + "hist_hk";
    const std::string log = env.DataDir() + "histdata.log";
    // The child may run as another user, who must be able to pass through the root folder and
    // append to the log.
    chmod(env.Root().c_str(), 0755);
    chmod(log.c_str(), 0666);
    const KLineDbBatch batch = MakeKLineBatch(
        path, {MakeKLineStock(1001, 1, {MakeKLineRow(0, 1.0f, "1"), MakeKLineRow(60, 1.0f, "1")})});

    // Without write permission on the folder no new file can be created in it, so this attempt
    // fails at opening.
    chmod(folder.c_str(), 0555);
    EXPECT_EQ(WriteAsUnprivilegedChild(batch), 1);
    EXPECT_FALSE(std::filesystem::exists(HistTestEnv::Narrow(path)));
    EXPECT_EQ(CountLogged(env.LogText(), "WriteKLData() excpetion: db_open_failed"), 1);

    // An existing file in the read-only folder: nothing of the batch is added to it.
    chmod(folder.c_str(), 0755);
    // Stock 7 differs from the batch's 1001, so the last check can tell the old row from new ones.
    ASSERT_TRUE(
        writer.WriteKLData(MakeKLineBatch(path, {MakeKLineStock(7, 1, {MakeKLineRow(0, 1.0f, "1")})})));
    // SQLite can still open an existing read-only file, so this time the failure comes at the
    // insert and is logged differently.
    chmod(HistTestEnv::Narrow(path).c_str(), 0444);
    chmod(folder.c_str(), 0555);
    EXPECT_EQ(WriteAsUnprivilegedChild(batch), 1);
    EXPECT_EQ(CountLogged(env.LogText(),
                          "WriteKLData() insert/update excpetion: attempt to write a readonly database"),
              1);
    // Write permission is given back before the probe opens the file; removing the folder's
    // contents later needs it too.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(SqliteProbe(HistTestEnv::Narrow(path)).Rows("SELECT stock_id FROM KLData"),
              std::vector<std::string>{"7"});
}
