/*
 * Writes lines through CLogFile and reads the file back as raw bytes, checking the dated name, the
 * time prefix, the CR LF ending, the length limit and the behaviour when no file can be opened.
 * The fixture points XDG_DATA_HOME at a test folder before a test body asks for the API log, and
 * that order has to stay, since the log's path is expected below it. SplitLines and TextsOf turn
 * the bytes back into the written texts. The file is mostly read while the log is still open, so a
 * line must have reached it when the write returns. Tests that depend on the date skip themselves
 * or accept both dates when midnight passes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/Folders.h"
#include "platform/LocalTime.h"
#include "selvane/frame/LogFile.h"
#include "support/FileBytes.h"
#include "support/TestFolder.h"

namespace {

// Splits at CR LF alone, so a lone line feed stays inside its line. A final CR LF adds no empty
// line, while a last piece without one is kept: "a\r\nb" gives "a" and "b".
std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < content.size();) {
        std::size_t end = content.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string DateSuffix(const platform::LocalTime& t) {
    char text[16];
    std::snprintf(text, sizeof(text), "%04u%02u%02u", unsigned{t.wYear}, unsigned{t.wMonth},
                  unsigned{t.wDay});
    return text;
}

// True for a folder as well as a file; a stat that fails for whatever reason counts as absent.
bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Texts written with the line prefix stripped; fails on any line without the exact prefix.
std::vector<std::string> TextsOf(const std::string& content) {
    // Matches a prefix such as "[03\07 09:05:02:07] ". Milliseconds are padded to two digits, so
    // they take two or three. The pattern is static to be compiled once, not at every call.
    static const std::regex prefix(R"(^\[(\d\d)\\(\d\d) (\d\d):(\d\d):(\d\d):(\d{2,3})\] )");
    std::vector<std::string> texts;
    for (const std::string& line : SplitLines(content)) {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(line, match, prefix)) << line.substr(0, 80);
        // A line without the prefix is passed on whole, so the caller's comparison shows it too.
        // The check above is an EXPECT because an ASSERT cannot be used in a function that returns
        // a value.
        texts.push_back(match.ready() && !match.empty() ? match.suffix().str() : line);
    }
    return texts;
}

class ApiLogTest : public ::testing::Test {
protected:
    TestFolder m_home;
    // Takes the path of m_home, so it must be declared after it; it is also destroyed first, while
    // the folder object still exists.
    ScopedEnv m_env{"XDG_DATA_HOME", m_home.Path()};

    std::string LogsFolder() const { return m_home / "vorn/1.0/logs"; }
};

TEST_F(ApiLogTest, CreatesTheFoldersAndTheDatedFileAndWritesExactLines) {
    // The time is taken on both sides of the opening, because midnight may fall between them and
    // either date is then right.
    platform::LocalTime before = platform::GetLocalTime();
    CLogFile* log = GetApiLogFile();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(GetApiLogFile(), log);
    platform::LocalTime after = platform::GetLocalTime();

    std::string name = log->FileName();
    EXPECT_TRUE(name == LogsFolder() + "/Vorn_API_" + DateSuffix(before) + ".txt" ||
                name == LogsFolder() + "/Vorn_API_" + DateSuffix(after) + ".txt")
        << name;

    *log << "CPluginNetwork::AccpetLoop begin ...";
    *log << "CPluginNetwork::NotifySocketClosed socket=" << 7
         << " Reason:" << L"RecvLoop - BytesTrans=0  badSocket=0";
    log->WriteLine("请求 raw");

    // Pieces chained in one statement become one line without separators, so two chains and one
    // WriteLine make three lines.
    std::string content = ReadFileBytes(name);
    // The size check keeps size() - 2 from wrapping round on a shorter file, where substr would
    // throw.
    ASSERT_EQ(content.size() >= 2 ? content.substr(content.size() - 2) : "", "\r\n");
    EXPECT_EQ(TextsOf(content),
              (std::vector<std::string>{
                  "CPluginNetwork::AccpetLoop begin ...",
                  "CPluginNetwork::NotifySocketClosed socket=7 Reason:RecvLoop - BytesTrans=0  badSocket=0",
                  "请求 raw",
              }));

    // The prefix is the local time of the write.
    platform::LocalTime now = platform::GetLocalTime();
    char month[8];
    std::snprintf(month, sizeof(month), "[%02u\\", unsigned{now.wMonth});
    EXPECT_EQ(content.rfind(month, 0), 0u);
}

// Milliseconds since local midnight.
long MsOfDay(unsigned hour, unsigned minute, unsigned second, unsigned ms) {
    // 01:02:03 and 4 ms give ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004.
    return ((static_cast<long>(hour) * 60 + minute) * 60 + second) * 1000 + ms;
}

TEST_F(ApiLogTest, PrefixHoldsTheLocalTimeOfTheWriteInItsFields) {
    CLogFile* log = GetApiLogFile();
    platform::LocalTime before = platform::GetLocalTime();
    log->WriteLine("t");
    platform::LocalTime after = platform::GetLocalTime();
    // The time of day restarts at 0 at midnight, so the range check below would fail across it.
    if (before.wDay != after.wDay) GTEST_SKIP() << "the date changed during the test";

    std::string content = ReadFileBytes(log->FileName());
    unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    ASSERT_EQ(std::sscanf(content.c_str(), "[%2u\\%2u %2u:%2u:%2u:%3u] ", &month, &day, &hour, &minute,
                          &second, &ms),
              6)
        << content;
    char expected[64];
    // sscanf also accepts unpadded numbers and does not report a missing "] ", so the line is
    // built again from the parsed fields and compared whole. 7 ms must appear as "07", 123 ms as
    // "123".
    std::snprintf(expected, sizeof(expected), "[%02u\\%02u %02u:%02u:%02u:%02u] t\r\n", month, day, hour,
                  minute, second, ms);
    EXPECT_EQ(content, expected);
    EXPECT_EQ(month, before.wMonth);
    EXPECT_EQ(day, before.wDay);
    long written = MsOfDay(hour, minute, second, ms);
    EXPECT_GE(written, MsOfDay(before.wHour, before.wMinute, before.wSecond, before.wMilliseconds));
    EXPECT_LE(written, MsOfDay(after.wHour, after.wMinute, after.wSecond, after.wMilliseconds));
}

TEST_F(ApiLogTest, NarrowTextsAreWrittenAsTheirBytesAndWideTextsAsUtf8) {
    CLogFile* log = GetApiLogFile();
    const std::string invalidUtf8 = "bad \xFF\xC0\xAF utf-8 \xE4\xBD";
    log->WriteLine(invalidUtf8.c_str());
    *log << L"lone " << std::wstring(1, static_cast<wchar_t>(0xD800)) << L" 宽";
    // Narrow bytes come back unchanged even where they are not valid UTF-8. The lone surrogate has
    // no UTF-8 form and becomes EF BF BD, the replacement character U+FFFD.
    EXPECT_EQ(TextsOf(ReadFileBytes(log->FileName())),
              (std::vector<std::string>{invalidUtf8, "lone \xEF\xBF\xBD \xE5\xAE\xBD"}));
}

TEST_F(ApiLogTest, AppendsToAnExistingFileOfTheSameDay) {
    ASSERT_TRUE(platform::CreateFolderPath(LogsFolder()));
    std::string name = LogsFolder() + "/Vorn_API_" + DateSuffix(platform::GetLocalTime()) + ".txt";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the log opens it.
    std::ofstream(name, std::ios::binary) << "earlier run\r\n";
    CLogFile* log = GetApiLogFile();
    if (log->FileName() != name) GTEST_SKIP() << "the date changed during the test";
    *log << "later run";
    std::string content = ReadFileBytes(name);
    EXPECT_EQ(content.rfind("earlier run\r\n[", 0), 0u) << content;
    EXPECT_NE(content.find("] later run\r\n"), std::string::npos);
}

TEST_F(ApiLogTest, LongLineIsCutTo16275BytesAndStillEndsWithCrLf) {
    CLogFile* log = GetApiLogFile();
    std::string request(20000, 'x');
    *log << request;
    *log << "next";
    std::vector<std::string> lines = SplitLines(ReadFileBytes(log->FileName()));
    ASSERT_EQ(lines.size(), 2u);
    // The limit covers prefix, text and CR LF; SplitLines has removed the last two bytes, so they
    // are added back.
    EXPECT_EQ(lines[0].size() + 2, CLogFile::kMaxLineBytes);
    EXPECT_EQ(lines[0].find_first_not_of('x', lines[0].find("] ") + 2), std::string::npos);
    EXPECT_EQ(TextsOf(ReadFileBytes(log->FileName()))[1], "next");
}

TEST_F(ApiLogTest, LinesAroundTheLimitAreCutOnlyWhenTheyDoNotFit) {
    CLogFile* log = GetApiLogFile();
    // The prefix is 21 or 22 bytes (milliseconds take two or three digits).
    const std::size_t lengths[] = {0, 1, 16000, 16251, 16252, 16253, 16254, 16275, 20000};
    for (std::size_t length : lengths) log->WriteLine(std::string(length, 'y').c_str());
    std::vector<std::string> lines = SplitLines(ReadFileBytes(log->FileName()));
    ASSERT_EQ(lines.size(), std::size(lengths));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lengths[i]);
        std::size_t prefix = lines[i].find("] ") + 2;
        // With a 21-byte prefix 16275 - 2 - 21 = 16252 bytes of text fit, with 22 bytes one less.
        // A text of 16252 is therefore kept whole or loses one byte depending on the milliseconds,
        // so the prefix is measured for each line.
        std::size_t kept = std::min(lengths[i], CLogFile::kMaxLineBytes - 2 - prefix);
        EXPECT_EQ(lines[i].substr(prefix), std::string(kept, 'y'));
        EXPECT_LE(lines[i].size() + 2, CLogFile::kMaxLineBytes);
    }
}

TEST_F(ApiLogTest, TwoThreadsWriteWholeLinesNeverInterleaved) {
    CLogFile* log = GetApiLogFile();
    constexpr int kLinesPerThread = 2000;
    auto writer = [log](char mark) {
        std::string piece(100, mark);
        for (int i = 0; i < kLinesPerThread; ++i) *log << piece << i << piece << L"宽" << piece;
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();

    std::vector<std::string> texts = TextsOf(ReadFileBytes(log->FileName()));
    ASSERT_EQ(texts.size(), 2u * kLinesPerThread);
    // The next number due from each thread. Lines of the two may alternate freely, but each
    // thread's own must keep their order with none lost or doubled.
    std::vector<int> next = {0, 0};
    for (const std::string& text : texts) {
        char mark = text.empty() ? '?' : text[0];
        ASSERT_TRUE(mark == 'a' || mark == 'b') << text;
        int& expected = next[mark - 'a'];
        std::string piece(100, mark);
        ASSERT_EQ(text, piece + std::to_string(expected) + piece + "宽" + piece);
        ++expected;
    }
}

TEST_F(ApiLogTest, TwoProcessesAppendToTheSameFileInWholeLines) {
    constexpr int kLinesPerProcess = 500;
    auto writeLines = [](char mark) {
        std::string piece(300, mark);
        // This test first asks for the log after the fork, in each process separately.
        for (int i = 0; i < kLinesPerProcess; ++i) *GetApiLogFile() << piece << i;
    };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        writeLines('c');
        // Leaves without exit handlers or a flush of inherited stdio buffers, so the child does
        // not go on as a second test run.
        _exit(0);
    }
    writeLines('p');
    int status = 0;
    // The child must have ended before the file is read, or its last lines could still be missing.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::vector<std::string> texts = TextsOf(ReadFileBytes(GetApiLogFile()->FileName()));
    ASSERT_EQ(texts.size(), 2u * kLinesPerProcess);
    int counts[2] = {0, 0};
    for (const std::string& text : texts) {
        int index = text.rfind(std::string(300, 'c'), 0) == 0 ? 0 : 1;
        char mark = index == 0 ? 'c' : 'p';
        ASSERT_EQ(text, std::string(300, mark) + std::to_string(counts[index])) << text.substr(0, 40);
        ++counts[index];
    }
}

// A plain file stands where one level of the log's folder path should be.
TEST(LogFileTest, UncreatableFolderMakesLoggingASilentNoOp) {
    struct Case {
        const char* dataHome;
        const char* blocker;
    } cases[] = {
        {"file", "file"},
        {"home", "home/vorn"},
        {"home", "home/vorn/1.0/logs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocker);
        TestFolder temp;
        std::string blocker = temp / c.blocker;
        // Creates just the levels above the blocker, so that the plain file can take the place of
        // the next one.
        ASSERT_TRUE(platform::CreateFolderPath(blocker.substr(0, blocker.rfind('/'))));
        std::ofstream(blocker) << "not a folder";
        ScopedEnv env("XDG_DATA_HOME", temp / c.dataHome);
        CLogFile* log = GetApiLogFile();
        // The caller gets an object even when nothing could be opened, so log statements need no
        // null check.
        ASSERT_NE(log, nullptr);
        EXPECT_FALSE(log->IsOpen());
        *log << "lost" << 1;
        log->WriteLine("lost too");
        struct stat info {};
        // In the first two cases stat fails, as a plain file stands higher in the path. In the
        // third it succeeds on the blocker itself, hence the test for a folder.
        EXPECT_FALSE(stat((temp / c.dataHome + "/vorn/1.0/logs").c_str(), &info) == 0 &&
                     S_ISDIR(info.st_mode));
        EXPECT_EQ(ReadFileBytes(blocker), "not a folder");
    }
}

TEST(LogFileTest, DatedNamesAndOpenRules) {
    TestFolder temp;
    std::string date = DateSuffix(platform::GetLocalTime());
    // The date goes before the last dot of the file name, or at the end if the name has none. The
    // dot in "dir.d" belongs to a folder and does not count, and "two.dots.log" is split at its
    // second dot.
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {temp / "a/b/plain", temp / "a/b/plain_" + date},
        {temp / "dir.d/log.txt", temp / "dir.d/log_" + date + ".txt"},
        {temp / "dir.d/noext", temp / "dir.d/noext_" + date},
        {temp / "two.dots.log", temp / "two.dots_" + date + ".log"},
    };
    for (const Case& c : cases) {
        CLogFile log(c.path.c_str());
        if (DateSuffix(platform::GetLocalTime()) != date) GTEST_SKIP() << "the date changed during the test";
        EXPECT_EQ(log.FileName(), c.expected);
        EXPECT_TRUE(Exists(c.expected));
        EXPECT_FALSE(log.Open(c.expected.c_str(), 0));  // already open
        log.Close();
        EXPECT_FALSE(log.IsOpen());
        EXPECT_EQ(log.FileName(), "");
        log.WriteLine("after close");
        // Still empty: opening writes nothing by itself, and a line written after Close is
        // dropped.
        EXPECT_EQ(ReadFileBytes(c.expected), "");
    }
    CLogFile none(nullptr);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_FALSE(none.Open(nullptr, 0));
    none.WriteLine("nothing");
}

}  // namespace
