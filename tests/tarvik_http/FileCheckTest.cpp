// CheckDownloadedFile and CMD5 on real files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tarvik/core/CheckDownloadedFile.h"
#include "tarvik/core/MD5.h"
#include "tarvik_http/HttpTestFixture.h"

namespace {

class FileCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
        // writable array; a string literal behind a pointer would not do.
        char pattern[] = "/tmp/tarvik_md5_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_temp = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_temp); }

    std::string m_temp;
};

struct CheckCase {
    const char* label;
    std::string content;
    int64_t size;
    const char* checkCode;
    bool expected;
};

class FileCheckTableTest : public FileCheckTest, public ::testing::WithParamInterface<CheckCase> {};

// CheckDownloadedFile takes the expected size first, then the digest text, then the path. The two
// passing "abc" cases differ in the case of the hex letters alone.
TEST_P(FileCheckTableTest, NeedsTheExactSizeAndTheDigestInEitherCase) {
    const CheckCase& check = GetParam();
    const std::string path = m_temp + "/file.zip";
    WriteFileBytes(path, check.content);
    EXPECT_EQ(CheckDownloadedFile(check.size, Wide(check.checkCode), Wide(path)), check.expected);
}

// SizeBeyond32Bits asks for 4294967299 bytes, whose low 32 bits are 3, so a comparison cut to 32
// bits would accept it. "abd" is as long as "abc", so there the digest alone can refuse the file.
INSTANTIATE_TEST_SUITE_P(
    Files, FileCheckTableTest,
    ::testing::Values(CheckCase{"Match", "abc", 3, "900150983cd24fb0d6963f7d28e17f72", true},
                      CheckCase{"UpperCaseCode", "abc", 3, "900150983CD24FB0D6963F7D28E17F72", true},
                      CheckCase{"SizeTooLarge", "abc", 4, "900150983cd24fb0d6963f7d28e17f72", false},
                      CheckCase{"SizeBeyond32Bits", "abc", 3 + (int64_t{1} << 32),
                                "900150983cd24fb0d6963f7d28e17f72", false},
                      CheckCase{"WrongDigest", "abd", 3, "900150983cd24fb0d6963f7d28e17f72", false},
                      CheckCase{"EmptyFile", "", 0, "d41d8cd98f00b204e9800998ecf8427e", true},
                      CheckCase{"ManyPieces", PatternBytes(), 70001, kPatternMd5, true}),
    [](const auto& info) { return std::string(info.param.label); });

// Size 0 with this digest is what the EmptyFile case accepts, so a path that cannot be read must
// not be taken for an empty file.
TEST_F(FileCheckTest, AMissingFileOrAFolderFails) {
    EXPECT_FALSE(CheckDownloadedFile(0, L"d41d8cd98f00b204e9800998ecf8427e", Wide(m_temp + "/missing.zip")));
    EXPECT_FALSE(CheckDownloadedFile(0, L"d41d8cd98f00b204e9800998ecf8427e", Wide(m_temp)));
}

// The last call reuses an object that already holds a digest: a failed read has to give empty text
// and not the earlier result.
TEST_F(FileCheckTest, DigestFileGivesLowerCaseHexOrNothing) {
    const std::string path = m_temp + "/pattern.bin";
    WriteFileBytes(path, PatternBytes());
    CMD5 md5;
    EXPECT_EQ(md5.DigestFile(Wide(path)), Wide(kPatternMd5));
    EXPECT_EQ(md5.GetDigestText(), Wide(kPatternMd5));
    EXPECT_EQ(md5.DigestFile(Wide(m_temp + "/missing.bin")), L"");
}

}  // namespace
