// Trade passwords and their digests go to the host and nowhere else: not into the API log, not into a reply,
// not onto the process's output, whichever way the unlock request goes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TradeBrokerKit.h"
#include "hostsim/broker/TradePassword.h"

namespace {

using e2e::TradeRequest;

// Both texts are unusual enough that finding one in a log or reply cannot be chance. The broker is
// started with the first; the second makes the failing unlocks.
constexpr char kSecret[] = "Tr4de-s3cret-7Q";
constexpr char kWrongSecret[] = "Wr0ng-s3cret-9Z";

// Sends standard output and error into a file while it lives.
class OutputCapture {
public:
    // Redirects descriptors 1 and 2 themselves, so output written past stdio is caught too. The
    // flushes come first so that text buffered earlier still goes to the old destination, and the
    // dup copies keep that destination for Restore.
    explicit OutputCapture(const std::string& path) {
        std::fflush(stdout);
        std::fflush(stderr);
        m_file = std::fopen(path.c_str(), "w+");
        m_out = dup(1);
        m_err = dup(2);
        dup2(fileno(m_file), 1);
        dup2(fileno(m_file), 2);
    }
    ~OutputCapture() { Restore(); }
    void Restore() {
        if (m_file == nullptr) return;
        // Flushed while both descriptors still point at the file; after the dup2 calls, buffered
        // text would land on the real output and be missing from the file.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_out, 1);
        dup2(m_err, 2);
        close(m_out);
        close(m_err);
        std::fclose(m_file);
        // Null marks the capture as ended, so the destructor does nothing after an explicit
        // Restore.
        m_file = nullptr;
    }

private:
    std::FILE* m_file = nullptr;
    int m_out = -1;
    int m_err = -1;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TradeSecrets : public e2e::BrokerRig {};

TEST_F(TradeSecrets, NoPasswordOrDigestIsLoggedRepliedOrPrinted) {
    const std::string digest = hostsim::TradePassword::HexDigestOf(kSecret);
    const std::string wrongDigest = hostsim::TradePassword::HexDigestOf(kWrongSecret);
    const std::string outputPath = testing::TempDir() + "trade-secrets-output.txt";
    // Starts before the plug-in does, so start-up output is captured as well.
    OutputCapture capture(outputPath);
    hostsim::BrokerOptions options = e2e::QuickBroker();
    options.password = kSecret;
    StartWith(options);

    const std::string pw = std::string(R"("Password":")") + kSecret + "\"";
    // Besides plain failures and successes, the lines carry the password through early exits:
    // Cookie zero, no Version, Cookie as a number, JSON without its closing braces, a member name
    // with an escaped letter, and a protocol other than the unlock.
    const std::string lines[] = {
        TradeRequest(6006, {{"Cookie", "1"}, {"Password", kWrongSecret}}),
        TradeRequest(6006, {{"Cookie", "2"}, {"PasswordMD5", wrongDigest}}),
        TradeRequest(6006, {{"Cookie", "0"}, {"Password", kSecret}}),
        R"({"Protocol":"6006","ReqParam":{"Cookie":"3",)" + pw + "}}\r\n",
        R"({"Version":"1","Protocol":"6006","ReqParam":{"Cookie":3,)" + pw + "}}\r\n",
        R"({"Version":"1","Protocol":"6006","ReqParam":{"Cookie":"4",)" + pw + "\r\n",
        R"({"Version":"1","Protocol":"6006","ReqParam":{"Cookie":"5","Passw\u006frd":")" +
            std::string(kSecret) + "\"\r\n",
        R"({"Version":"1","Protocol":"6003","ReqParam":{"Cookie":"6",)" + pw + "}}\r\n",
        TradeRequest(6006, {{"Cookie", "7"}, {"PasswordMD5", digest}}),
        TradeRequest(6006, {{"Cookie", "8"}, {"Password", kSecret}}),
    };
    std::string replies;
    auto client = Connect();
    for (const std::string& line : lines) client->Send(line);
    // The answers of cookies 1, 2, 7 and 8; the other lines get none.
    for (int i = 0; i < 4; ++i) replies += client->ReadMessage().value_or("");
    // Collects whatever else arrived before the probe's reply, so an unexpected answer is searched
    // for secrets too.
    replies += e2e::ReadUntilProbe(*client);
    auto second = Connect();
    second->Send(TradeRequest(6006, {{"Cookie", "9"}, {"Password", kSecret}}));
    replies += second->ReadMessage().value_or("");
    // Proves that the unlocks by digest and by password really succeeded; if all had been refused,
    // the search below would say little.
    EXPECT_NE(replies.find(R"("Cookie":"7","SvrResult":"0")"), std::string::npos) << replies;
    EXPECT_NE(replies.find(R"("Cookie":"9","SvrResult":"0")"), std::string::npos) << replies;
    // Stopping before Restore keeps shutdown output in the file, and the file must be restored
    // before it is read back.
    Plugin().Stop();
    capture.Restore();

    const std::string log = Plugin().ReadApiLog();
    const std::string output = ReadFile(outputPath);
    for (const std::string& secret : {std::string(kSecret), std::string(kWrongSecret), digest, wrongDigest}) {
        EXPECT_EQ(replies.find(secret), std::string::npos) << secret;
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(output.find(secret), std::string::npos) << secret;
    }
    // The unparsable lines were logged, without their text.
    EXPECT_FALSE(log.empty());
}

}  // namespace
