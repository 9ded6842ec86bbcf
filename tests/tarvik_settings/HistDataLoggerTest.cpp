/*
 * Drives the history-data logger both through the process-wide functions, where InitHistLog must
 * come before a write can reach the file, and through a CHistDataLogger built directly over a test
 * folder. Writes wait in memory first, so the tests flush, close or push past a limit and then
 * read histdata.log back from disk. What they check is the text of those lines: their form, how
 * repeats are merged, when pending lines go out and what is dropped.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "platform/TickCount.h"
#include "support/TarvikTestEnv.h"
#include "tarvik/core/HistDataLogger.h"

namespace {

const char kBanner[] = "===================NEW LOG INSTANCE===================";
// The date and time take 14 characters, which the merge test relies on when it cuts the stamp off
// a line. The module part accepts slashes, so this pattern alone would not notice a folder left in
// front of the module name.
const std::regex kLineForm(R"(\d\d-\d\d \d\d:\d\d:\d\d (error|warning|info): [^ ,]+,\d+: .*)");

class HistDataLoggerTest : public ::testing::Test {
protected:
    std::string LogPath() const { return m_env.DefaultDataDir() + "histdata.log"; }
    std::vector<std::string> Lines() const { return m_env.LogLines(); }

    TarvikTestEnv m_env;
};

TEST_F(HistDataLoggerTest, LineFormatLevelsAndModule) {
    InitHistLog();
    WriteHistLog(HIST_LOG_ERROR, "HistDataDispatcher", 42, L"group count <= 0");
    WriteHistLog(HIST_LOG_WARNING, "C:\\src\\tarvik\\HistDataKLIndex", 7, L"中文 text");
    WriteHistLog(HIST_LOG_INFO, "dir/HistDataExrRecord", 9, L"done");
    // These four writes must leave nothing: two levels outside the named ones, a null module and a
    // null message. The line count below catches any that gets through.
    WriteHistLog(0, "Ignored", 1, L"level 0");
    WriteHistLog(4, "Ignored", 1, L"level 4");
    WriteHistLog(HIST_LOG_INFO, nullptr, 1, L"no module");
    WriteHistLog(HIST_LOG_INFO, "NoMessage", 1, nullptr);
    FlushHistLog();

    const std::vector<std::string> lines = Lines();
    // ASSERT stops the test on a wrong count, because the fixed indexes below could otherwise read
    // past the end of the vector.
    ASSERT_EQ(lines.size(), 5u);  // empty line, banner, three lines
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], kBanner);
    for (size_t i = 2; i < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], kLineForm)) << lines[i];
    EXPECT_NE(lines[2].find(" error: HistDataDispatcher,42: group count <= 0"), std::string::npos)
        << lines[2];
    // Searching from the level to the module name proves that the folders were stripped, and the
    // byte escapes are the UTF-8 form of the two wide characters passed in.
    EXPECT_NE(lines[3].find(" warning: HistDataKLIndex,7: \xE4\xB8\xAD\xE6\x96\x87 text"), std::string::npos)
        << lines[3];
    EXPECT_NE(lines[4].find(" info: HistDataExrRecord,9: done"), std::string::npos) << lines[4];
}

TEST_F(HistDataLoggerTest, IdenticalLinesMergeWithACount) {
    InitHistLog();
    for (int i = 0; i < 3; ++i)
        WriteHistLog(HIST_LOG_ERROR, "HistDataDispatcher", 10, L"check code mismatched");
    WriteHistLog(HIST_LOG_ERROR, "HistDataDispatcher", 11, L"single");
    FlushHistLog();

    // The three writes fall into one second nearly always; across a second boundary each second's
    // line carries its own count, and the counts add up.
    int total = 0;
    // Keyed by the 14-character stamp. A stamp that turns up twice makes emplace fail, which means
    // equal lines of one second were not merged.
    std::map<std::string, int> perStamp;
    for (const std::string& line : Lines()) {
        if (line.find("check code mismatched") == std::string::npos) continue;
        std::smatch match;
        ASSERT_TRUE(
            std::regex_match(line, match, std::regex(R"((.{14}) .*check code mismatched(\[x(\d+)\])?)")))
            << line;
        // A line without a suffix stands for one write. If the second changes after two writes,
        // the lines give [x2] and no suffix, so 2 + 1 = 3.
        const int count = match[3].matched ? std::stoi(match[3].str()) : 1;
        EXPECT_TRUE(perStamp.emplace(match[1].str(), count).second) << "same second written twice: " << line;
        total += count;
    }
    EXPECT_EQ(total, 3);
    EXPECT_EQ(m_env.LogLinesEndingWith("single").size(), 1u);
    EXPECT_TRUE(m_env.LogLinesEndingWith("single[x1]").empty());
}

TEST_F(HistDataLoggerTest, MoreThanTwentyPendingWritesAllButTheNewestTen) {
    CHistDataLogger logger(TarvikTestEnv::Widen(m_env.Root() + "/"));
    const std::string path = m_env.Root() + "/histdata.log";
    // Reads the file afresh on each call, so it sees only what has left the logger's memory. The
    // search text skips the banner.
    auto messageLines = [&] {
        size_t n = 0;
        std::istringstream text(ReadFileBytes(path));
        for (std::string line; std::getline(text, line);) n += line.find(": message ") != std::string::npos;
        return n;
    };
    // Each write has its own line number and text, so none merge and twenty writes make twenty
    // pending lines.
    for (int i = 1; i <= 20; ++i)
        logger.Write(HIST_LOG_INFO, "Test", i, (L"message " + std::to_wstring(i)).c_str());
    EXPECT_EQ(messageLines(), 0u);
    logger.Write(HIST_LOG_INFO, "Test", 21, L"message 21");
    // The 21st line passes the limit: 21 - 10 = 11 of the oldest are written and the newest ten
    // stay pending until the flush below.
    EXPECT_EQ(messageLines(), 11u);
    logger.Flush(true);
    EXPECT_EQ(messageLines(), 21u);
}

TEST_F(HistDataLoggerTest, PendingLinesAreWrittenOnceTenSecondsHavePassed) {
    // Starts 4096 ms before the 32-bit count wraps. Adding 10000 gives 5904, and only an unsigned
    // difference still yields 10000 elapsed.
    std::atomic<std::uint32_t> now{0xFFFFF000u};  // the count wraps in between
    // The source holds a reference to now, so it must be reset before now goes out of scope. The
    // inner block ends the logger first, while the test clock is still in place.
    platform::SetTickSourceForTest([&now] { return now.load(); });
    {
        CHistDataLogger logger(TarvikTestEnv::Widen(m_env.Root() + "/"));
        const std::string path = m_env.Root() + "/histdata.log";
        auto written = [&](const char* text) { return ReadFileBytes(path).find(text) != std::string::npos; };
        logger.Write(HIST_LOG_INFO, "Test", 1, L"first");
        now = 0xFFFFF000u + 10000;
        logger.Write(HIST_LOG_INFO, "Test", 2, L"second");
        EXPECT_FALSE(written("first")) << "exactly 10 000 ms is not more than 10 000 ms";
        now = 0xFFFFF000u + 10001;
        logger.Write(HIST_LOG_INFO, "Test", 3, L"third");
        EXPECT_TRUE(written("first"));
        // A flush by time holds nothing back, unlike the one by count: even the line whose write
        // set it off is in the file.
        EXPECT_TRUE(written("third"));
        // Measured from the flush at 10001, this is exactly 10000 ms and still too early. One more
        // millisecond releases the lines.
        now = 0xFFFFF000u + 20001;
        logger.Write(HIST_LOG_INFO, "Test", 4, L"fourth");
        EXPECT_FALSE(written("fourth")) << "the flush restarted the 10 s";
        now = 0xFFFFF000u + 20002;
        logger.Write(HIST_LOG_INFO, "Test", 5, L"fifth");
        EXPECT_TRUE(written("fourth"));
    }
    platform::ResetTickSourceForTest();
}

TEST_F(HistDataLoggerTest, ClosingWritesPendingLines) {
    InitHistLog();
    WriteHistLog(HIST_LOG_INFO, "Test", 1, L"pending one");
    WriteHistLog(HIST_LOG_INFO, "Test", 2, L"pending two");
    WriteHistLog(HIST_LOG_INFO, "Test", 2, L"pending two");
    EXPECT_TRUE(m_env.LogLinesEndingWith("pending one").empty());
    CloseHistLog();
    EXPECT_EQ(m_env.LogLinesEndingWith("pending one").size(), 1u);
    EXPECT_EQ(m_env.LogLinesEndingWith("pending two[x2]").size(), 1u);
    // Closing removes the logger, so a later write is dropped and does not reopen the file.
    WriteHistLog(HIST_LOG_INFO, "Test", 3, L"after close");
    EXPECT_TRUE(m_env.LogLinesEndingWith("after close").empty());
}

TEST_F(HistDataLoggerTest, ThreadsWritingTogetherLoseNoLine) {
    InitHistLog();
    const int threads = 4;
    const int perThread = 300;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value, since the loop variable changes while the
        // threads run. It also serves as the line number, which keeps the threads' lines distinct.
        writers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i)
                WriteHistLog(HIST_LOG_INFO, "Worker", t, (L"item " + std::to_wstring(i)).c_str());
        });
    }
    for (std::thread& writer : writers) writer.join();
    CloseHistLog();
    int total = 0;
    for (const std::string& line : Lines()) {
        std::smatch match;
        // The pattern is anchored at the line end, so text mixed in from another thread makes the
        // line fail to count and the total falls short of 1200.
        if (std::regex_search(line, match, std::regex(R"(Worker,\d+: item \d+(\[x(\d+)\])?$)")))
            total += match[2].matched ? std::stoi(match[2].str()) : 1;
    }
    EXPECT_EQ(total, threads * perThread);
}

TEST_F(HistDataLoggerTest, EachStartAppendsABanner) {
    InitHistLog();
    InitHistLog();  // a second call keeps the open logger
    CloseHistLog();
    InitHistLog();
    CloseHistLog();
    size_t banners = 0;
    for (const std::string& line : Lines()) banners += line == kBanner;
    EXPECT_EQ(banners, 2u);
}

TEST_F(HistDataLoggerTest, LongTextsAreCutToTheirBuffers) {
    InitHistLog();
    WriteHistLog(HIST_LOG_INFO, "Test", 1, std::wstring(3000, L'x').c_str());
    WriteHistLogFormat(HIST_LOG_INFO, "Fmt", 2, L"%ls", std::wstring(3000, L'y').c_str());
    WriteHistLog(HIST_LOG_INFO, "Wide", 3, std::wstring(1000, L'中').c_str());
    FlushHistLog();
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    // The limit covers the whole line, stamp and module included, so the message gets only what
    // they leave.
    EXPECT_EQ(lines[2].size(), 1023u);
    const size_t prefix = lines[3].find("Fmt,2: ") + 7;
    // Formatted messages meet a smaller limit first: 511 characters of text, whatever the prefix
    // takes.
    EXPECT_EQ(lines[3].size() - prefix, 511u);
    const size_t widePrefix = lines[4].find("Wide,3: ") + 8;
    EXPECT_LE(lines[4].size(), 1023u);
    // Each of these characters takes 3 bytes. The prefix is 29 bytes, leaving 994 of 1023, which 3
    // does not divide, so filling the line to the limit would cut a character in half.
    EXPECT_EQ((lines[4].size() - widePrefix) % 3, 0u) << "a character was split";
}

TEST_F(HistDataLoggerTest, LinesAreDroppedWithoutAFileOrLogger) {
    WriteHistLog(HIST_LOG_INFO, "Test", 1, L"before init");
    FlushHistLog();
    // A folder with the log file's name makes opening the file fail, and the calls below must then
    // run through without effect.
    std::filesystem::create_directories(m_env.DefaultDataDir() + "histdata.log");  // a folder in the way
    EXPECT_FALSE(CHistDataLogger(TarvikTestEnv::Widen(m_env.DefaultDataDir())).HasFile());
    InitHistLog();
    WriteHistLog(HIST_LOG_INFO, "Test", 1, L"no file");
    FlushHistLog();
    CloseHistLog();
    EXPECT_TRUE(std::filesystem::is_directory(m_env.DefaultDataDir() + "histdata.log"));
}

}  // namespace
