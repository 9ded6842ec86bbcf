/*
 * Runs one set of checks over both download records, K-line and ex-right, by way of a get and a
 * set closure that hide which record is behind them. Each test loops over kKinds and gives every
 * kind its own environment and its own record. What the record returns is then compared with what
 * SqliteProbe reads straight from the database file, or with the number of matching lines in the
 * environment's log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "support/SqliteProbe.h"
#include "support/TarvikTestEnv.h"
#include "tarvik/core/HistDataExrRecord.h"
#include "tarvik/core/HistDataKLRecord.h"

namespace {

// The K-line and ex-right records behave alike on their own files and tables.
struct RecordUnderTest {
    std::function<bool(const wchar_t*, HistDataFileInfo&)> get;
    std::function<bool(const HistDataFileInfo&)> set;
};

// The file name is relative to the data folder, and module is the name that stands after "error: "
// in the record's log lines.
struct RecordKind {
    const char* file;
    const char* table;
    const char* module;
    RecordUnderTest (*make)();
};

RecordUnderTest MakeKLRecord() {
    // Both closures must work on the same record, and std::function needs captures that can be
    // copied, so the record is shared and lives until the last closure is gone.
    auto record = std::make_shared<CHistDataKLRecord>();
    return {[record](const wchar_t* name, HistDataFileInfo& out) {
                return record->GetDownloadKLFileInfo(name, out);
            },
            [record](const HistDataFileInfo& info) { return record->SetDownloadKLFileInfo(info); }};
}

RecordUnderTest MakeExrRecord() {
    auto record = std::make_shared<CHistDataExrRecord>();
    return {[record](const wchar_t* name, HistDataFileInfo& out) {
                return record->GetDownloadExrFileInfo(name, out);
            },
            [record](const HistDataFileInfo& info) { return record->SetDownloadExrFileInfo(info); }};
}

const RecordKind kKinds[] = {
    {"record_download_kl_v2.db", "kl_download_record", "HistDataKLRecord", MakeKLRecord},
    {"record_download_exr_v2.db", "exr_download_record", "HistDataExrRecord", MakeExrRecord},
};

}  // namespace

TEST(HistDataRecord, LookupNeverCreatesTheFileAndAWriteDoes) {
    for (const RecordKind& kind : kKinds) {
        // Declared before the record, so the record is destroyed first, while its environment
        // still exists.
        HistTestEnv env;
        RecordUnderTest record = kind.make();
        SCOPED_TRACE(kind.module);
        HistDataFileInfo out;
        EXPECT_FALSE(record.get(L"hk_day_a", out));
        EXPECT_FALSE(std::filesystem::exists(env.DataDir() + kind.file));
        // A write with an empty name is refused before the database is opened, so even this failed
        // write leaves no file behind.
        EXPECT_FALSE(record.set({10, L"", L"00", L"1"}));
        EXPECT_FALSE(std::filesystem::exists(env.DataDir() + kind.file));

        ASSERT_TRUE(record.set({10, L"hk_day_a", L"00", L"1"}));
        SqliteProbe probe(env.DataDir() + kind.file);
        // The column name notnull is quoted because NOTNULL is also an SQLite keyword. In the
        // expected rows, file_name is the whole primary key, which is what holds a file to one
        // row.
        EXPECT_EQ(probe.Rows(std::string("SELECT name, type, \"notnull\", pk FROM pragma_table_info('") +
                             kind.table + "')"),
                  (std::vector<std::string>{"file_name|TEXT|1|1", "file_size|INTEGER|0|0",
                                            "update_time|TEXT|0|0", "file_checksum|TEXT|0|0"}));
    }
}

TEST(HistDataRecord, SecondWriteUpdatesTheOneRowAndLookupReadsItBack) {
    for (const RecordKind& kind : kKinds) {
        HistTestEnv env;
        RecordUnderTest record = kind.make();
        SCOPED_TRACE(kind.module);
        ASSERT_TRUE(record.set({10, L"hk_day_腾讯", L"aa", L"20240104"}));
        // The same name again replaces size, checksum and time in the existing row. The size is
        // above 4294967295, so a 32-bit column or field anywhere on the way would show up as a
        // wrong value.
        ASSERT_TRUE(record.set({6000000000LL, L"hk_day_腾讯", L"bb", L"20240105"}));
        ASSERT_TRUE(record.set({5, L"hk_day_other", L"cc", L"1"}));

        HistDataFileInfo out;
        ASSERT_TRUE(record.get(L"hk_day_腾讯", out));
        EXPECT_EQ(out.file_name, L"hk_day_腾讯");
        EXPECT_EQ(out.file_size, 6000000000LL);
        EXPECT_EQ(out.file_checksum, L"bb");
        EXPECT_EQ(out.update_time, L"20240105");
        EXPECT_FALSE(record.get(L"hk_day_absent", out));
        // A null name is answered with false, just as an absent one is.
        EXPECT_FALSE(record.get(nullptr, out));

        // Texts are stored as UTF-8; a name that looks like SQL is only a value.
        ASSERT_TRUE(record.set({1, L"x' OR '1'='1", L"dd", L"2"}));
        SqliteProbe probe(env.DataDir() + kind.file);
        // The columns come in table order, which differs from the field order of HistDataFileInfo,
        // where the checksum stands before the time. SQLite sorts the names by their bytes, so the
        // "o" of "other" comes before the UTF-8 lead byte of the Chinese name, and "x" comes last.
        EXPECT_EQ(probe.Rows(std::string("SELECT file_name, file_size, update_time, file_checksum FROM ") +
                             kind.table + " ORDER BY file_name"),
                  (std::vector<std::string>{"hk_day_other|5|1|cc", "hk_day_腾讯|6000000000|20240105|bb",
                                            "x' OR '1'='1|1|2|dd"}));
    }
}

TEST(HistDataRecord, DatabaseThatCannotBeOpenedReadsAsNotStoredAndFailsWrites) {
    for (const RecordKind& kind : kKinds) {
        HistTestEnv env;
        RecordUnderTest record = kind.make();
        SCOPED_TRACE(kind.module);
        std::filesystem::create_directories(env.DataDir() + kind.file);  // a folder in the file's place
        HistDataFileInfo out;
        EXPECT_FALSE(record.get(L"hk_day_a", out));
        EXPECT_FALSE(record.set({10, L"hk_day_a", L"00", L"1"}));
        const std::string log = env.LogText();
        // The lookup logs one line for the failed open. The write logs that line too and adds
        // db_open_failed, which makes 2 + 1 = 3 for the module, with the same method texts for
        // both kinds.
        EXPECT_EQ(CountLogged(log, std::string("error: ") + kind.module + ","), 3);
        EXPECT_EQ(CountLogged(log, "InnerOpenDB() conn open exception: "), 2);
        EXPECT_EQ(CountLogged(log, "SetDownloadKLFileInfo() excpetion: db_open_failed."), 1);
    }
}

TEST(HistDataRecord, FailedStatementIsLoggedWithItsPrefix) {
    for (const RecordKind& kind : kKinds) {
        HistTestEnv env;
        RecordUnderTest record = kind.make();
        SCOPED_TRACE(kind.module);
        {
            // A table of that name without the expected columns.
            SqliteProbe(env.DataDir() + kind.file, true)
                .Exec(std::string("CREATE TABLE ") + kind.table + "(x)");
        }
        // The probe above was a temporary, so it is gone before the record first opens the file.
        // The table already exists under its name, and the record works with it as it is.
        HistDataFileInfo out;
        EXPECT_FALSE(record.get(L"hk_day_a", out));
        EXPECT_FALSE(record.set({10, L"hk_day_a", L"00", L"1"}));
        const std::string log = env.LogText();
        EXPECT_EQ(CountLogged(log, "GetDownloadKLFileInfo() excpetion: no such column: file_name"), 1);
        // The write first counts the rows of that name and gives up when this query fails, so the
        // error comes from the select and not from an insert.
        EXPECT_EQ(
            CountLogged(log, "SetDownloadKLFileInfo() select cout excpetion: no such column: file_name"), 1);
    }
}
