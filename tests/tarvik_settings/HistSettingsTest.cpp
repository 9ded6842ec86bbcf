/*
 * Writes small ini files byte by byte and checks what the settings readers make of them, from the
 * encoding and line rules up to typed values such as switches, times and the server address. The
 * tests rewrite the file and read again within one run, so they depend on the readers going back
 * to the file on each call. A missing file or key is no error: it yields an empty text, zero,
 * false or a default.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/TarvikTestEnv.h"
#include "tarvik/core/HistSettings.h"

namespace {

// One file content and the value expected for one key. The bytes go to disk unchanged, so a case
// can hold a byte-order mark or code page 936 text, and the name identifies the case when it
// fails.
struct IniCase {
    const char* name;
    std::string bytes;
    const wchar_t* key;
    std::wstring expected;
};

class HistSettingsTest : public ::testing::Test {
protected:
    // Asks for the path and reads the file on each call, which lets the loops below rewrite the
    // ini between cases.
    std::wstring Read(const wchar_t* key) const {
        return ReadIniString(GetPluginIniPath(), L"pluginhost", key);
    }

    TarvikTestEnv m_env;
};

TEST_F(HistSettingsTest, ReadsValuesByTheLineRules) {
    // The section tag acts as a switch: once a line contains it anywhere, keys on later lines
    // count, even under another section header, while keys before it do not. A line splits at its
    // first equals sign, so hist_data_dir=/a=b yields /a=b. Keys match by exact case, and the
    // first match wins.
    const IniCase cases[] = {
        {"utf8 with byte-order mark",
         "\xEF\xBB\xBF[pluginhost]\r\ndownload_market=\xE6\xB7\xB1\xE5\x9C\xB3|hk\r\n", L"download_market",
         L"深圳|hk"},
        {"code page 936", "[pluginhost]\r\ndownload_market=\xC9\xEE\xDB\xDA \xB8\xDB\xB9\xC9\r\n",
         L"download_market", L"深圳 港股"},
        {"blanks around key and value", "[pluginhost]\r\n  download_hist_time_start \t=  2330  \r\n",
         L"download_hist_time_start", L"2330"},
        {"comment line skipped", "[pluginhost]\r\n;download_market=us\r\ndownload_market=hk\r\n",
         L"download_market", L"hk"},
        {"only a comment", "[pluginhost]\r\n;download_market=us\r\n", L"download_market", L""},
        {"key before the section", "download_market=hk\r\n[pluginhost]\r\n", L"download_market", L""},
        {"key in a later section", "[pluginhost]\r\n[other]\r\ndownload_market=us\r\n", L"download_market",
         L"us"},
        {"section tag inside a line", "xx [pluginhost] yy\r\ndownload_market=cn\r\n", L"download_market",
         L"cn"},
        {"keys are case-sensitive", "[pluginhost]\r\nDownload_Market=hk\r\n", L"download_market", L""},
        {"first match wins", "[pluginhost]\r\ndownload_market=a\r\ndownload_market=b\r\n", L"download_market",
         L"a"},
        {"value keeps later equals signs", "[pluginhost]\r\nhist_data_dir=/a=b\r\n", L"hist_data_dir",
         L"/a=b"},
        {"last line without line end", "[pluginhost]\r\ndownload_market=us", L"download_market", L"us"},
        {"empty file", "", L"download_market", L""},
    };
    for (const IniCase& c : cases) {
        m_env.WriteIni(c.bytes);
        EXPECT_EQ(Read(c.key), c.expected) << c.name;
    }
}

TEST_F(HistSettingsTest, LFEndsALineAsCrLfDoesAndALoneCrEndsNone) {
    // Only LF ends a line, with or without a CR before it. In "[pluginhost]\rdownload_market=hk\r"
    // the tag and the key share one line, so no later line holds the key and the result is empty.
    // A CR within a value is kept, while one at its end is trimmed like a blank.
    const IniCase cases[] = {
        {"CR LF line ends", "[pluginhost]\r\ndownload_market=hk\r\n", L"download_market", L"hk"},
        {"LF line ends", "[pluginhost]\ndownload_market=hk\n", L"download_market", L"hk"},
        {"LF line ends in code page 936", "[pluginhost]\ndownload_market=\xC9\xEE\xDB\xDA\n",
         L"download_market", L"深圳"},
        {"LF line ends after a byte-order mark", "\xEF\xBB\xBF[pluginhost]\ndownload_market=us\n",
         L"download_market", L"us"},
        {"LF after a comment line", "[pluginhost]\n;download_market=us\ndownload_market=hk\n",
         L"download_market", L"hk"},
        {"LF file whose last line has no line end", "[pluginhost]\ndownload_market=us", L"download_market",
         L"us"},
        {"LF before the section keeps the key outside it", "download_market=hk\n[pluginhost]\n",
         L"download_market", L""},
        {"mixed: CR LF then LF", "[pluginhost]\r\ndownload_kline_type=day\ndownload_market=cn\r\n",
         L"download_market", L"cn"},
        {"mixed: LF then CR LF", "[pluginhost]\ndownload_kline_type=day\r\ndownload_market=cn\n",
         L"download_kline_type", L"day"},
        {"mixed: the line before an LF is whole",
         "[pluginhost]\r\ndownload_kline_type=day\ndownload_market=cn\r\n", L"download_kline_type", L"day"},
        {"lone CR ends no line", "[pluginhost]\rdownload_market=hk\r", L"download_market", L""},
        {"lone CR inside a value stays", "[pluginhost]\r\nhist_data_dir=/a\rb\r\n", L"hist_data_dir",
         L"/a\rb"},
        {"lone CR joins the next key to the line",
         "[pluginhost]\r\ndownload_kline_type=day\rdownload_market=hk\r\n", L"download_kline_type",
         L"day\rdownload_market=hk"},
        {"CR CR LF leaves one CR that the trim takes", "[pluginhost]\r\r\ndownload_market=hk\r\r\n",
         L"download_market", L"hk"},
    };
    for (const IniCase& c : cases) {
        m_env.WriteIni(c.bytes);
        EXPECT_EQ(Read(c.key), c.expected) << c.name;
    }
}

TEST_F(HistSettingsTest, MissingFileReadsAsAllMissing) {
    // No ini has been written at this point, so each reader meets a missing file.
    EXPECT_EQ(Read(L"download_market"), L"");
    EXPECT_FALSE(IsDownloadHistEnabled());
    // Starting from -1 shows that the call sets both outputs to zero and does not leave them
    // untouched.
    int hour = -1, minute = -1;
    GetDownloadHistTimeStart(hour, minute);
    EXPECT_EQ(hour, 0);
    EXPECT_EQ(minute, 0);
    EXPECT_EQ(GetDownloadKLineType(), L"");
    EXPECT_EQ(GetDownloadMarket(), L"");
}

TEST_F(HistSettingsTest, IntegersReadFromTheStartOfTheValue) {
    // Reading stops at the first character that cannot continue a decimal number, so "0x10" gives
    // 0 and "1.9" gives 1. Without leading digits the result is 0, and values out of range stop at
    // the int limits without wrapping.
    const struct {
        const char* value;
        int expected;
    } cases[] = {
        {"12", 12},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"+7", 7},
        {"-5", -5},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"0x10", 0},
        {"1.9", 1},
    };
    for (const auto& c : cases) {
        m_env.WriteIni(std::string("[pluginhost]\r\nn=") + c.value + "\r\n");
        EXPECT_EQ(ReadIniInt(GetPluginIniPath(), L"pluginhost", L"n"), c.expected) << c.value;
    }
}

TEST_F(HistSettingsTest, DailyWindowAndSwitches) {
    m_env.WriteIni(
        "[pluginhost]\r\ndownload_hist_enable=1\r\ndownload_hist_time_start = 2330\r\n"
        "download_hist_time_end=12345\r\ndownload_kline_type=DAY|Min5\r\ndownload_market=hk|us\r\n");
    EXPECT_TRUE(IsDownloadHistEnabled());
    int hour = 0, minute = 0;
    // The time is one number holding hour and minute: 2330 / 100 = 23 and 2330 mod 100 = 30.
    GetDownloadHistTimeStart(hour, minute);
    EXPECT_EQ(hour, 23);
    EXPECT_EQ(minute, 30);
    // Five digits are not rejected: 12345 / 100 = 123, of which the last two digits are the hour,
    // and 12345 mod 100 = 45 is the minute.
    GetDownloadHistTimeEnd(hour, minute);
    EXPECT_EQ(hour, 23);  // 12345 / 100 mod 100
    EXPECT_EQ(minute, 45);
    EXPECT_EQ(GetDownloadKLineType(), L"DAY|Min5");
    EXPECT_EQ(GetDownloadMarket(), L"hk|us");

    // The new file takes effect on the next call, and an explicit 0 switches off just as a missing
    // key does.
    m_env.WriteIni("[pluginhost]\r\ndownload_hist_enable=0\r\n");
    EXPECT_FALSE(IsDownloadHistEnabled());
}

TEST_F(HistSettingsTest, AnLFFileSwitchesTheDownloadsOnAsItsCrLfTwinDoes) {
    const std::string crLf =
        "[pluginhost]\r\ndownload_hist_enable=1\r\ndownload_hist_time_start=0930\r\n"
        "download_hist_time_end=1745\r\ndownload_kline_type=day|min5\r\ndownload_market=hk|us\r\n"
        "hist_data_server_url=http://127.0.0.1:9000/\r\n";
    std::string lf = crLf;
    // Dropping each CR from a copy makes the two files differ in their line ends and nothing else.
    std::erase(lf, '\r');
    const struct {
        const char* name;
        // A reference, so crLf and lf must stay alive as long as the table does.
        const std::string& bytes;
    } files[] = {{"CR LF", crLf}, {"LF", lf}};
    for (const auto& file : files) {
        m_env.WriteIni(file.bytes);
        EXPECT_TRUE(IsDownloadHistEnabled()) << file.name;
        int hour = 0, minute = 0;
        GetDownloadHistTimeStart(hour, minute);
        // The leading zero of 0930 does not make it octal: the hour is 9 and the minute 30, so 9 *
        // 100 + 30 = 930.
        EXPECT_EQ(hour * 100 + minute, 930) << file.name;
        GetDownloadHistTimeEnd(hour, minute);
        EXPECT_EQ(hour * 100 + minute, 1745) << file.name;
        EXPECT_EQ(GetDownloadKLineType(), L"day|min5") << file.name;
        EXPECT_EQ(GetDownloadMarket(), L"hk|us") << file.name;
        // The slash at the end of the setting is removed, so paths can be added with their own
        // leading slash.
        EXPECT_EQ(GetHistDataServerUrl(), L"http://127.0.0.1:9000") << file.name;
    }
}

TEST_F(HistSettingsTest, ServerUrlComesFromTheSettingWithADefault) {
    EXPECT_EQ(GetHistDataServerUrl(), L"http://127.0.0.1:8080");
    m_env.WriteIni("[pluginhost]\r\nhist_data_server_url = http://10.1.2.3:9000/\r\n");
    EXPECT_EQ(GetHistDataServerUrl(), L"http://10.1.2.3:9000");
    // A key that is present but empty gets the default address, the same as a missing file.
    m_env.WriteIni("[pluginhost]\r\nhist_data_server_url=\r\n");
    EXPECT_EQ(GetHistDataServerUrl(), L"http://127.0.0.1:8080");
}

TEST_F(HistSettingsTest, SettingsFileLiesBelowTheProgramFolder) {
    // The readers and the test environment must agree on this path, or the files written by the
    // other tests would never be read.
    EXPECT_EQ(GetPluginIniPath(), TarvikTestEnv::Widen(m_env.IniPath()));
}

}  // namespace
