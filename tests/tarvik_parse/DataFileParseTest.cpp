/*
 * Checks how framed files of K-line and ex-right groups become batches of rows, one batch for each
 * database file. A test fills protobuf groups, has the histdata-builder functions frame them,
 * writes the bytes to a new file and parses that file into m_kl or m_exr. These two vectors are
 * not emptied between parses, so a second parse in the same test merges into the first one's
 * result. Failures are checked twice, by the return value and by the lines in the log, which has
 * to be open before the parse and flushed before it is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>

#include "support/TarvikTestEnv.h"
#include "tarvik/core/HistDataFileParse.h"
#include "tarvik/core/HistDataLogger.h"
#include "tarvik/core/HistDbPath.h"
#include "tools/histdata-builder/DataFileWriter.h"

namespace {

using histbuild::AppendGroupFrame;
using histbuild::BuildExRightDataFile;
using histbuild::BuildKLineDataFile;
using histbuild::FrameDataFile;

// The returned item belongs to the group, so callers can set further fields on it for as long as
// the group lives. The market is 64 bits wide so that a test can also fill the upper half.
APKline::KlineItem* AddBar(APKline::KlineGroup& group, uint64_t stockId, uint32_t timeKey,
                           uint64_t market = 1, const char* code = "01234") {
    APKline::KlineItem* item = group.add_kline_record();
    item->set_stock_id(stockId);
    item->set_market_code(market);
    item->set_stock_code(code);
    item->set_time_key(timeKey);
    return item;
}

// Type and update time are set once for the group; the parser copies the time into each row and
// uses it to choose between rows with the same key.
APKline::KlineGroup KGroup(uint32_t klineType, const std::string& updateTime) {
    APKline::KlineGroup group;
    group.set_kline_type(klineType);
    group.set_update_time(updateTime);
    return group;
}

ExRight_Item* AddEvent(ExRightGroup& group, uint64_t stockId, uint32_t exDate, uint64_t market = 1) {
    ExRight_Item* item = group.add_exright_record();
    item->set_stock_id(stockId);
    item->set_market_code(market);
    item->set_stock_code("01234");
    item->set_ex_date(exDate);
    return item;
}

// The environment is the first member, so it exists before the log is opened in SetUp and is
// destroyed after the parsed batches.
class DataFileParseTest : public ::testing::Test {
protected:
    void SetUp() override { InitHistLog(); }

    std::string WriteDataFile(const std::string& bytes) {
        // The counter gives each parse its own file, so one test can parse several contents in a
        // row.
        const std::string path = m_env.Root() + "/entry" + std::to_string(m_files++) + ".dat";
        WriteFileBytes(path, bytes);
        return path;
    }

    // Without an exit flag the parse cannot be stopped from outside. The batches found so far stay
    // in m_kl even when the result is false.
    bool ParseKL(const std::string& bytes, const std::atomic<bool>* exitFlag = nullptr) {
        return ParseKLDataFile(WriteDataFile(bytes).c_str(), m_kl, exitFlag);
    }

    bool ParseExr(const std::string& bytes) {
        return ParseExrDataFile(WriteDataFile(bytes).c_str(), m_exr, nullptr);
    }

    size_t Logged(const std::string& text) {
        // Lines may still be waiting in the logger, so they are flushed before the file is read. A
        // line counts once, however often the text occurs in it.
        FlushHistLog();
        size_t n = 0;
        for (const std::string& line : m_env.LogLines()) n += line.find(text) != std::string::npos;
        return n;
    }

    std::wstring KLPath(int type, int market, int64_t stockId) {
        std::wstring path;
        // The path comes from the same function the program uses, so tests built on this check the
        // grouping of rows and not the spelling of the paths.
        EXPECT_TRUE(GetKLDbPath(type, market, stockId, path));
        return path;
    }

    TarvikTestEnv m_env;
    std::vector<KLineDbBatch> m_kl;
    std::vector<ExRightDbBatch> m_exr;
    int m_files = 0;
};

TEST_F(DataFileParseTest, KLineValuesAreScaledAsStored) {
    APKline::KlineGroup group = KGroup(2, "20261215080000");
    // Prices are integers in units of 1e-9, turnover and pe in thousandths. The turnover rate is
    // divided by 1000 and then by 100: 12345 becomes 12.345 and then 0.12345.
    APKline::KlineItem* bar = AddBar(group, 1001, 1765756800);
    bar->set_open_price(1500000000);       // 1.5
    bar->set_close_price(123456789012);    // 123.456789012 -> float
    bar->set_highest_price(999999999999);  // 999.999999999 -> float rounds to 1000
    bar->set_lowest_price(1);              // 1e-9
    // Close to the upper end of a signed 64-bit integer, about 9.22e18, so the unsigned volume
    // still fits the signed field of the row.
    bar->set_volume(9000000000000000000ull);
    bar->set_turnover(1234567);     // 1234.567f
    bar->set_pe(15500);             // 15.5
    bar->set_turnover_rate(12345);  // 0.12345
    ASSERT_TRUE(ParseKL(BuildKLineDataFile({group})));

    ASSERT_EQ(m_kl.size(), 1u);
    // Written out in full to pin the real path: type 2 and market 1 lead to the Hong Kong day
    // files, and the odd stock id 1001 to the one ending in 1.
    EXPECT_EQ(m_kl[0].db_path, TarvikTestEnv::Widen(m_env.DefaultDataDir()) + L"hist_hk/hknor_kl_day_1.db");
    ASSERT_EQ(m_kl[0].stocks.size(), 1u);
    const KLineStockData& stock = m_kl[0].stocks[0];
    EXPECT_EQ(stock.stock_id, 1001);
    EXPECT_EQ(stock.kline_type, 2);
    EXPECT_EQ(stock.market, 1);
    EXPECT_EQ(stock.stock_code, "01234");
    ASSERT_EQ(stock.rows.size(), 1u);
    const KLineRowData& row = stock.rows[0];
    EXPECT_EQ(row.time_key, 1765756800u);
    EXPECT_EQ(row.open_price, 1.5f);
    EXPECT_EQ(row.close_price, 123.456789012f);
    EXPECT_EQ(row.highest_price, 1000.0f);
    EXPECT_EQ(row.lowest_price, 1e-9f);
    EXPECT_EQ(row.volume, 9000000000000000000ll);
    // The column is a double but holds the value after it was rounded to single precision, so the
    // expected value must take the same way.
    EXPECT_EQ(row.turnover, static_cast<double>(1234.567f));
    EXPECT_NE(row.turnover, 1234.567);  // single precision, widened
    EXPECT_EQ(row.pe, 15.5f);
    EXPECT_EQ(row.turnover_rate, 12.345f / 100.0f);
    EXPECT_STREQ(row.update_time, "20261215080000");
}

TEST_F(DataFileParseTest, ItemWithOnlyIdAndTimeReadsZeros) {
    // The stock code stays unset as well. An empty code is logged but does not drop the record, so
    // the row still arrives, with zeros in the fields left out.
    APKline::KlineGroup group = KGroup(3, "t");
    APKline::KlineItem* bar = group.add_kline_record();
    bar->set_stock_id(5);
    bar->set_time_key(100);
    bar->set_market_code(2);
    ASSERT_TRUE(ParseKL(BuildKLineDataFile({group})));
    ASSERT_EQ(m_kl.size(), 1u);
    const KLineRowData& row = m_kl[0].stocks[0].rows[0];
    EXPECT_EQ(row.open_price, 0.0f);
    EXPECT_EQ(row.volume, 0);
    EXPECT_EQ(row.turnover, 0.0);
}

TEST_F(DataFileParseTest, StocksAndRowsAreOrderedAndSplitByDatabaseFile) {
    APKline::KlineGroup day = KGroup(2, "u1");
    AddBar(day, 1001, 300);
    AddBar(day, 1001, 100);
    AddBar(day, 0xFFFFFFFF00000001ull, 200);  // negative as signed: sorts first; s = 1 -> same file as 1001
    AddBar(day, 1002, 100);                   // s mod 2 = 0: other file
    AddBar(day, 1001, 200);
    APKline::KlineGroup min5 = KGroup(6, "u1");
    AddBar(min5, 1001, 100);
    // The keys of stock 1001 go in as 300, 100, 200 and must come out ascending. The large id is
    // -4294967295 when read as signed, which puts it ahead of 1001 in their common file.
    ASSERT_TRUE(ParseKL(BuildKLineDataFile({day, min5})));

    ASSERT_EQ(m_kl.size(), 3u);
    EXPECT_EQ(m_kl[0].db_path, KLPath(2, 1, 1001));
    EXPECT_EQ(m_kl[1].db_path, KLPath(2, 1, 1002));
    EXPECT_EQ(m_kl[2].db_path, KLPath(6, 1, 1001));
    ASSERT_EQ(m_kl[0].stocks.size(), 2u);
    EXPECT_EQ(m_kl[0].stocks[0].stock_id, static_cast<int64_t>(0xFFFFFFFF00000001ull));
    EXPECT_EQ(m_kl[0].stocks[1].stock_id, 1001);
    std::vector<uint32_t> keys;
    for (const KLineRowData& row : m_kl[0].stocks[1].rows) keys.push_back(row.time_key);
    EXPECT_EQ(keys, (std::vector<uint32_t>{100, 200, 300}));
}

TEST_F(DataFileParseTest, StocksOfOneFileAreOrderedByIdThenType) {
    // Week files are not sharded: every stock and both groups land in one batch.
    APKline::KlineGroup week = KGroup(3, "u");
    AddBar(week, 30, 1);
    AddBar(week, 10, 1);
    AddBar(week, 20, 1);
    ASSERT_TRUE(ParseKL(BuildKLineDataFile({week})));
    ASSERT_EQ(m_kl.size(), 1u);
    std::vector<int64_t> ids;
    for (const KLineStockData& stock : m_kl[0].stocks) ids.push_back(stock.stock_id);
    EXPECT_EQ(ids, (std::vector<int64_t>{10, 20, 30}));
}

TEST_F(DataFileParseTest, OneRowPerTimeKeyGreaterUpdateTimeWins) {
    // Update times are compared as text, byte by byte, and only a strictly greater one replaces
    // the row. So "20260" beats its own prefix "2026", and of two equal times the first row stays.
    const struct {
        const char* name;
        const char* first;
        const char* second;
        uint64_t expectedOpen;
    } cases[] = {
        {"greater second wins", "20260101", "20260102", 2000000000},
        {"equal keeps the first", "20260101", "20260101", 1000000000},
        {"smaller second is dropped", "20260102", "20260101", 1000000000},
        {"longer text with equal prefix wins", "2026", "20260", 2000000000},
    };
    for (const auto& c : cases) {
        // Results pile up in m_kl, so without this the row of the previous case would take part in
        // the comparison.
        m_kl.clear();
        APKline::KlineGroup a = KGroup(2, c.first);
        AddBar(a, 1001, 100)->set_open_price(1000000000);
        APKline::KlineGroup b = KGroup(2, c.second);
        AddBar(b, 1001, 100)->set_open_price(2000000000);
        ASSERT_TRUE(ParseKL(BuildKLineDataFile({a, b}))) << c.name;
        ASSERT_EQ(m_kl.size(), 1u) << c.name;
        ASSERT_EQ(m_kl[0].stocks[0].rows.size(), 1u) << c.name;
        EXPECT_EQ(m_kl[0].stocks[0].rows[0].open_price, static_cast<float>(c.expectedOpen / 1e9)) << c.name;
    }
}

TEST_F(DataFileParseTest, SecondFileMergesIntoTheSameBatches) {
    APKline::KlineGroup a = KGroup(2, "1");
    AddBar(a, 1001, 100);
    APKline::KlineGroup b = KGroup(2, "2");
    AddBar(b, 1001, 100)->set_volume(7);
    AddBar(b, 1001, 50);
    // After this parse the batch holds key 100 with time "1". The second parse replaces that row,
    // because "2" is greater, and puts key 50 in front of it, so two rows remain in order.
    ASSERT_TRUE(ParseKL(BuildKLineDataFile({a})));
    ASSERT_TRUE(ParseKL(BuildKLineDataFile({b})));
    ASSERT_EQ(m_kl.size(), 1u);
    ASSERT_EQ(m_kl[0].stocks.size(), 1u);
    ASSERT_EQ(m_kl[0].stocks[0].rows.size(), 2u);
    EXPECT_EQ(m_kl[0].stocks[0].rows[0].time_key, 50u);
    EXPECT_EQ(m_kl[0].stocks[0].rows[1].volume, 7);
}

TEST_F(DataFileParseTest, TextsReplaceQuotesAndAreCutOnCharacterBoundaries) {
    APKline::KlineGroup group = KGroup(2, "it's \"20261215\" 080000 and more");
    AddBar(group, 1001, 100);
    ASSERT_TRUE(ParseKL(BuildKLineDataFile({group})));
    // Each quote becomes one exclamation mark, so the length does not change, and the text is then
    // cut to 19 bytes, which ends it after "080".
    EXPECT_STREQ(m_kl[0].stocks[0].rows[0].update_time, "it!s !20261215! 080");

    ExRightGroup exr;
    exr.set_update_time("2026");
    ExRight_Item* a = AddEvent(exr, 1001, 1);
    a->set_sc_txt(std::string(200, 'a'));
    // The single leading byte moves the character ends to 4, 7 and so on up to 157 and 160. The
    // limit of 159 bytes then falls inside a character, and the cut has to go back to 157.
    std::string chinese = "a";
    for (int i = 0; i < 60; ++i) chinese += "\xE6\x95\xB0";  // 3-byte character
    a->set_tc_txt(chinese);
    ExRight_Item* b = AddEvent(exr, 1001, 2);
    b->set_sc_txt("O'Neil \"quoted\"");
    ASSERT_TRUE(ParseExr(BuildExRightDataFile({exr})));
    ASSERT_EQ(m_exr.size(), 1u);
    const auto& rows = m_exr[0].stocks[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(std::string(rows[0].sc_txt), std::string(159, 'a'));
    EXPECT_EQ(std::string(rows[0].tc_txt), chinese.substr(0, 1 + 52 * 3));  // 158 would split a character
    EXPECT_STREQ(rows[1].sc_txt, "O!Neil !quoted!");
}

TEST_F(DataFileParseTest, ExRightValuesAndOrder) {
    ExRightGroup group;
    group.set_update_time("20261215");
    ExRight_Item* late = AddEvent(group, 2002, 2000, 2);
    // The flags are passed on as they are, so 64 | 1 arrives as 65.
    late->set_ert_flag(64 | 1);
    late->set_split_base(10);
    late->set_split_ert(3);
    late->set_allot_price(123456);              // 1.23456f
    late->set_stk_add_price(100000);            // 1.0
    // As a float this integer becomes 99999997952, and only then is it divided by 100000. Dividing
    // in double precision first would give another result.
    late->set_dividend_amount(99999999999ull);  // float of the integer first
    late->set_dividend_special_amount(7);
    late->set_dividend_special_base(4000000000u);
    // The factors are signed and are divided by 100000 in double precision, without the detour
    // over float that prices and dividends take: 123456789 gives exactly 1234.56789.
    late->set_fwd_factor_a(-1);
    late->set_fwd_factor_b(123456789);
    late->set_bwd_factor_a(-9000000000000000000ll);
    late->set_bwd_factor_b(0);
    AddEvent(group, 2002, 1000, 2);
    AddEvent(group, 1001, 5, 2);  // a second stock of the same file: after the first one
    ASSERT_TRUE(ParseExr(BuildExRightDataFile({group})));

    ASSERT_EQ(m_exr.size(), 1u);
    std::wstring path;
    ASSERT_TRUE(GetExrDbPath(2, path));
    EXPECT_EQ(m_exr[0].db_path, path);
    ASSERT_EQ(m_exr[0].stocks.size(), 2u);
    // Ex-right stocks keep the order in which they first appear, so 2002 stays ahead of 1001,
    // whereas K-line stocks are sorted by id. The rows within a stock are sorted in both, here by
    // ex date.
    EXPECT_EQ(m_exr[0].stocks[0].stock_id, 2002);
    EXPECT_EQ(m_exr[0].stocks[0].market, 2);
    EXPECT_EQ(m_exr[0].stocks[1].stock_id, 1001);
    const auto& rows = m_exr[0].stocks[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ex_date, 1000u);
    const ExRightRowData& row = rows[1];
    EXPECT_EQ(row.stock_id, 2002);
    EXPECT_EQ(row.ex_date, 2000u);
    EXPECT_EQ(row.ert_flag, 65u);
    EXPECT_EQ(row.split_base, 10u);
    EXPECT_EQ(row.split_ert, 3u);
    EXPECT_EQ(row.allot_price, static_cast<double>(1.23456f));
    EXPECT_EQ(row.stk_add_price, 1.0);
    EXPECT_EQ(row.dividend_amount, static_cast<double>(static_cast<float>(99999999999ull) / 100000.0f));
    EXPECT_EQ(row.dividend_special_amount, static_cast<double>(7.0f / 100000.0f));
    EXPECT_EQ(row.dividend_special_base, 4000000000u);
    EXPECT_EQ(row.fwd_factor_a, -0.00001);
    EXPECT_EQ(row.fwd_factor_b, 1234.56789);
    EXPECT_EQ(row.bwd_factor_a, -90000000000000.0);
    EXPECT_EQ(row.bwd_factor_b, 0.0);
    EXPECT_STREQ(row.update_time, "20261215");
}

TEST_F(DataFileParseTest, FramingFailuresLogTheirTexts) {
    APKline::KlineGroup good = KGroup(2, "u");
    AddBar(good, 1001, 100);
    const std::string goodBytes = good.SerializeAsString();
    APKline::KlineGroup emptyGroup = KGroup(2, "u");
    const std::string emptyBytes = emptyGroup.SerializeAsString();  // type and update time only

    // FrameDataFile writes the given count into the header whatever the number of groups, and
    // AppendGroupFrame writes the given length whatever the size of the body. That is how the
    // frames below come to contradict their content.
    std::string lengthZero = FrameDataFile({}, 1);
    AppendGroupFrame(lengthZero, 0, "");
    std::string lengthNegative = FrameDataFile({}, 1);
    AppendGroupFrame(lengthNegative, -5, "");
    std::string lengthBeyondEnd = FrameDataFile({}, 1);
    AppendGroupFrame(lengthBeyondEnd, 0x7FFFFFFF, goodBytes);
    std::string bodyShort = FrameDataFile({}, 1);
    // The declared length is one more than the bytes that follow, the smallest shortfall there can
    // be.
    AppendGroupFrame(bodyShort, static_cast<int32_t>(goodBytes.size()) + 1, goodBytes);

    // A group without records does not count towards the declared number: an empty and a full
    // group satisfy a count of 1, while an empty group alone runs into the end of the file. Once
    // the count is reached, reading stops and what follows is ignored. A count of zero or less
    // ends the parse with its own line only, while failures within the groups also log the closing
    // text.
    const struct {
        const char* name;
        std::string bytes;
        bool ok;
        // Each text must appear in one line, and the size of the list is also the total number of
        // error lines allowed, so an extra message fails the case.
        std::vector<const char*> logged;
    } cases[] = {
        {"group count 0", FrameDataFile({goodBytes}, 0), false, {"group count <= 0"}},
        {"group count negative", FrameDataFile({goodBytes}, -1), false, {"group count <= 0"}},
        {"declared more than present", FrameDataFile({goodBytes}, 2), false, {"parse hist kline failed."}},
        {"only an empty group", FrameDataFile({emptyBytes}, 1), false, {"parse hist kline failed."}},
        {"empty group then a full one", FrameDataFile({emptyBytes, goodBytes}, 1), true, {}},
        {"bytes after the counted groups", FrameDataFile({goodBytes, "garbage"}, 1) + "tail", true, {}},
        {"group length 0", lengthZero, false, {"group length <= 0", "parse hist kline failed."}},
        {"group length negative", lengthNegative, false, {"group length <= 0", "parse hist kline failed."}},
        {"group length beyond the end",
         lengthBeyondEnd,
         false,
         {"read PB buf failed.", "parse hist kline failed."}},
        {"group body one byte short", bodyShort, false, {"read PB buf failed.", "parse hist kline failed."}},
        {"unparsable group",
         FrameDataFile({"\xFF\xFF\xFF"}, 1),
         false,
         {"parse PB buf failed.", "parse hist kline failed."}},
        {"short header", std::string("\x00\x01\x00", 3), false, {}},
    };
    for (const auto& c : cases) {
        // Each case starts with an empty log, as the counts would otherwise include the lines of
        // earlier cases. The log is closed before its file is removed and opened again afterwards.
        CloseHistLog();
        std::filesystem::remove(m_env.DefaultDataDir() + "histdata.log");
        InitHistLog();
        EXPECT_EQ(ParseKL(c.bytes), c.ok) << c.name;
        EXPECT_EQ(Logged(" error: HistDataDispatcher,"), c.logged.size()) << c.name;
        for (const char* text : c.logged)
            EXPECT_EQ(Logged(std::string(": ") + text), 1u) << c.name << ": " << text;
    }
}

TEST_F(DataFileParseTest, RowsBeforeAFailureStay) {
    APKline::KlineGroup good = KGroup(2, "u");
    AddBar(good, 1001, 100);
    // The first group is stored before the second is found to be unparsable. A false result
    // therefore means that the batches may hold part of the file, not that they are empty.
    EXPECT_FALSE(ParseKL(FrameDataFile({good.SerializeAsString(), "\xFF"}, 2)));
    ASSERT_EQ(m_kl.size(), 1u);
    EXPECT_EQ(m_kl[0].stocks[0].rows.size(), 1u);
}

TEST_F(DataFileParseTest, MissingFileFails) {
    EXPECT_FALSE(ParseKLDataFile((m_env.Root() + "/absent.dat").c_str(), m_kl, nullptr));
    EXPECT_FALSE(ParseExrDataFile((m_env.Root() + "/absent.dat").c_str(), m_exr, nullptr));
}

TEST_F(DataFileParseTest, RecordsWithoutAPathAreDroppedAndEmptyCodesLogged) {
    APKline::KlineGroup group = KGroup(2, "u");
    AddBar(group, 11, 100, 0, "00011");           // market 0: logged, no path
    AddBar(group, 12, 100, 1, "");                // empty code: logged, kept
    AddBar(group, 13, 100, 7, "00013");           // market 7: no path, silent
    // 0x500000001 is 1 in its low 32 bits, so this record is treated as market 1 and kept.
    AddBar(group, 14, 100, 0x500000001ull, "X");  // low 32 bits are the market
    APKline::KlineGroup year10 = KGroup(10, "u");
    AddBar(year10, 15, 100);  // type 10: no path, silent
    // Dropping a record that has no database path is no failure of the parse, so the result is
    // still true. Of the five stocks, 12 and 14 remain.
    ASSERT_TRUE(ParseKL(BuildKLineDataFile({group, year10})));

    std::vector<int64_t> ids;
    for (const KLineDbBatch& batch : m_kl) {
        for (const KLineStockData& stock : batch.stocks) ids.push_back(stock.stock_id);
    }
    // Sorted so that the check does not depend on how the stocks are spread over the batches.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int64_t>{12, 14}));
    EXPECT_EQ(Logged(" error: HistCodeMarket,"), 2u);
    EXPECT_EQ(Logged(": cache empty market code: id=11, nMarket=0, code=00011"), 1u);
    EXPECT_EQ(Logged(": cache empty market code: id=12, nMarket=1, code="), 1u);
}

TEST_F(DataFileParseTest, ExitFlagStopsTheParse) {
    APKline::KlineGroup group = KGroup(2, "u");
    for (uint32_t i = 0; i < 250; ++i) AddBar(group, 1001, i);
    std::atomic<bool> exitFlag{true};
    // The flag is looked at after a record has been stored, so even a flag set from the start
    // leaves one row, and the result is false.
    EXPECT_FALSE(ParseKL(BuildKLineDataFile({group}), &exitFlag));
    ASSERT_EQ(m_kl.size(), 1u);
    EXPECT_EQ(m_kl[0].stocks[0].rows.size(), 1u);  // stopped after record 0
    exitFlag = false;
    m_kl.clear();
    EXPECT_TRUE(ParseKL(BuildKLineDataFile({group}), &exitFlag));
    EXPECT_EQ(m_kl[0].stocks[0].rows.size(), 250u);
}

TEST_F(DataFileParseTest, ExRightFailureText) {
    ExRightGroup group;
    AddEvent(group, 1, 1);
    // Three groups are declared and one is present. Both parsers share the framing, but each
    // closes with its own text, so the K-line text must not turn up here.
    EXPECT_FALSE(ParseExr(FrameDataFile({group.SerializeAsString()}, 3)));
    EXPECT_EQ(Logged(": parse exright hist data failed."), 1u);
    EXPECT_EQ(Logged(": parse hist kline failed."), 0u);
    EXPECT_FALSE(ParseExr(FrameDataFile({group.SerializeAsString()}, 0)));
    EXPECT_EQ(Logged(": group count <= 0"), 1u);
}

TEST_F(DataFileParseTest, UnknownFieldsAreSkipped) {
    APKline::KlineGroup group = KGroup(2, "u");
    AddBar(group, 1001, 100)->set_open_price(2000000000);
    // The tag is 40 * 8 + 0 = 320, which as a varint is the two bytes C0 02, followed by the value
    // 1. Appended to a serialized group, it reads as one more field of that group, and the known
    // fields must come through unchanged.
    const std::string withUnknown =
        group.SerializeAsString() + std::string("\xC0\x02\x01", 3);  // field 40 = 1
    ASSERT_TRUE(ParseKL(FrameDataFile({withUnknown}, 1)));
    EXPECT_EQ(m_kl[0].stocks[0].rows[0].open_price, 2.0f);
}

TEST(ReplaceQuoteCharsTest, ReplacesOnlyQuotes) {
    // The single and the double quote are replaced in place. The backtick stays, and so does an
    // exclamation mark that was there before.
    std::string text = "a'b\"c`d!";
    ReplaceQuoteChars(text);
    EXPECT_EQ(text, "a!b!c`d!");
}

}  // namespace
