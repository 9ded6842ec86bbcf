/*
 * Reads settings through platform's GetPrivateProfileString and GetPrivateProfileInt from an INI
 * file that the fixture writes afresh for each test. Tables of cases cover matching of names,
 * defaults, quotes, number parsing and short buffers. The last test covers a missing file and null
 * or zero arguments.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/IniFile.h"
#include "support/TestFolder.h"

namespace {

// The odd lines are deliberate: spaces around names and values, a commented-out ip, quotes with
// and without a partner, and a second port that must lose to the first. The sections "letters" and
// "empty" hold a port without digits and no keys at all.
constexpr const char* kIni =
    "; settings of the local API\r\n"
    "[other]\r\n"
    "port=1\r\n"
    "[Selvane]\r\n"
    "  PORT = 12345  \r\n"
    "ip=\"192.168.100.200\"\r\n"
    ";ip=10.0.0.1\r\n"
    "blank=\r\n"
    "spaces=   \r\n"
    "word=abc\r\n"
    "lead=  42xyz\r\n"
    "negative=-7\r\n"
    "plus=+8\r\n"
    "huge=4294967297\r\n"
    "single='quoted text'\r\n"
    "unpaired=\"open\r\n"
    "long=123456789012345678901234567890\r\n"
    "port=999\r\n"
    "[letters]\r\n"
    "port=eleven\r\n"
    "[empty]\r\n";

class IniFileTest : public ::testing::Test {
protected:
    // Binary mode writes the CRLF line ends exactly as they stand in kIni.
    void SetUp() override { std::ofstream(m_path, std::ios::binary) << kIni; }
    // Returns the text up to its terminating zero and, if asked, the count the call reported. The
    // size must not exceed the 64 bytes of the local buffer.
    std::string ReadString(const char* section, const char* key, const char* fallback, DWORD size,
                           DWORD* count = nullptr) {
        char buffer[64];
        // Filled with a visible letter, so a result that is not terminated where it should be
        // shows up as trailing Zs.
        std::fill(std::begin(buffer), std::end(buffer), 'Z');
        DWORD n = platform::GetPrivateProfileString(section, key, fallback, buffer, size, m_path.c_str());
        if (count != nullptr) *count = n;
        return std::string(buffer);
    }

    // Must stay declared before m_path, whose initializer uses it; members are initialized in the
    // order of declaration.
    TestFolder m_folder;
    std::string m_path = m_folder / "config.ini";
};

// A number is read from the leading digits, after blanks and a sign, and stops at the first other
// character: "42xyz" gives 42, and the quoted address gives 192. The default is used only when the
// key is missing or its value is blank. 4294967297 is 2^32 + 1 and so wraps to 1.
TEST_F(IniFileTest, IntegerReads) {
    struct Case {
        const char* section;
        const char* key;
        int fallback;
        UINT expected;
    } cases[] = {
        {"selvane", "port", 11111, 12345},  // names match in any letter case, first key wins
        {"SELVANE", "Port", 11111, 12345},   {"other", "port", 5, 1},
        {"selvane", "blank", 11111, 11111},                                  // blank value: default
        {"selvane", "spaces", 11111, 11111}, {"selvane", "word", 11111, 0},  // not a number: 0
        {"selvane", "lead", 0, 42},          {"selvane", "negative", 0, static_cast<UINT>(-7)},
        {"selvane", "plus", 0, 8},           {"selvane", "huge", 0, 1},  // wraps at 32 bits
        {"selvane", "long", 0, 1312754386},                              // 30 digits wrap the same way
        {"letters", "port", 11111, 0},  // a port that is not a number reads as 0, not the default
        {"selvane", "missing", 77, 77},      {"nosuch", "port", 78, 78},
        {"empty", "port", 79, 79},           {"selvane", "ip", 0, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(platform::GetPrivateProfileInt(c.section, c.key, c.fallback, m_path.c_str()), c.expected);
    }
}

// The size includes the terminating zero. With 10 the address is cut to the nine characters
// "192.168.1", with 1 only the terminator fits. The default is cut in the same way, so
// "defaultvalue" with size 4 gives "def".
TEST_F(IniFileTest, StringReads) {
    struct Case {
        const char* section;
        const char* key;
        const char* fallback;
        DWORD size;
        const char* expected;
    } cases[] = {
        {"selvane", "ip", "", 16, "192.168.100.200"},  // 15 characters fit a buffer of 16
        {"selvane", "ip", "", 10, "192.168.1"},        // cut to size - 1
        {"selvane", "single", "", 64, "quoted text"},
        {"selvane", "unpaired", "", 64, "\"open"},
        {"selvane", "blank", "dflt", 64, ""},  // present but blank: empty, not the default
        {"selvane", "missing", "dflt", 64, "dflt"},
        {"nosuch", "ip", "dflt", 64, "dflt"},
        {"selvane", "missing", nullptr, 64, ""},
        {"selvane", "missing", "defaultvalue", 4, "def"},
        {"selvane", "word", "", 1, ""},
        {"selvane", "long", "", 8, "1234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        DWORD count = 0;
        std::string text = ReadString(c.section, c.key, c.fallback, c.size, &count);
        EXPECT_EQ(text, c.expected);
        // The count is of the characters actually written, without the terminator, also when the
        // value was cut.
        EXPECT_EQ(count, text.size());
    }
}

TEST_F(IniFileTest, MissingFileAndBadArguments) {
    std::string missing = m_folder / "none.ini";
    EXPECT_EQ(platform::GetPrivateProfileInt("selvane", "port", 11111, missing.c_str()), 11111u);
    // Filled beforehand, so the empty string checked below must have been written by the call.
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(platform::GetPrivateProfileString("selvane", "ip", "", buffer, sizeof(buffer), missing.c_str()),
              0u);
    EXPECT_STREQ(buffer, "");
    // With no buffer, or with a size of zero as in the next call, there is nowhere to write: the
    // result is 0 even though the key exists.
    EXPECT_EQ(platform::GetPrivateProfileString("selvane", "ip", "x", nullptr, 8, m_path.c_str()), 0u);
    EXPECT_EQ(platform::GetPrivateProfileString("selvane", "ip", "x", buffer, 0, m_path.c_str()), 0u);
    // A null section, like a null file name below, gives the default instead of failing.
    EXPECT_EQ(platform::GetPrivateProfileInt(nullptr, "port", 3, m_path.c_str()), 3u);
    EXPECT_EQ(platform::GetPrivateProfileInt("selvane", "port", 3, nullptr), 3u);
    // A folder in place of the file reads as missing.
    EXPECT_EQ(platform::GetPrivateProfileInt("selvane", "port", 4, m_folder.Path().c_str()), 4u);
}

}  // namespace
