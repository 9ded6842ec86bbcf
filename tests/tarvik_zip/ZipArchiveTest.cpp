// The zip layer on real archives written by minizip's zip writer.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/Utf8.h"
#include "support/FileBytes.h"
#include "tarvik/core/ZipArchive.h"
#include "tarvik_zip/ZipFixtureWriter.h"

namespace {

namespace fs = std::filesystem;

// Seconds since 1970 plus the 11644473600 seconds between 1601 and 1970, times 10000000 for ticks
// of 100 ns. 1704458096 is 2024-01-05 12:34:56 UTC, the same moment as the fixture entries'
// default DOS time.
constexpr uint64_t kFileTimeOf20240105123456 = (1704458096ULL + 11644473600ULL) * 10000000ULL;

// The same conversion for any Unix time. The sum is done in signed arithmetic and cast only at the
// end.
uint64_t FileTimeOfUnix(int64_t unixTime) {
    return static_cast<uint64_t>((unixTime + 11644473600LL) * 10000000LL);
}

std::wstring Wide(const std::string& text) {
    std::wstring wide = Utf8ToWide(text.c_str());
    return wide;
}

std::string Narrow(const wchar_t* text) {
    std::string narrow = WideToUtf8(text);
    return narrow;
}

// Lists folders as well as files, so an empty result also proves that no stray folder was created.
// Directory iteration has no fixed order, hence the sort.
std::vector<std::string> ListTree(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(folder)) names.push_back(item.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a fresh temporary folder with an "out" folder in it for extracted files. It owns
// the handle in m_handle and closes it in TearDown, so a test body needs no cleanup even when an
// assertion ends it early.
class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // DOS times carry no zone. Pinning the zone to UTC keeps the expected times the same on
        // every machine, and tzset makes the C library pick up the new value.
        setenv("TZ", "UTC", 1);
        tzset();
        // mkdtemp fills in the X's in place, so the pattern has to be a writable array; m_temp is
        // taken from it only afterwards.
        char pattern[] = "/tmp/tarvik_zip_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_temp = pattern;
        m_out = m_temp + "/out/";
        fs::create_directories(m_out);
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        // Some tests change into the temporary folder, so the starting folder is kept for TearDown
        // to go back to.
        m_previousCwd = cwd;
    }

    void TearDown() override {
        // The handle is closed before its archive is deleted. It is null when a test's open
        // failed, and closing null would return an error.
        if (m_handle) CloseZipArchive(m_handle);
        // Leaves the temporary folder before removing it, so that the process and the tests after
        // this one don't stand in a deleted folder.
        ASSERT_EQ(chdir(m_previousCwd.c_str()), 0);
        fs::remove_all(m_temp);
    }

    // Writes the archive and opens it.
    ZipArchiveHandle* Open(const std::vector<ZipFixtureEntry>& entries) {
        // A null result means that either writing or opening failed, so one ASSERT_NE on it covers
        // both. An earlier handle isn't closed here: a test calls this once and uses Reopen after
        // that.
        m_zipPath = m_temp + "/archive.zip";
        if (!WriteZipFixture(m_zipPath, entries)) return nullptr;
        m_handle = OpenZipArchive(Wide(m_zipPath));
        return m_handle;
    }

    // Used after a test has changed the archive on disk: a fresh open makes the layer read the new
    // bytes instead of what it took in at the first open.
    ZipArchiveHandle* Reopen() {
        if (m_handle) CloseZipArchive(m_handle);
        m_handle = OpenZipArchive(Wide(m_zipPath));
        return m_handle;
    }

    // An index of -1 asks about the archive as a whole, and the number of entries comes back in
    // the index field. A failed call is recorded but doesn't stop the test.
    ZipEntryInfo Entry(int index) {
        ZipEntryInfo info;
        EXPECT_EQ(GetZipEntry(m_handle, index, &info), ZIP_OK);
        return info;
    }

    std::string m_temp;
    std::string m_out;
    std::string m_previousCwd;
    std::string m_zipPath;
    ZipArchiveHandle* m_handle = nullptr;
};

TEST_F(ZipArchiveTest, ListsAndExtractsStoredAndDeflatedEntries) {
    const std::string text(50000, 'k');
    ZipFixtureEntry stored{"a.dat", "stored bytes"};
    stored.method = 0;
    ASSERT_NE(Open({stored, {"dir/b.dat", text}}), nullptr);

    // For -1 the index field holds the count, 2; for a real entry, as below, it repeats the index
    // asked for.
    EXPECT_EQ(Entry(-1).index, 2);
    const ZipEntryInfo second = Entry(1);
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(Narrow(second.name), "dir/b.dat");
    EXPECT_EQ(second.uncompressedSize, 50000);
    // 50000 equal letters deflate to far less, while the stored entry keeps its 12 bytes as they
    // are.
    EXPECT_LT(second.compressedSize, 50000);
    EXPECT_EQ(Entry(0).compressedSize, 12);

    // Extracts the later entry first, which shows that entries can be taken in any order. The
    // "dir" folder doesn't exist yet, so the second entry's extraction has to create it.
    for (int index : {1, 0}) {
        const std::string target = m_out + Narrow(Entry(index).name) + ".dat";
        ASSERT_EQ(ExtractZipEntry(m_handle, index, Wide(target)), ZIP_OK);
    }
    EXPECT_EQ(ReadFileBytes(m_out + "a.dat.dat"), "stored bytes");
    EXPECT_EQ(ReadFileBytes(m_out + "dir/b.dat.dat"), text);
}

TEST_F(ZipArchiveTest, ExtractingTwiceReplacesTheFile) {
    ASSERT_NE(Open({{"a.dat", "content"}}), nullptr);
    const std::string target = m_out + "a.dat";
    ASSERT_EQ(ExtractZipEntry(m_handle, 0, Wide(target)), ZIP_OK);
    // The new content is longer than the entry's 7 bytes, so a file overwritten without being
    // truncated would keep a tail and fail the comparison.
    WriteFileBytes(target, "changed and longer than before");
    ASSERT_EQ(ExtractZipEntry(m_handle, 0, Wide(target)), ZIP_OK);
    EXPECT_EQ(ReadFileBytes(target), "content");
}

TEST_F(ZipArchiveTest, AnEmptyArchiveHasNoEntries) {
    ASSERT_NE(Open({}), nullptr);
    // An archive without entries still opens and reports a count of 0, which makes index 0 already
    // out of range.
    EXPECT_EQ(Entry(-1).index, 0);
    ZipEntryInfo info;
    EXPECT_EQ(GetZipEntry(m_handle, 0, &info), ZIP_ERR_ARGUMENT);
}

TEST_F(ZipArchiveTest, RejectsBadArguments) {
    ASSERT_NE(Open({{"a.dat", "x"}, {"b.dat", "y"}}), nullptr);
    ZipEntryInfo info;
    // With two entries the valid indexes are 0 and 1. For a query -1 is allowed too, as the count,
    // but -2 is not.
    EXPECT_EQ(GetZipEntry(m_handle, 2, &info), ZIP_ERR_ARGUMENT);
    EXPECT_EQ(GetZipEntry(m_handle, -2, &info), ZIP_ERR_ARGUMENT);
    EXPECT_EQ(GetZipEntry(m_handle, 0, nullptr), ZIP_ERR_ARGUMENT);
    EXPECT_EQ(GetZipEntry(nullptr, 0, &info), ZIP_ERR_ARGUMENT);
    // Extraction has no use for -1: there is no single entry to write, so it is an argument error
    // here.
    EXPECT_EQ(ExtractZipEntry(m_handle, -1, Wide(m_out + "x")), ZIP_ERR_ARGUMENT);
    EXPECT_EQ(ExtractZipEntry(m_handle, 2, Wide(m_out + "x")), ZIP_ERR_ARGUMENT);
    EXPECT_EQ(ExtractZipEntry(nullptr, 0, Wide(m_out + "x")), ZIP_ERR_ARGUMENT);
    EXPECT_EQ(CloseZipArchive(nullptr), ZIP_ERR_ARGUMENT);

    // A handle of another kind gets its own error, distinct from a null one. It lives on the
    // stack, so closing must refuse it before releasing anything.
    ZipArchiveHandle foreign;
    foreign.kind = 2;
    EXPECT_EQ(GetZipEntry(&foreign, 0, &info), ZIP_ERR_HANDLE_KIND);
    EXPECT_EQ(ExtractZipEntry(&foreign, 0, Wide(m_out + "x")), ZIP_ERR_HANDLE_KIND);
    EXPECT_EQ(CloseZipArchive(&foreign), ZIP_ERR_HANDLE_KIND);
    EXPECT_TRUE(ListTree(m_out).empty());
}

TEST_F(ZipArchiveTest, AReaderOpensOneArchiveOnly) {
    ASSERT_NE(Open({{"a.dat", "x"}}), nullptr);
    // The reader opens the same file that m_handle holds open, which is allowed. A second Open on
    // the same reader is refused, and the Close after it still succeeds, so the refusal leaves the
    // first open intact.
    CZipArchiveReader reader;
    ASSERT_EQ(reader.Open(Wide(m_zipPath)), ZIP_OK);
    EXPECT_EQ(reader.Open(Wide(m_zipPath)), ZIP_ERR_ALREADY_OPEN);
    EXPECT_EQ(reader.Close(), ZIP_OK);
}

TEST_F(ZipArchiveTest, OpenFailsOnAMissingFileATextFileAndACutArchive) {
    EXPECT_EQ(OpenZipArchive(Wide(m_temp + "/missing.zip")), nullptr);
    WriteFileBytes(m_temp + "/text.zip", "this is not an archive\n");
    EXPECT_EQ(OpenZipArchive(Wide(m_temp + "/text.zip")), nullptr);
    // A zip is read from its end record, which stands last in the file. Cutting the file in half
    // drops that record, so the open fails although the first entry's header is still there.
    ASSERT_NE(Open({{"a.dat", std::string(4000, 'a')}}), nullptr);
    const std::string bytes = ReadFileBytes(m_zipPath);
    WriteFileBytes(m_temp + "/cut.zip", bytes.substr(0, bytes.size() / 2));
    EXPECT_EQ(OpenZipArchive(Wide(m_temp + "/cut.zip")), nullptr);
}

// One name as written into the archive and as the layer must report it. The label becomes part of
// the test's name, so it has to be unique and made of letters and digits.
struct NameCase {
    const char* label;
    std::string stored;
    std::string cleaned;
};

class EntryNameTest : public ZipArchiveTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(EntryNameTest, NamesComeBackRelativeAndSlashSeparated) {
    ASSERT_NE(Open({{GetParam().stored, "x"}}), nullptr);
    EXPECT_EQ(Narrow(Entry(0).name), GetParam().cleaned);
}

// Drive letters, leading slashes and everything up to the last climb are dropped, and backslashes
// become slashes: "x/../../a.dat" gives "a.dat", and "C:\data\a.dat" gives "data/a.dat". A name of
// 300 characters comes back cut to 259.
INSTANTIATE_TEST_SUITE_P(Names, EntryNameTest,
                         ::testing::Values(NameCase{"Drive", "C:\\data\\a.dat", "data/a.dat"},
                                           NameCase{"Absolute", "/a.dat", "a.dat"},
                                           NameCase{"ClimbInside", "x/../../a.dat", "a.dat"},
                                           NameCase{"Parent", "../a.dat", "a.dat"},
                                           NameCase{"BackslashParents", "..\\..\\b", "b"},
                                           NameCase{"Mixed", "a\\..\\../b", "b"},
                                           NameCase{"DoubleSlash", "//etc/passwd", "etc/passwd"},
                                           NameCase{"Plain", "hk/day/00700.dat", "hk/day/00700.dat"},
                                           NameCase{"Long", std::string(300, 'n'), std::string(259, 'n')}),
                         [](const auto& info) { return std::string(info.param.label); });

// Targets built as folder + entry name, the way the stock-file loader builds them, stay in the folder.
TEST_F(ZipArchiveTest, EntryNamesThatClimbWriteNothingOutsideTheTargetFolder) {
    const std::vector<std::string> names = {
        "../evil1", "/tmp/evil2", "a/../../evil3", "..\\evil4", "C:\\evil5", "..\\..\\..\\evil6", ".."};
    std::vector<ZipFixtureEntry> entries;
    for (const std::string& name : names) entries.push_back({name, "payload"});
    ASSERT_NE(Open(entries), nullptr);
    // Taken after Open, so the archive and the out folder count as known and only what extraction
    // adds is judged below.
    const std::vector<std::string> before = ListTree(m_temp);

    for (int index = 0; index < static_cast<int>(names.size()); ++index) {
        const std::string target = m_out + Narrow(Entry(index).name) + ".dat";
        // Each of these entries still extracts with success: the name is cleaned, not refused, so
        // the payload lands below the out folder.
        EXPECT_EQ(ExtractZipEntry(m_handle, index, Wide(target)), ZIP_OK) << names[index];
    }
    for (const std::string& path : ListTree(m_temp)) {
        const bool known = std::find(before.begin(), before.end(), path) != before.end();
        // rfind with position 0 can match only at the start, so this tests whether the path begins
        // with the out folder.
        EXPECT_TRUE(known || path.rfind(m_out, 0) == 0) << path;
    }
    // This path lies outside m_temp, where the listing above can't see it, so it is checked on its
    // own.
    EXPECT_FALSE(fs::exists("/tmp/evil2.dat"));
}

TEST_F(ZipArchiveTest, ATargetThatLeavesItsFolderIsRefused) {
    // Relative targets start from the folder current at open, so the change comes before Open.
    // "../outside.dat" would then land in m_temp, the place checked below.
    ASSERT_EQ(chdir(m_out.c_str()), 0);
    ASSERT_NE(Open({{"a.dat", "payload"}}), nullptr);
    // Unlike entry names, targets are not cleaned but refused. "sub/../../outside.dat" goes one
    // down and two up, so it ends one above the start; the last two name no file, one ending in
    // ".." and one in a slash.
    for (const std::string& target : {std::string("../outside.dat"), std::string("sub/../../outside.dat"),
                                      std::string("..\\outside.dat"), m_out + "..", std::string("sub/")})
        EXPECT_EQ(ExtractZipEntry(m_handle, 0, Wide(target)), ZIP_ERR_ARGUMENT) << target;
    EXPECT_FALSE(fs::exists(m_temp + "/outside.dat"));
    EXPECT_TRUE(ListTree(m_out).empty());
}

TEST_F(ZipArchiveTest, ARelativeTargetLandsBelowTheFolderCurrentAtOpen) {
    ASSERT_EQ(chdir(m_out.c_str()), 0);
    ASSERT_NE(Open({{"a.dat", "payload"}}), nullptr);
    // The current folder changes between open and extraction. The file must still land in the out
    // folder, and the backslash in the target must act as a separator instead of becoming part of
    // the file name.
    ASSERT_EQ(chdir(m_temp.c_str()), 0);
    ASSERT_EQ(ExtractZipEntry(m_handle, 0, L"sub\\f.dat"), ZIP_OK);
    EXPECT_EQ(ReadFileBytes(m_out + "sub/f.dat"), "payload");
    EXPECT_FALSE(fs::exists(m_temp + "/sub"));
}

TEST_F(ZipArchiveTest, ADirectoryEntryCreatesItsFoldersAndNoFile) {
    ZipFixtureEntry folder{"d1/d2/", ""};
    // 0x10 is the DOS directory bit. The entry carries both this bit and a name ending in a slash.
    folder.externalAttributes = 0x10;
    ASSERT_NE(Open({folder}), nullptr);
    EXPECT_EQ(Entry(0).attributes & ZIP_ATTR_DIRECTORY, ZIP_ATTR_DIRECTORY);
    ASSERT_EQ(ExtractZipEntry(m_handle, 0, Wide(m_out + "d1/d2/")), ZIP_OK);
    EXPECT_TRUE(fs::is_directory(m_out + "d1/d2"));
    // The two items are d1 and d1/d2; a third would be a file made for the folder entry.
    EXPECT_EQ(ListTree(m_out).size(), 2u);
}

// The host system decides how the external attributes are read; the last field is the DOS-style
// value that the layer must report.
struct AttributeCase {
    const char* label;
    uint32_t host;
    uint32_t external;
    uint32_t attributes;
};

class EntryAttributeTest : public ZipArchiveTest, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(EntryAttributeTest, AttributesFollowTheHostSystem) {
    ZipFixtureEntry entry{"a.dat", "x"};
    entry.hostSystem = GetParam().host;
    entry.externalAttributes = GetParam().external;
    ASSERT_NE(Open({entry}), nullptr);
    EXPECT_EQ(Entry(0).attributes, GetParam().attributes);
}

// DOS attributes pass through unchanged. For Unix the mode sits in the high 16 bits and is
// translated: 0100644 gives 0x20, a folder adds 0x10 to make 0x30, and 0100444, which has no write
// bit, adds 0x01 to make 0x21.
INSTANTIATE_TEST_SUITE_P(Hosts, EntryAttributeTest,
                         ::testing::Values(AttributeCase{"DosArchiveReadOnly", 0, 0x21, 0x21},
                                           AttributeCase{"DosHiddenSystem", 0, 0x06, 0x06},
                                           AttributeCase{"UnixFile", 3, 0100644u << 16, 0x20},
                                           AttributeCase{"UnixFolder", 3, 040755u << 16, 0x30},
                                           AttributeCase{"UnixReadOnly", 3, 0100444u << 16, 0x21}),
                         [](const auto& info) { return std::string(info.param.label); });

// Three entries cover no extra block, a block with the write time only, and a block with all three
// times. A time missing from the block falls back to the DOS time.
TEST_F(ZipArchiveTest, TimesComeFromTheDosTimeAndTheExtendedTimestamp) {
    ZipFixtureEntry plain{"plain.dat", "x"};
    ZipFixtureEntry writeOnly{"write.dat", "x"};
    // Bit 0 of the flags stands for the write time, bit 1 for access and bit 2 for creation, so 7
    // announces all three, in that order.
    writeOnly.localExtra = ExtendedTimestampBlock(1, {1700000000});
    ZipFixtureEntry all{"all.dat", "x"};
    all.localExtra = ExtendedTimestampBlock(7, {1700000000, 1700000100, 1700000200});
    ASSERT_NE(Open({plain, writeOnly, all}), nullptr);

    const ZipEntryInfo first = Entry(0);
    EXPECT_EQ(first.lastWriteTime, kFileTimeOf20240105123456);
    EXPECT_EQ(first.lastAccessTime, kFileTimeOf20240105123456);
    EXPECT_EQ(first.creationTime, kFileTimeOf20240105123456);

    const ZipEntryInfo second = Entry(1);
    EXPECT_EQ(second.lastWriteTime, FileTimeOfUnix(1700000000));
    EXPECT_EQ(second.lastAccessTime, kFileTimeOf20240105123456);
    EXPECT_EQ(second.creationTime, kFileTimeOf20240105123456);

    const ZipEntryInfo third = Entry(2);
    EXPECT_EQ(third.lastWriteTime, FileTimeOfUnix(1700000000));
    EXPECT_EQ(third.lastAccessTime, FileTimeOfUnix(1700000100));
    EXPECT_EQ(third.creationTime, FileTimeOfUnix(1700000200));

    ASSERT_EQ(ExtractZipEntry(m_handle, 2, Wide(m_out + "all.dat")), ZIP_OK);
    // The extracted file gets the entry's write and access times. They are looked up before
    // anything reads the file, since a read may move its access time.
    struct stat info {};
    ASSERT_EQ(stat((m_out + "all.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1700000000);
    EXPECT_EQ(info.st_atime, 1700000100);
}

TEST_F(ZipArchiveTest, AnEncryptedEntryIsRefusedAndLeavesNoFile) {
    ZipFixtureEntry secret{"secret.dat", "hidden"};
    secret.password = "pw";
    ASSERT_NE(Open({secret}), nullptr);
    // Only an entry's data is encrypted, so its name can be listed without a password. Extraction,
    // which takes no password, must fail before a file is left behind.
    EXPECT_EQ(Narrow(Entry(0).name), "secret.dat");
    EXPECT_EQ(ExtractZipEntry(m_handle, 0, Wide(m_out + "secret.dat")), ZIP_ERR_PASSWORD);
    EXPECT_TRUE(ListTree(m_out).empty());
}

// The archive's bytes damaged at one place; the layer fails cleanly and leaves no partial file.
struct DamageCase {
    const char* label;
    int method;
    // Changes the bytes of the whole archive in place, after it is written and before it is
    // reopened.
    std::function<void(std::string&)> damage;
    ZipResult getResult;
    ZipResult extractResult;
};

// Where the first entry's data starts, for an archive that begins with that entry's local header:
// 30 fixed bytes, then the name and the extra field, whose lengths stand at 26 and 28. For "a.dat"
// without an extra field this is 30 + 5 + 0 = 35. The casts to unsigned char keep a byte above 127
// from turning negative.
size_t DataOffset(const std::string& zip) {
    const auto le16 = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(zip[at]) |
                                   (static_cast<unsigned char>(zip[at + 1]) << 8));
    };
    return 30 + le16(26) + le16(28);
}

class DamagedArchiveTest : public ZipArchiveTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedArchiveTest, FailsWithoutLeftovers) {
    const DamageCase& damage = GetParam();
    std::string data;
    // Builds varied digits ("0", "7919", "5831" and so on) that don't deflate to almost nothing,
    // so the compressed data reaches well past the bytes that the damage touches.
    for (int i = 0; i < 20000; ++i) data += std::to_string(i * 7919 % 10007);
    ZipFixtureEntry entry{"a.dat", data};
    entry.method = damage.method;
    ASSERT_NE(Open({entry, {"b.dat", "second"}}), nullptr);
    std::string bytes = ReadFileBytes(m_zipPath);
    damage.damage(bytes);
    WriteFileBytes(m_zipPath, bytes);
    ASSERT_NE(Reopen(), nullptr);

    ZipEntryInfo info;
    EXPECT_EQ(GetZipEntry(m_handle, 0, &info), damage.getResult);
    EXPECT_EQ(ExtractZipEntry(m_handle, 0, Wide(m_out + "a.dat")), damage.extractResult);
    EXPECT_TRUE(ListTree(m_out).empty());
    // The second entry must still extract through the same handle, so a failure on the first one
    // may not spoil the state for later calls.
    EXPECT_EQ(ExtractZipEntry(m_handle, 1, Wide(m_out + "b.dat")), ZIP_OK);
    EXPECT_EQ(ReadFileBytes(m_out + "b.dat"), "second");
}

// No case touches the central directory, so reopening works each time. Damaged data shows up only
// on extraction, while a broken local header already fails the query. In the stored case one
// flipped bit is still readable data, and only the CRC gives it away.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedArchiveTest,
    ::testing::Values(DamageCase{"DeflateData", 8,
                                 [](std::string& z) {
                                     for (size_t i = 0; i < 64; ++i) z[DataOffset(z) + 40 + i] ^= 0x5a;
                                 },
                                 ZIP_OK, ZIP_ERR_DATA},
                      DamageCase{"StoredDataCrc", 0, [](std::string& z) { z[DataOffset(z) + 100] ^= 0x01; },
                                 ZIP_OK, ZIP_ERR_DATA},
                      DamageCase{"LocalHeaderSignature", 8, [](std::string& z) { z[0] = 'X'; },
                                 ZIP_ERR_LOCAL_HEADER, ZIP_ERR_LOCAL_HEADER}),
    [](const auto& info) { return std::string(info.param.label); });

// A bounded extraction counts the bytes as they are inflated; the sizes in the headers do not widen it.
struct BoundCase {
    const char* label;
    int64_t slack;          // the bound minus the entry's true size
    uint32_t declaredSize;  // written over both headers' uncompressed size; 0 leaves them true
    ZipResult result;
};

// Writes the low byte first, as zip headers need: 1000, or 0x3e8, becomes e8 03 00 00. Four bytes
// must exist from the given position on.
void PutLe32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

class BoundedExtractTest : public ZipArchiveTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(BoundedExtractTest, StopsOnceTheInflatedBytesPassTheBound) {
    const BoundCase& bound = GetParam();
    const std::string data(100000, 'z');
    ASSERT_NE(Open({{"big.dat", data}}), nullptr);
    if (bound.declaredSize != 0) {
        std::string bytes = ReadFileBytes(m_zipPath);
        // The uncompressed size stands at offset 22 of the local header and at offset 24 of the
        // central one. Both are changed so that they agree with each other. With one entry, the
        // first match of each signature is the right one.
        PutLe32(bytes, bytes.find("PK\x03\x04") + 22, bound.declaredSize);
        PutLe32(bytes, bytes.find("PK\x01\x02") + 24, bound.declaredSize);
        WriteFileBytes(m_zipPath, bytes);
        ASSERT_NE(Reopen(), nullptr);
    }
    // The data is 100000 bytes long, so a slack of -1 allows 99999 and a slack of -90000 allows
    // 10000.
    const int64_t maxBytes = static_cast<int64_t>(data.size()) + bound.slack;
    EXPECT_EQ(ExtractZipEntryBounded(m_handle, 0, Wide(m_out + "big.dat"), maxBytes), bound.result);
    if (bound.result == ZIP_OK) {
        EXPECT_EQ(ReadFileBytes(m_out + "big.dat"), data);
    } else {
        EXPECT_TRUE(ListTree(m_out).empty());
    }
}

// The bound is inclusive: exactly 100000 bytes pass and a bound of 99999 fails. Declaring
// 0x7fffffff bytes doesn't lift that bound. In the last case the bound is 50000 and the declared
// size 1000, so the bound is never reached.
INSTANTIATE_TEST_SUITE_P(
    Bounds, BoundedExtractTest,
    ::testing::Values(BoundCase{"AtTheBound", 0, 0, ZIP_OK},
                      BoundCase{"OneBytePast", -1, 0, ZIP_ERR_TOO_LARGE},
                      BoundCase{"FarPast", -90000, 0, ZIP_ERR_TOO_LARGE},
                      BoundCase{"DeclaredLargerThanItIs", -1, 0x7fffffff, ZIP_ERR_TOO_LARGE},
                      // Inflating stops at the declared end, and the CRC of what came out fails.
                      BoundCase{"DeclaredWithinTheBoundButLarger", -50000, 1000, ZIP_ERR_DATA}),
    [](const auto& info) { return std::string(info.param.label); });

// The end record claims more entries than the central directory holds: the walk ends with an error.
TEST_F(ZipArchiveTest, ACentralDirectoryWithMissingEntriesEndsTheWalk) {
    ASSERT_NE(Open({{"a.dat", "x"}, {"b.dat", "y"}}), nullptr);
    std::string bytes = ReadFileBytes(m_zipPath);
    const size_t end = bytes.rfind("PK\x05\x06");
    ASSERT_NE(end, std::string::npos);
    // The end record holds the entry count twice, at offsets 8 and 10, as two-byte numbers with
    // the low byte first. Setting both low bytes turns the 2 into a 5.
    for (size_t field : {end + 8, end + 10}) bytes[field] = 5;
    WriteFileBytes(m_zipPath, bytes);
    ASSERT_NE(Reopen(), nullptr);

    EXPECT_EQ(Entry(-1).index, 5);
    EXPECT_EQ(Narrow(Entry(1).name), "b.dat");
    ZipEntryInfo info;
    // Index 4 is below the claimed count of 5, so it passes as an argument; the error comes from
    // the walk, which finds nothing after the second entry.
    EXPECT_EQ(GetZipEntry(m_handle, 4, &info), ZIP_ERR_OPEN);
    EXPECT_EQ(ExtractZipEntry(m_handle, 3, Wide(m_out + "c.dat")), ZIP_ERR_OPEN);
    // The walk can start over after it has failed: the first entry is still found.
    EXPECT_EQ(Narrow(Entry(0).name), "a.dat");
    EXPECT_TRUE(ListTree(m_out).empty());
}

}  // namespace
