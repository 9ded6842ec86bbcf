/*
 * Checks the process-wide store behind the static calls of IData_Browser: its defaults, round
 * trips, text bounds and lifetime. The store is created by the first access and dropped by UnInit,
 * and StoreAllocation counts the creations and can make them fail. SetNonDefaults and the two
 * Expect helpers write and read every value, so tests can tell a kept store from a new one.
 * AssertRecorder captures the reports on null arguments.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "AssertRecorder.h"
#include "DataBrowserTestSupport.h"
#include "StoreAllocation.h"
#include "dravel/IData_Browser.h"

namespace {

class DataBrowserTest : public testing::Test {
protected:
    // The store is shared by all tests in the process. Dropping it first and then resetting the
    // count makes the first access of a test creation number 1.
    void SetUp() override {
        IData_Browser::UnInit();
        StoreAllocation::ResetCount();
    }
    // Failing is switched off here too, so a test that stops early does not leave later tests
    // without a store.
    void TearDown() override {
        StoreAllocation::SetFailing(false);
        IData_Browser::UnInit();
    }
};

// Reading creates the store if there is none. The version variables start at 7 and the proxy
// record starts with a pattern, so a getter that writes nothing cannot pass for one that writes
// zeros.
void ExpectDefaults() {
    EXPECT_FALSE(IData_Browser::IsLoginSucceed());
    EXPECT_EQ(IData_Browser::GetAppZoomX(), 1.0);
    EXPECT_EQ(ReadWebSig(), "");
    EXPECT_EQ(ReadCommFolder(), L"");
    int major = 7, minor = 7, build = 7;
    IData_Browser::GetAppVersion(major, minor, build);
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(build, 0);
    EXPECT_EQ(IData_Browser::GetUserID(), 0u);
    EXPECT_EQ(IData_Browser::GetServerTime(), 0u);
    StoreProxyInfo proxy = PatternedProxyInfo(1);
    EXPECT_TRUE(IData_Browser::GetGlobalProxyInfo(&proxy));
    StoreProxyInfo zero{};
    EXPECT_TRUE(SameBytes(proxy, zero));
}

// Each value differs from its default, and the server time needs more than 32 bits.
// ExpectNonDefaults repeats the same values, so the two must be changed together.
void SetNonDefaults() {
    IData_Browser::SetLoginSucceed(true);
    IData_Browser::SetAppZoomX(1.25);
    IData_Browser::SetWebSigBase64("U2lnbmF0dXJl");
    IData_Browser::SetAppCommFolder(L"/home/u/.local/share/Vorn/1.0/Common");
    IData_Browser::SetAppVersion(5, 6, 789);
    IData_Browser::SetUserID(4200000001ull);
    IData_Browser::SetServerTime(1734220800123ull);
    IData_Browser::SetGlobalProxyInfo(PatternedProxyInfo(9));
}

void ExpectNonDefaults() {
    EXPECT_TRUE(IData_Browser::IsLoginSucceed());
    EXPECT_EQ(IData_Browser::GetAppZoomX(), 1.25);
    EXPECT_EQ(ReadWebSig(), "U2lnbmF0dXJl");
    EXPECT_EQ(ReadCommFolder(), L"/home/u/.local/share/Vorn/1.0/Common");
    int major = 0, minor = 0, build = 0;
    IData_Browser::GetAppVersion(major, minor, build);
    EXPECT_EQ(major, 5);
    EXPECT_EQ(minor, 6);
    EXPECT_EQ(build, 789);
    EXPECT_EQ(IData_Browser::GetUserID(), 4200000001ull);
    EXPECT_EQ(IData_Browser::GetServerTime(), 1734220800123ull);
    StoreProxyInfo proxy{};
    EXPECT_TRUE(IData_Browser::GetGlobalProxyInfo(&proxy));
    EXPECT_TRUE(SameBytes(proxy, PatternedProxyInfo(9)));
}

TEST_F(DataBrowserTest, FirstCallCreatesTheStoreWithItsDefaults) {
    EXPECT_EQ(IData_Browser::GetAppZoomX(), 1.0);
    // The count shows that one access makes one store, and that the many reads in ExpectDefaults
    // reuse it.
    EXPECT_EQ(StoreAllocation::Count(), 1);
    ExpectDefaults();
    EXPECT_EQ(StoreAllocation::Count(), 1);
}

TEST_F(DataBrowserTest, SixtyFourBitValuesRoundTrip) {
    // The values lie on both sides of the 32-bit limit and at the top bit, where a narrowed or
    // signed field would lose something.
    const std::uint64_t values[] = {0, 1, 0xFFFFFFFFull, 0x100000000ull, 0x8000000000000000ull, UINT64_MAX};
    for (std::uint64_t value : values) {
        SCOPED_TRACE(value);
        IData_Browser::SetUserID(value);
        // The complement always differs from the value, so two fields sharing storage or swapped
        // would be noticed.
        IData_Browser::SetServerTime(~value);
        EXPECT_EQ(IData_Browser::GetUserID(), value);
        EXPECT_EQ(IData_Browser::GetServerTime(), ~value);
    }
}

TEST_F(DataBrowserTest, LoginZoomAndVersionRoundTrip) {
    for (bool login : {true, false, true}) {
        IData_Browser::SetLoginSucceed(login);
        EXPECT_EQ(IData_Browser::IsLoginSucceed(), login);
    }
    // The zoom is stored and not computed with, so exact comparison is right; negative and huge
    // values show that no range is enforced.
    for (double zoom : {0.0, 0.25, 1.5, -3.75, 1e300}) {
        IData_Browser::SetAppZoomX(zoom);
        EXPECT_EQ(IData_Browser::GetAppZoomX(), zoom);
    }
    struct Version {
        int major, minor, build;
    };
    for (Version version : {Version{1, 2, 3}, Version{-1, INT_MAX, INT_MIN}, Version{0, 0, 0}}) {
        IData_Browser::SetAppVersion(version.major, version.minor, version.build);
        int major = 9, minor = 9, build = 9;
        IData_Browser::GetAppVersion(major, minor, build);
        EXPECT_EQ(major, version.major);
        EXPECT_EQ(minor, version.minor);
        EXPECT_EQ(build, version.build);
    }
}

// The number of characters given and the number expected back.
struct TextBoundCase {
    size_t length;
    size_t stored;
};

// Both texts are stored with the bound 256: at most 255 characters, although the folder has room for 259.
const TextBoundCase kTextBounds[] = {{0, 0},     {1, 1},     {255, 255}, {256, 255},
                                     {259, 255}, {260, 255}, {300, 255}};

TEST_F(DataBrowserTest, WebSignatureIsCutToItsBound) {
    for (const TextBoundCase& bound : kTextBounds) {
        SCOPED_TRACE(bound.length);
        std::string text;
        for (size_t i = 0; i < bound.length; ++i) {
            // Changing characters make a wrong cut or a shifted copy visible, which a run of one
            // letter would hide.
            text.push_back("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[i % 64]);
        }
        IData_Browser::SetWebSigBase64(text.c_str());
        EXPECT_EQ(ReadWebSig(), text.substr(0, bound.stored));
    }
}

// The bound counts wide characters and not bytes: of 300 characters, Chinese ones included, the
// first 255 remain.
TEST_F(DataBrowserTest, CommonFolderIsCutToItsBound) {
    const std::wstring alphabet = L"数据/Common/文件夹_";
    for (const TextBoundCase& bound : kTextBounds) {
        SCOPED_TRACE(bound.length);
        std::wstring text;
        for (size_t i = 0; i < bound.length; ++i) {
            text.push_back(alphabet[i % alphabet.size()]);
        }
        IData_Browser::SetAppCommFolder(text.c_str());
        EXPECT_EQ(ReadCommFolder(), text.substr(0, bound.stored));
    }
}

// The first text fills all 255 places, so a missing terminator after "abc" would bring its remains
// back.
TEST_F(DataBrowserTest, ShorterTextReplacesALongerOne) {
    IData_Browser::SetWebSigBase64(std::string(300, 'A').c_str());
    IData_Browser::SetWebSigBase64("abc");
    EXPECT_EQ(ReadWebSig(), "abc");
    IData_Browser::SetAppCommFolder(std::wstring(300, L'A').c_str());
    IData_Browser::SetAppCommFolder(L"");
    EXPECT_EQ(ReadCommFolder(), L"");
}

// The record has a fixed layout, and each offset fixes the room of the part before it: the server
// spans 4 to 516, the user name 520 to 776, and the bypass list the last 512 bytes up to 1544.
TEST(StoreProxyInfoTest, PartsLieAtTheirOffsets) {
    struct Part {
        size_t offset, expected;
    };
    const Part parts[] = {
        {offsetof(StoreProxyInfo, nProxyType), 0},   {offsetof(StoreProxyInfo, szProxyServer), 4},
        {offsetof(StoreProxyInfo, nProxyPort), 516}, {offsetof(StoreProxyInfo, szUserName), 520},
        {offsetof(StoreProxyInfo, szPassword), 776}, {offsetof(StoreProxyInfo, szBypassList), 1032},
    };
    for (const Part& part : parts) {
        EXPECT_EQ(part.offset, part.expected);
    }
    EXPECT_EQ(sizeof(StoreProxyInfo), 1544u);
}

// A data member added to the interface would make it larger than one pointer and fail here.
TEST(IData_BrowserTest, InstancesHoldOnlyTheTablePointer) {
    EXPECT_TRUE(std::is_polymorphic_v<IData_Browser>);
    EXPECT_EQ(sizeof(IData_Browser), sizeof(void*));
}

TEST_F(DataBrowserTest, ProxyRecordIsCopiedWhole) {
    StoreProxyInfo given = PatternedProxyInfo(3);
    IData_Browser::SetGlobalProxyInfo(given);
    // Changing the caller's record after the call shows that the store holds its own copy and no
    // reference.
    given.nProxyPort = 0;
    given.szPassword[0] = '\0';

    StoreProxyInfo read{};
    EXPECT_TRUE(IData_Browser::GetGlobalProxyInfo(&read));
    EXPECT_TRUE(SameBytes(read, PatternedProxyInfo(3)));
}

// Unlike UnInit, neither call drops or resets the store: the values stay and the count remains 1.
TEST_F(DataBrowserTest, InitAndClearKeepTheStoredValues) {
    SetNonDefaults();
    IData_Browser::Clear();
    IData_Browser::Init();
    ExpectNonDefaults();
    EXPECT_EQ(StoreAllocation::Count(), 1);
}

TEST_F(DataBrowserTest, StoreCreatedAgainAfterUnInitHoldsDefaults) {
    SetNonDefaults();
    IData_Browser::UnInit();
    EXPECT_EQ(IData_Browser::GetUserID(), 0u);
    // The read after UnInit made the second store; the first was made by SetNonDefaults.
    EXPECT_EQ(StoreAllocation::Count(), 2);
    ExpectDefaults();
    SetNonDefaults();
    ExpectNonDefaults();
}

TEST_F(DataBrowserTest, UnInitWithoutStoreCreatesNothing) {
    IData_Browser::UnInit();
    IData_Browser::UnInit();
    EXPECT_EQ(StoreAllocation::Count(), 0);
}

// The expected records hold the line numbers of the checks in Data_Browser.cpp, so moving those
// checks means updating the numbers here and in the stderr test below.
struct NullArgumentCase {
    const char* name;
    std::function<void()> call;
    std::vector<AssertRecord> expected;
};

// Three calls report a null argument. The folder and proxy getters accept it silently, so their
// lists are empty; the proxy getter returns false instead.
TEST_F(DataBrowserTest, NullArgumentsAreReportedAndChangeNothing) {
    SetNonDefaults();
    const NullArgumentCase cases[] = {
        {"GetWebSigBase64",
         [] { IData_Browser::GetWebSigBase64(nullptr); },
         {{"Data_Browser.cpp", 61, "pszBuffer != NULL"}}},
        {"SetWebSigBase64",
         [] { IData_Browser::SetWebSigBase64(nullptr); },
         {{"Data_Browser.cpp", 69, "pszText != NULL"}}},
        {"SetAppCommFolder",
         [] { IData_Browser::SetAppCommFolder(nullptr); },
         {{"Data_Browser.cpp", 154, "pszText != NULL"}}},
        {"GetAppCommFolder", [] { IData_Browser::GetAppCommFolder(nullptr); }, {}},
        {"GetGlobalProxyInfo", [] { EXPECT_FALSE(IData_Browser::GetGlobalProxyInfo(nullptr)); }, {}},
    };
    for (const NullArgumentCase& nullCase : cases) {
        SCOPED_TRACE(nullCase.name);
        // A recorder per case empties the list, so each case sees its own reports only.
        AssertRecorder recorder;
        nullCase.call();
        EXPECT_EQ(recorder.Records(), nullCase.expected);
    }
    ExpectNonDefaults();
}

// No recorder is alive here, so the reports go to stderr. The full comparison fixes the exact
// text, and the secret stored beforehand must not appear in it.
TEST_F(DataBrowserTest, AssertLineNamesFileAndLineButNoValue) {
    const std::string secret = "c2QnioA9UCEud5PbJCTqCMB=";
    IData_Browser::SetWebSigBase64(secret.c_str());
    IData_Browser::SetAppCommFolder(L"/secret/folder");

    testing::internal::CaptureStderr();
    IData_Browser::GetWebSigBase64(nullptr);
    IData_Browser::SetWebSigBase64(nullptr);
    IData_Browser::SetAppCommFolder(nullptr);
    const std::string output = testing::internal::GetCapturedStderr();

    EXPECT_EQ(output,
              "QvAssert failed: Data_Browser.cpp(61): pszBuffer != NULL\n"
              "QvAssert failed: Data_Browser.cpp(69): pszText != NULL\n"
              "QvAssert failed: Data_Browser.cpp(154): pszText != NULL\n");
    EXPECT_EQ(output.find(secret), std::string::npos);
}

TEST_F(DataBrowserTest, WithoutStoreGettersGiveDefaultsAndTouchNothing) {
    StoreAllocation::SetFailing(true);
    AssertRecorder recorder;
    // With creation failing, these setters have nowhere to write and their values are lost.
    SetNonDefaults();

    EXPECT_FALSE(IData_Browser::IsLoginSucceed());
    EXPECT_EQ(IData_Browser::GetAppZoomX(), 1.0);
    EXPECT_EQ(IData_Browser::GetUserID(), 0u);
    EXPECT_EQ(IData_Browser::GetServerTime(), 0u);
    // With no store the buffers keep their filler, 256 and 260 characters of x, instead of the
    // empty text that a new store gives.
    EXPECT_EQ(ReadWebSig(), std::string(256, 'x'));
    EXPECT_EQ(ReadCommFolder(), std::wstring(260, L'x'));
    int major = 7, minor = 8, build = 9;
    IData_Browser::GetAppVersion(major, minor, build);
    // One sum checks all three untouched variables: 7 * 100 + 8 * 10 + 9 = 789.
    EXPECT_EQ(major * 100 + minor * 10 + build, 789);
    StoreProxyInfo proxy = PatternedProxyInfo(5);
    EXPECT_FALSE(IData_Browser::GetGlobalProxyInfo(&proxy));
    EXPECT_TRUE(SameBytes(proxy, PatternedProxyInfo(5)));
    // Without a store even a null text is not reported, unlike in the null argument test, where a
    // store exists.
    IData_Browser::SetWebSigBase64(nullptr);
    EXPECT_TRUE(recorder.Records().empty());
    EXPECT_EQ(StoreAllocation::Count(), 0);

    // The failure is not remembered: the next access creates the store, with defaults and none of
    // the values set above.
    StoreAllocation::SetFailing(false);
    ExpectDefaults();
    EXPECT_EQ(StoreAllocation::Count(), 1);
}

}  // namespace
