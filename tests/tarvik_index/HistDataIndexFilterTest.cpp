/*
 * Checks which index entries end up in the download list. Filter writes an index file, loads it
 * and runs FilterDownloadList against a record object; the settings given to HistTestEnv choose
 * the types and markets, and the record removes files that are already up to date. The expected
 * lists are compared in order, so they also fix the sorting by update time and then by name.
 */
#include <gtest/gtest.h>

#include "tarvik/core/HistDataExrIndex.h"
#include "tarvik/core/HistDataExrRecord.h"
#include "tarvik/core/HistDataKLIndex.h"
#include "tarvik/core/HistDataKLRecord.h"
#include "tarvik_index/HistIndexTestFiles.h"

namespace {

std::vector<std::string> Names(const HistDataMetaItem* items, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(HistTestEnv::Narrow(items[i].FileName));
    }
    return names;
}

// The record comes from the caller, so a test can fill it first. The names are copied out before
// the local index goes away, and an empty result has to come with a null pointer.
template <class Index, class Record>
std::vector<std::string> Filter(const HistTestEnv& env, const std::vector<IndexEntry>& entries,
                                Record& record) {
    Index index;
    EXPECT_TRUE(index.LoadIndexFile(WriteIndexFile(env, IndexJson(entries)).c_str()));
    const HistDataMetaItem* items = nullptr;
    // Starts at -1 so that a call which leaves the count unset is noticed.
    int count = -1;
    index.FilterDownloadList(&record, items, count);
    EXPECT_EQ(items == nullptr, count == 0);
    return Names(items, count);
}

// Gives the entries one shared update time, which leaves the order of the result to the names.
std::vector<IndexEntry> Entries(const std::vector<const char*>& names) {
    std::vector<IndexEntry> entries;
    for (const char* name : names) {
        entries.push_back({name, "1"});
    }
    return entries;
}

struct KLineFilterCase {
    const char* types;
    const char* markets;
    std::vector<const char*> wanted;
};

// Covers the type names in lower and mixed case, several markets, and the one-letter market "h"
// for the substring rule.
const std::vector<const char*> kKLineFiles = {"hk_day_a",   "hk_5min_b", "hk_15min_c", "hk_30min_d",
                                              "hk_60min_e", "hk_xmin_f", "hk_week_g",  "hk_1min_h",
                                              "us_day_i",   "h_day_j",   "HK_Month_k", "cn_month_l"};

}  // namespace

// "h_day_j" passes for "hk" because "h" occurs within that setting, and "HK,cn" works with a comma
// for the same reason. Names sort by character code, so "HK_Month_k" comes before "cn_month_l".
// "day " with its blank is not "day", and a bare "min" is no known token.
TEST(HistDataIndexFilter, KLineTypesAndMarketsOfTheSettingsChooseTheFiles) {
    const KLineFilterCase cases[] = {
        // Mixed case; any intraday token admits all five intraday types; the market is a substring test.
        {"DAY|Min5",
         "hk",
         {"h_day_j", "hk_15min_c", "hk_30min_d", "hk_5min_b", "hk_60min_e", "hk_day_a", "hk_xmin_f"}},
        {"min1|week", "hk|us", {"hk_1min_h", "hk_week_g"}},
        {"month", "HK,cn", {"HK_Month_k", "cn_month_l"}},
        {"day |year|min", "hk", {}},  // tokens are compared exactly
        {"", "hk", {}},
        {"day", "", {}},
    };
    for (const KLineFilterCase& c : cases) {
        HistTestEnv env(std::string("download_kline_type=") + c.types + "\ndownload_market=" + c.markets);
        CHistDataKLRecord record;
        SCOPED_TRACE(std::string(c.types) + " / " + c.markets);
        std::vector<std::string> expected(c.wanted.begin(), c.wanted.end());
        EXPECT_EQ((Filter<CHistDataKLIndex>(env, Entries(kKLineFiles), record)), expected);
    }
}

// A K-line name needs market, type and a further part. "hkday" has no underscore and "hk_day" only
// one, so each is logged once and left out, while the entry after them is still listed.
TEST(HistDataIndexFilter, MalformedFileNameIsSkippedAndTheRestGoesOn) {
    HistTestEnv env("download_kline_type=day\ndownload_market=hk");
    CHistDataKLRecord record;
    EXPECT_EQ((Filter<CHistDataKLIndex>(env, Entries({"hk_day_a", "hk_day_b", "hkday", "hk_day", "hk_day_e"}),
                                        record)),
              (std::vector<std::string>{"hk_day_a", "hk_day_b", "hk_day_e"}));
    const std::string log = env.LogText();
    EXPECT_EQ(CountLogged(log, "error: HistDataKLIndex,"), 2);
    EXPECT_EQ(CountLogged(log, ": hkday, 文件名不符合预期"), 1);
    EXPECT_EQ(CountLogged(log, ": hk_day, 文件名不符合预期"), 1);
}

// The type setting is empty and must not matter here. "c_x" passes because "c" occurs in "US|cn",
// "hk_exr" is well formed but not wanted, and "usexr" has no underscore, which accounts for the
// single log line.
TEST(HistDataIndexFilter, ExRightFilterNeedsOnlyTheMarketToken) {
    HistTestEnv env("download_kline_type=\ndownload_market=US|cn");
    CHistDataExrRecord record;
    EXPECT_EQ(
        (Filter<CHistDataExrIndex>(env, Entries({"us_exr", "cn_a_b", "hk_exr", "usexr", "c_x"}), record)),
        (std::vector<std::string>{"c_x", "cn_a_b", "us_exr"}));
    EXPECT_EQ(CountLogged(env.LogText(), "HistDataExrIndex,"), 1);
}

// Update times are compared as text, so "10" comes before "2". The two entries with time "1" are
// then ordered by name, b before z.
TEST(HistDataIndexFilter, DownloadListIsOrderedByUpdateTimeThenName) {
    HistTestEnv env("download_kline_type=day\ndownload_market=hk");
    CHistDataKLRecord record;
    EXPECT_EQ(
        (Filter<CHistDataKLIndex>(
            env, {{"hk_day_a", "2"}, {"hk_day_z", "1"}, {"hk_day_b", "1"}, {"hk_day_c", "10"}}, record)),
        (std::vector<std::string>{"hk_day_b", "hk_day_z", "hk_day_c", "hk_day_a"}));
}

// A file is fetched again when its stored time is lower than the index time, or when it has no
// record. Against "20240105", "20240104" is lower and so is the shorter "2024010"; an equal or
// later time keeps the file off the list.
TEST(HistDataIndexFilter, RecordsDecideWhatIsFetchedAgain) {
    HistTestEnv env("download_kline_type=day\ndownload_market=hk");
    CHistDataKLRecord record;
    const struct {
        const char* name;
        const char* stored;  // null: no record
    } records[] = {{"hk_day_same", "20240105"},
                   {"hk_day_older", "20240104"},
                   {"hk_day_newer", "20240106"},
                   {"hk_day_prefix", "2024010"},
                   {"hk_day_none", nullptr}};
    for (const auto& r : records) {
        if (r.stored != nullptr) {
            ASSERT_TRUE(record.SetDownloadKLFileInfo(
                {10, HistTestEnv::Widen(r.name), L"00", HistTestEnv::Widen(r.stored)}));
        }
    }
    std::vector<IndexEntry> entries;
    for (const auto& r : records) {
        entries.push_back({r.name, "20240105"});
    }
    EXPECT_EQ((Filter<CHistDataKLIndex>(env, entries, record)),
              (std::vector<std::string>{"hk_day_none", "hk_day_older", "hk_day_prefix"}));
}

// Both indexes contain "hk_day_a", which only the K-line record knows with the later time "9". The
// ex-right filter must still list it, so a download noted in one record does not hide a file of
// the same name in the other.
TEST(HistDataIndexFilter, ExRightRecordsAreKeptApartFromKLineRecords) {
    HistTestEnv env("download_kline_type=day\ndownload_market=hk");
    CHistDataKLRecord klRecord;
    CHistDataExrRecord exrRecord;
    ASSERT_TRUE(klRecord.SetDownloadKLFileInfo({10, L"hk_day_a", L"00", L"9"}));
    ASSERT_TRUE(exrRecord.SetDownloadExrFileInfo({10, L"hk_b", L"00", L"9"}));
    EXPECT_EQ((Filter<CHistDataKLIndex>(env, Entries({"hk_day_a", "hk_day_c"}), klRecord)),
              std::vector<std::string>{"hk_day_c"});
    EXPECT_EQ((Filter<CHistDataExrIndex>(env, Entries({"hk_day_a", "hk_b"}), exrRecord)),
              std::vector<std::string>{"hk_day_a"});
}

// The entry fits the settings, so the missing record is the reason it is not listed. Both outputs
// have to be reset to null and 0 and not left as they were.
TEST(HistDataIndexFilter, WithoutARecordObjectNothingIsListed) {
    HistTestEnv env("download_kline_type=day\ndownload_market=hk");
    CHistDataKLIndex index;
    ASSERT_TRUE(index.LoadIndexFile(WriteIndexFile(env, IndexJson({{"hk_day_a", "1"}})).c_str()));
    const HistDataMetaItem* items = nullptr;
    int count = -1;
    index.FilterDownloadList(nullptr, items, count);
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(count, 0);
}
