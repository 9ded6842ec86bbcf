// The unlock codec passes the passwords between the JSON tree and the record only: reading and writing
// unlock messages, well formed or not, leaves no trace of them in the log folder or on the output streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "selvane/codecs/trade/ProtoUnlockTrade.h"
#include "support/FileBytes.h"
#include "support/TestFolder.h"

namespace {

constexpr char kPassword[] = "Tr4de-s3cret";
constexpr char kDigest[] = "5f4dcc3b5aa765d61d8327deb882cf99";

class UnlockSecrets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_folder.Path().empty());
        m_home.emplace("HOME", m_folder.Path());
        m_data.emplace("XDG_DATA_HOME", m_folder / "data");
    }
    void TearDown() override {
        m_data.reset();
        m_home.reset();
    }

    bool AnyFileHolds(const std::string& text) const {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_folder.Path())) {
            if (entry.is_regular_file() && ReadFileBytes(entry.path()).find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    TestFolder m_folder;
    std::optional<ScopedEnv> m_home;
    std::optional<ScopedEnv> m_data;
};

// Every reading path of the codec: whole request, failed header, failed Cookie, text that does not parse.
void UseUnlockCodec() {
    const std::string body =
        std::string(R"("Password":")") + kPassword + R"(","PasswordMD5":")" + kDigest + "\"";
    const std::string lines[] = {
        R"({"Version":"1","Protocol":"6006","ReqParam":{"Cookie":"8",)" + body + "}}",
        R"({"Version":1,"Protocol":"6006","ReqParam":{"Cookie":"8",)" + body + "}}",
        R"({"Version":"1","Protocol":"6006","ReqParam":{"Cookie":8,)" + body + "}}",
        R"({"Version":"1","Protocol":"6006","ReqParam":{"Cookie":"8",)" + body + "",
    };
    for (const std::string& line : lines) {
        Json::Value root;
        if (!CProtoParseBase::ParseJsonText(line.data(), static_cast<int>(line.size()), root)) continue;
        UnlockTrade_Req req;
        UnlockTrade_Ret ret;
        CProtoUnlockTrade codec(&req, &ret);
        codec.ParseReqJson(root);
        Json::Value written;
        codec.MakeReqJson(written);
        ret.Protocol = 6006;
        ret.Cookie = req.Cookie;
        ret.ProtoHead::ErrCode = 400;
        Json::Value reply;
        codec.MakeRetJson(reply);
        std::string text;
        CProtoParseBase::SerializeJson(reply, text);
    }
}

TEST_F(UnlockSecrets, NothingIsLoggedOrPrinted) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    UseUnlockCodec();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* secret : {kPassword, kDigest}) {
        EXPECT_EQ(out.find(secret), std::string::npos) << secret;
        EXPECT_EQ(err.find(secret), std::string::npos) << secret;
        EXPECT_FALSE(AnyFileHolds(secret)) << secret;
    }
}

}  // namespace
