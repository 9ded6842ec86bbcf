/*
 * Checks how an index file is read: which files load at all, and which entries of a loaded file
 * are kept. A wrong version or list shape refuses the whole file, while a bad entry is dropped
 * with one log line and its neighbours stay. The cases write small JSON files through HistTestEnv,
 * load them, and read the result back with GetMetaList.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tarvik/core/HistDataExrIndex.h"
#include "tarvik/core/HistDataKLIndex.h"
#include "tarvik_index/HistIndexTestFiles.h"

namespace {

struct LoadCase {
    const char* name;
    std::string content;
    bool loads;
    // Compared only when the file loads; the refused cases carry 0 as a filler.
    int entries;
};

// The version is compared as a number, so 1.0 counts as 1, but the text "1" and true do not. Text
// after the closing brace is ignored. The deep nesting case has balanced brackets and a valid
// version, so its depth is what gets it refused.
std::vector<LoadCase> LoadCases() {
    return {
        {"empty list", R"({"Version":1,"MetaList":[]})", true, 0},
        {"two entries", IndexJson({{"hk_day_a", "1"}, {"us_day_b", "2"}}), true, 2},
        {"text after the value", R"({"Version":1,"MetaList":[]} trailing)", true, 0},
        {"version 2", R"({"Version":2,"MetaList":[]})", false, 0},
        {"no version", R"({"MetaList":[]})", false, 0},
        {"version as text", R"({"Version":"1","MetaList":[]})", false, 0},
        {"version 1 as real", R"({"Version":1.0,"MetaList":[]})", true, 0},
        {"version 2 as real", R"({"Version":2.0,"MetaList":[]})", false, 0},
        {"version as true", R"({"Version":true,"MetaList":[]})", false, 0},
        {"list is an object", R"({"Version":1,"MetaList":{}})", false, 0},
        {"no list", R"({"Version":1})", false, 0},
        {"root is an array", R"([{"Version":1,"MetaList":[]}])", false, 0},
        {"one byte", "{", false, 0},
        {"empty file", "", false, 0},
        {"not JSON", "<html>not found</html>", false, 0},
        {"deep nesting",
         R"({"Version":1,"MetaList":)" + std::string(5000, '[') + std::string(5000, ']') + "}", false, 0},
    };
}

}  // namespace

TEST(HistDataIndexLoad, AcceptsOnlyVersionOneWithAMetaListArray) {
    for (const LoadCase& c : LoadCases()) {
        // A new environment and index for each case keep an earlier successful load from hiding a
        // failed one.
        HistTestEnv env;
        CHistDataKLIndex index;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(index.LoadIndexFile(WriteIndexFile(env, c.content).c_str()), c.loads);
        EXPECT_EQ(index.IsLoaded(), c.loads);
        // A pointer that is neither null nor usable, and is not dereferenced here. GetMetaList has
        // to replace it, with null when the list is empty.
        const HistDataMetaItem* items = reinterpret_cast<const HistDataMetaItem*>(1);
        int count = -1;
        index.GetMetaList(items, count);
        if (c.loads) {
            EXPECT_EQ(count, c.entries);
            EXPECT_EQ(items == nullptr, c.entries == 0);
        }
    }
}

// The index loads a good file first, so the failed load has to clear the loaded state and not keep
// the old one. A null path is a plain failure as well.
TEST(HistDataIndexLoad, MissingFileOrNullPathDoesNotLoad) {
    HistTestEnv env;
    CHistDataExrIndex index;
    ASSERT_TRUE(index.LoadIndexFile(WriteIndexFile(env, IndexJson({{"hk_a", "1"}})).c_str()));
    EXPECT_FALSE(index.LoadIndexFile(HistTestEnv::Widen(env.Root() + "/absent.dat").c_str()));
    EXPECT_FALSE(index.IsLoaded());
    EXPECT_FALSE(index.LoadIndexFile(nullptr));
}

// A folder in the index file's place (a package can make one) opens and seeks like a file of huge length.
TEST(HistDataIndexLoad, FolderInPlaceOfTheFileDoesNotLoad) {
    HistTestEnv env;
    CHistDataKLIndex index;
    const std::string folder = env.Root() + "/import_kl_index.tmp";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    EXPECT_FALSE(index.LoadIndexFile(HistTestEnv::Widen(folder).c_str()));
    EXPECT_FALSE(index.IsLoaded());
}

// 6000000000 does not fit into 32 bits; cut down it would read as 1705032704. The Chinese
// characters in the name and the URL show that the UTF-8 bytes are decoded to wide text.
TEST(HistDataIndexLoad, EntryFieldsAreReadAsUtf8TextAnd64BitSize) {
    HistTestEnv env;
    CHistDataKLIndex index;
    const std::string json =
        R"({"Version":1,"MetaList":[{"FileSize":6000000000,"FileName":"hk_day_腾讯.zip",)"
        R"("UpdateTime":"20240105","CheckCode":"9e107d9d372bb6826bd81d3542a419d6",)"
        R"("FileUrl":"http://example.test/hk_day_腾讯.zip"},{"FileName":"hk_day_b"}]})";
    ASSERT_TRUE(index.LoadIndexFile(WriteIndexFile(env, json).c_str()));
    const HistDataMetaItem* items = nullptr;
    int count = 0;
    index.GetMetaList(items, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(items[0].FileSize, 6000000000LL);
    EXPECT_EQ(items[0].FileName, L"hk_day_腾讯.zip");
    EXPECT_EQ(items[0].UpdateTime, L"20240105");
    EXPECT_EQ(items[0].CheckCode, L"9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(items[0].FileUrl, L"http://example.test/hk_day_腾讯.zip");
    // Missing members read as 0 and empty texts.
    EXPECT_EQ(items[1].FileSize, 0);
    EXPECT_EQ(items[1].FileName, L"hk_day_b");
    EXPECT_TRUE(items[1].UpdateTime.empty() && items[1].CheckCode.empty() && items[1].FileUrl.empty());
}

// A member of the wrong type drops its whole entry, unlike a missing member, which reads as 0 or
// empty. 18446744073709551615 is an integer but lies above the signed 64-bit maximum, and 10.5 is
// not a whole number.
TEST(HistDataIndexLoad, EntryOfTheWrongJsonTypeIsSkippedWithOneLogLine) {
    const char* badEntries[] = {
        R"(7)",
        R"("hk_day_x")",
        R"(null)",
        R"(["hk_day_x"])",
        R"({"FileName":"hk_day_x","FileSize":"10"})",
        R"({"FileName":"hk_day_x","FileSize":10.5})",
        R"({"FileName":"hk_day_x","FileSize":true})",
        R"({"FileName":"hk_day_x","FileSize":18446744073709551615})",
        R"({"FileName":7})",
        R"({"FileName":"hk_day_x","UpdateTime":20240105})",
        R"({"FileName":"hk_day_x","CheckCode":["00"]})",
        R"({"FileName":"hk_day_x","FileUrl":{}})",
    };
    for (const char* bad : badEntries) {
        HistTestEnv env;
        CHistDataKLIndex index;
        SCOPED_TRACE(bad);
        // The bad entry stands between two good ones, so the test also shows that reading goes on
        // after it.
        const std::string json = std::string(R"({"Version":1,"MetaList":[{"FileName":"hk_day_a"},)") + bad +
                                 R"(,{"FileName":"hk_day_c"}]})";
        ASSERT_TRUE(index.LoadIndexFile(WriteIndexFile(env, json).c_str()));
        const HistDataMetaItem* items = nullptr;
        int count = 0;
        index.GetMetaList(items, count);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(items[0].FileName, L"hk_day_a");
        EXPECT_EQ(items[1].FileName, L"hk_day_c");
        const std::string log = env.LogText();
        EXPECT_EQ(CountLogged(log, "error: HistDataKLIndex,"), 1);
        // Counts every mention of the class, not just errors, so together with the line above it
        // rules out a second message of another kind.
        EXPECT_EQ(CountLogged(log, "HistDataKLIndex"), 1);
    }
}

TEST(HistDataIndexLoad, EntryWhoseFileNameIsNotAPlainNameIsSkippedWithOneLogLine) {
    const char* badNames[] = {"",
                              ".",
                              "..",
                              "../hk_day_x",
                              "hist/hk_day_x",
                              "hk\\\\day_x",
                              "c:hk_day_x",
                              "hk_day..x",
                              "hk_day_\\u0001x",
                              "hk_day_\\u0000x",
                              "hk_day_\\u007fx"};
    for (const char* bad : badNames) {
        HistTestEnv env;
        CHistDataExrIndex index;
        SCOPED_TRACE(bad);
        ASSERT_TRUE(index.LoadIndexFile(
            WriteIndexFile(env, IndexJson({{"hk_a", "1"}, {bad, "1"}, {"hk_c", "1"}})).c_str()));
        const HistDataMetaItem* items = nullptr;
        int count = 0;
        index.GetMetaList(items, count);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(items[0].FileName, L"hk_a");
        EXPECT_EQ(items[1].FileName, L"hk_c");
        const std::string log = env.LogText();
        EXPECT_EQ(CountLogged(log, "error: HistDataExrIndex,"), 1);
        EXPECT_EQ(CountLogged(log, ", 文件名不符合预期"), 1);
    }
}
