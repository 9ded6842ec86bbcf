/*
 * Checks how the simulated broker handles a request to unlock trading with a password or its
 * digest. The comparison is made at the call and its outcome is returned at once, while the
 * listener hears the result one answer delay later. A table runs each combination against a fresh
 * broker. The other tests cover the digest helper, the cleared password in the options, and the
 * modes in which the broker stays silent or refuses.
 */
#include <gtest/gtest.h>

#include "BrokerFixture.h"
#include "hostsim/broker/TradePassword.h"

namespace brokertest {
namespace {

// The digest of the default password 123456 and of the test's own password.
constexpr const wchar_t* kDefaultDigest = L"e14fcd72fc01736928c70c08a0328de5";

struct UnlockCase {
    const char* name;
    const char* configured;  // the broker's password
    const wchar_t* password;
    const wchar_t* digest;
    // Replaces the result of a correct unlock only: with 2 the right password gets 2, while a
    // wrong one still gets -1.
    int unlockResult;  // --unlock-result
    int wantResult;
    // Also tells whether the password should match: the test takes BROKER_OK as a match and any
    // other code as none.
    std::int64_t wantErr;
};

// The digest counts only when the password is null or empty, so "bad" fails even beside the right
// digest. The configured password is narrow text and the given one wide, so the cases with Chinese
// characters also depend on the conversion between them.
const UnlockCase kUnlockCases[] = {
    {"the right password unlocks", "123456", L"123456", L"", 0, 0, BROKER_OK},
    {"the right digest unlocks", "123456", L"", kDefaultDigest, 0, 0, BROKER_OK},
    {"a digest in capitals is the same digest", "123456", nullptr, L"E10ADC3949BA59ABBE56E057F20F883E", 0, 0,
     BROKER_OK},
    {"a wrong password fails with the broker's code", "123456", L"654321", L"", 0, -1,
     BROKER_ERR_WRONG_PASSWORD},
    {"a wrong digest fails", "123456", L"", L"e10adc3949ba59abbe56e057f20f883f", 0, -1,
     BROKER_ERR_WRONG_PASSWORD},
    {"a digest one digit short fails", "123456", L"", L"e10adc3949ba59abbe56e057f20f883", 0, -1,
     BROKER_ERR_WRONG_PASSWORD},
    {"a digest with a letter that is no hex digit fails", "123456", L"", L"g10adc3949ba59abbe56e057f20f883e",
     0, -1, BROKER_ERR_WRONG_PASSWORD},
    {"the password is preferred to the digest", "123456", L"bad", kDefaultDigest, 0, -1,
     BROKER_ERR_WRONG_PASSWORD},
    {"no text at all fails", "123456", nullptr, nullptr, 0, -1, BROKER_ERR_WRONG_PASSWORD},
    {"the configured password is taken, not the default", "汇海2024", L"汇海2024", L"", 0, 0, BROKER_OK},
    {"the default no longer matches another password", "汇海2024", L"123456", L"", 0, -1,
     BROKER_ERR_WRONG_PASSWORD},
    {"a correct unlock gets the configured result", "123456", L"123456", L"", 2, 2, BROKER_OK},
    {"a wrong unlock stays -1 whatever the configured result", "123456", L"1234567", L"", 2, -1,
     BROKER_ERR_WRONG_PASSWORD},
};

TEST(BrokerUnlock, AnswersPasswordsAndDigestsOneAnswerDelayLater) {
    for (const UnlockCase& c : kUnlockCases) {
        SCOPED_TRACE(c.name);
        BrokerOptions options;
        options.password = c.configured;
        options.unlockResult = c.unlockResult;
        BrokerFixture f(options);

        Submitted submitted = f.broker->Unlock(c.password, c.digest);
        ASSERT_TRUE(submitted.accepted);
        EXPECT_NE(submitted.cookie, 0);
        EXPECT_EQ(submitted.passwordMatched, c.wantErr == BROKER_OK);
        EXPECT_TRUE(f.listener.heard.empty()) << "never answered inside the call";
        // Stopping 1 ms short and then adding that last millisecond pins the delay exactly.
        f.clock.Advance(options.answerMs - 1);
        EXPECT_TRUE(f.listener.heard.empty());
        f.clock.Advance(1);
        // Comparing the whole list shows that there was one answer and no other event, and makes
        // heard[0] valid to read.
        ASSERT_EQ(f.listener.Kinds(), std::vector<std::string>{"unlock"});
        EXPECT_EQ(f.listener.heard[0].cookie, submitted.cookie);
        EXPECT_EQ(f.listener.heard[0].result, c.wantResult);
        EXPECT_EQ(f.listener.heard[0].err, c.wantErr);
        ASSERT_EQ(f.broker->Requests().size(), 1u);
        EXPECT_EQ(f.broker->Requests()[0].passwordMatched, c.wantErr == BROKER_OK);
    }
}

TEST(BrokerUnlock, TheDigestHelperGivesTheLowerCaseHexForm) {
    EXPECT_EQ(TradePassword::HexDigestOf("123456"), "e14fcd72fc01736928c70c08a0328de5");
}

// The password read back through the options must be empty, so code that prints or copies them
// cannot carry it along.
TEST(BrokerUnlock, TheOptionsKeepNoPassword) {
    BrokerFixture f;
    EXPECT_TRUE(f.broker->Options().password.empty());
}

// A cookie promises no answer, so a caller that waits for one needs a time limit of its own.
TEST(BrokerUnlock, SilentBrokerGivesACookieAndNeverAnswers) {
    BrokerOptions options;
    options.answers = AnswerMode::Silent;
    BrokerFixture f(options);
    Submitted submitted = f.broker->Unlock(L"123456", L"");
    EXPECT_TRUE(submitted.accepted);
    EXPECT_NE(submitted.cookie, 0);
    f.clock.Advance(60000);
    EXPECT_TRUE(f.listener.heard.empty());
}

TEST(BrokerUnlock, RefusingBrokerRefusesAtTheCallWithoutACode) {
    BrokerOptions options;
    options.answers = AnswerMode::Refuse;
    BrokerFixture f(options);
    Submitted submitted = f.broker->Unlock(L"123456", L"");
    EXPECT_FALSE(submitted.accepted);
    // The returned value is the only notice of a refusal; the listener hears nothing later.
    EXPECT_EQ(submitted.refusal, BROKER_REFUSED_NO_CODE);
    f.clock.Advance(60000);
    EXPECT_TRUE(f.listener.heard.empty());
}

}  // namespace
}  // namespace brokertest
