/*
 * Drives single orders through the broker's change, cancel, disable, enable and delete requests,
 * and checks both what the listener hears and what the broker reports afterwards. A request can
 * fail in two places: at the call, where it is not accepted and nothing is heard, or in its
 * answer, where an accepted request comes back with an error code. Three tables are run row by
 * row, each row with a fixture of its own so that no order or cash carries over. Outcomes are read
 * after the fixture settles, since a taken request leaves the order in processing until it is
 * answered.
 */
#include <gtest/gtest.h>

#include <functional>

#include "BrokerFixture.h"

namespace brokertest {
namespace {

// Below the bid, so a changed buy stays waiting instead of filling. It also has to lie on the
// price step: kBid - 200 is taken where kBid + 100 is refused.
constexpr std::int64_t kChangedPrice = kBid - 200;
// Above the 1,000 shares already dealt to the part filled order, because a change to just 1,000 is
// refused as below the dealt quantity.
constexpr std::int64_t kChangedQty = 2000;

// The order a case starts from, made through the broker's own requests.
enum class Start { Waiting, PartFilled, Filled, Disabled, Failed, Cancelled, Deleted, Processing };

struct StartRecipe {
    Start start;
    const char* name;
    int status;  // what the recipe leaves
};

// The rows must stand in the order of the Start enumerators, because a recipe is found by the
// enumerator's value: Start::Filled is 2 and reads the third row.
const StartRecipe kStarts[] = {
    {Start::Waiting, "waiting", BROKER_STATUS_WAITING},
    {Start::PartFilled, "part filled", BROKER_STATUS_PART_FILLED},
    {Start::Filled, "filled", BROKER_STATUS_FILLED},
    {Start::Disabled, "disabled", BROKER_STATUS_DISABLED},
    {Start::Failed, "failed", BROKER_STATUS_FAILED},
    {Start::Cancelled, "cancelled", BROKER_STATUS_CANCELLED},
    {Start::Deleted, "deleted", BROKER_STATUS_DELETED},
    {Start::Processing, "in processing", BROKER_STATUS_PROCESSING},
};

// The server order id of the order, set up as the recipe says.
std::int64_t MakeOrder(BrokerFixture& f, Start start) {
    // Price and quantity decide the first outcome. At the ask 100 shares fill whole, while of
    // 2,500 only 1,000 are dealt and 1,500 stay open. The default is a waiting order, from which
    // disabled, cancelled, deleted and in processing are reached further down.
    switch (start) {
        case Start::PartFilled:
            f.Buy(kAsk, 2500);
            break;
        case Start::Filled:
            f.Buy(kAsk, 100);
            break;
        case Start::Failed:
            // 100 above the bid is off the price step, so the placement is accepted at the call
            // and fails in its answer.
            f.Buy(kBid + 100, 100);
            break;
        default:
            f.Buy(kBid, 100);
            break;
    }
    // The order must be booked and numbered before its server id can be read, and the later
    // requests go by that id.
    f.Settle();
    std::int64_t orderId = f.Last().orderId;
    // -1 stands for no operation. The check below is >= 0, so an operation numbered 0 would be
    // sent as well.
    int statusOp = -1;
    switch (start) {
        case Start::Disabled:
            statusOp = BROKER_OP_DISABLE;
            break;
        case Start::Cancelled:
            statusOp = BROKER_OP_CANCEL;
            break;
        case Start::Deleted:
            statusOp = BROKER_OP_DELETE;
            break;
        default:
            break;
    }
    if (statusOp >= 0) {
        f.broker->SetOrderStatus(kHKRealAccount, orderId, statusOp);
        f.Settle();
    }
    // There is no Settle after this change: the order is in processing just until the change is
    // answered, so the caller's own request has to come before the next Settle.
    if (start == Start::Processing) {
        f.broker->ChangeOrder(kHKRealAccount, orderId, kBid, 200);
    }
    // Drops what the set-up caused, so the caller hears what follows. For Start::Processing the
    // answer to the change above is still due and will be heard after this.
    f.listener.heard.clear();
    return orderId;
}

enum class Act { Change, Cancel, Disable, Enable, Delete };

// Sends the action without settling, so the caller can look at the order while the request is
// still pending.
Submitted Do(BrokerFixture& f, Act act, std::int64_t orderId) {
    switch (act) {
        case Act::Change:
            return f.broker->ChangeOrder(kHKRealAccount, orderId, kChangedPrice, kChangedQty);
        case Act::Cancel:
            return f.broker->SetOrderStatus(kHKRealAccount, orderId, BROKER_OP_CANCEL);
        case Act::Disable:
            return f.broker->SetOrderStatus(kHKRealAccount, orderId, BROKER_OP_DISABLE);
        case Act::Enable:
            return f.broker->SetOrderStatus(kHKRealAccount, orderId, BROKER_OP_ENABLE);
        case Act::Delete:
            return f.broker->SetOrderStatus(kHKRealAccount, orderId, BROKER_OP_DELETE);
    }
    return {};
}

// err belongs to the answer, not to the call: the forbidden actions are accepted at the call too,
// and are turned down later.
struct TransitionCase {
    Start start;
    Act act;
    int err;     // of the answer
    int status;  // afterwards
};

constexpr int kOk = BROKER_OK;
// A filled order answers all five actions with this code, where the other finished statuses use
// kForbids for what they refuse.
constexpr int kFilled = BROKER_ERR_ORDER_FILLED;
constexpr int kForbids = BROKER_ERR_STATUS_FORBIDS;
constexpr int kBusy = BROKER_ERR_PROCESSING;

// Every action from every status: the broker's transition table.
const TransitionCase kTransitions[] = {
    {Start::Waiting, Act::Change, kOk, BROKER_STATUS_WAITING},
    {Start::Waiting, Act::Cancel, kOk, BROKER_STATUS_CANCELLED},
    {Start::Waiting, Act::Disable, kOk, BROKER_STATUS_DISABLED},
    {Start::Waiting, Act::Enable, kForbids, BROKER_STATUS_WAITING},
    {Start::Waiting, Act::Delete, kOk, BROKER_STATUS_DELETED},
    {Start::PartFilled, Act::Change, kOk, BROKER_STATUS_PART_FILLED},
    {Start::PartFilled, Act::Cancel, kOk, BROKER_STATUS_CANCELLED},
    {Start::PartFilled, Act::Disable, kOk, BROKER_STATUS_DISABLED},
    {Start::PartFilled, Act::Enable, kForbids, BROKER_STATUS_PART_FILLED},
    {Start::PartFilled, Act::Delete, kOk, BROKER_STATUS_DELETED},
    {Start::Filled, Act::Change, kFilled, BROKER_STATUS_FILLED},
    {Start::Filled, Act::Cancel, kFilled, BROKER_STATUS_FILLED},
    {Start::Filled, Act::Disable, kFilled, BROKER_STATUS_FILLED},
    {Start::Filled, Act::Enable, kFilled, BROKER_STATUS_FILLED},
    {Start::Filled, Act::Delete, kFilled, BROKER_STATUS_FILLED},
    {Start::Disabled, Act::Change, kOk, BROKER_STATUS_DISABLED},
    {Start::Disabled, Act::Cancel, kOk, BROKER_STATUS_CANCELLED},
    {Start::Disabled, Act::Disable, kForbids, BROKER_STATUS_DISABLED},
    {Start::Disabled, Act::Enable, kOk, BROKER_STATUS_WAITING},
    {Start::Disabled, Act::Delete, kOk, BROKER_STATUS_DELETED},
    {Start::Failed, Act::Change, kForbids, BROKER_STATUS_FAILED},
    {Start::Failed, Act::Cancel, kForbids, BROKER_STATUS_FAILED},
    {Start::Failed, Act::Disable, kForbids, BROKER_STATUS_FAILED},
    {Start::Failed, Act::Enable, kForbids, BROKER_STATUS_FAILED},
    {Start::Failed, Act::Delete, kOk, BROKER_STATUS_DELETED},
    {Start::Cancelled, Act::Change, kForbids, BROKER_STATUS_CANCELLED},
    {Start::Cancelled, Act::Cancel, kForbids, BROKER_STATUS_CANCELLED},
    {Start::Cancelled, Act::Disable, kForbids, BROKER_STATUS_CANCELLED},
    {Start::Cancelled, Act::Enable, kForbids, BROKER_STATUS_CANCELLED},
    {Start::Cancelled, Act::Delete, kOk, BROKER_STATUS_DELETED},
    {Start::Deleted, Act::Change, kForbids, BROKER_STATUS_DELETED},
    {Start::Deleted, Act::Cancel, kForbids, BROKER_STATUS_DELETED},
    {Start::Deleted, Act::Disable, kForbids, BROKER_STATUS_DELETED},
    {Start::Deleted, Act::Enable, kForbids, BROKER_STATUS_DELETED},
    {Start::Deleted, Act::Delete, kForbids, BROKER_STATUS_DELETED},
    // The change in processing is answered first and leaves the order waiting at its new price.
    {Start::Processing, Act::Change, kBusy, BROKER_STATUS_WAITING},
    {Start::Processing, Act::Cancel, kBusy, BROKER_STATUS_WAITING},
    {Start::Processing, Act::Disable, kBusy, BROKER_STATUS_WAITING},
    {Start::Processing, Act::Enable, kBusy, BROKER_STATUS_WAITING},
    {Start::Processing, Act::Delete, kBusy, BROKER_STATUS_WAITING},
};

// Indexed by the enumerator's value: Act::Enable is 3 and gives "enable". A new Act needs its name
// at the same position.
const char* NameOf(Act act) {
    static const char* const kNames[] = {"change", "cancel", "disable", "enable", "delete"};
    return kNames[static_cast<int>(act)];
}

TEST(BrokerOrderStatus, EveryActionFromEveryStatusIsTakenOrRefusedAsABrokerWould) {
    for (const TransitionCase& c : kTransitions) {
        const StartRecipe& start = kStarts[static_cast<int>(c.start)];
        SCOPED_TRACE(std::string(NameOf(c.act)) + " of an order " + start.name);
        BrokerFixture f;
        std::int64_t orderId = MakeOrder(f, c.start);
        // Checks the recipe before the action, so a set-up gone wrong is not mistaken for a wrong
        // transition. A failed ASSERT leaves the whole test, so the rows after it do not run.
        ASSERT_EQ(f.broker->OrderStatus(kHKRealAccount, orderId), start.status);

        Submitted submitted = Do(f, c.act, orderId);
        ASSERT_TRUE(submitted.accepted);
        if (c.err == kOk) {
            EXPECT_EQ(f.broker->OrderStatus(kHKRealAccount, orderId), BROKER_STATUS_PROCESSING)
                << "in processing until answered";
        }
        f.Settle();
        // A change is answered under a kind of its own, while the four status operations share
        // one.
        std::vector<Heard> answers = f.listener.Of(c.act == Act::Change ? "change" : "status");
        ASSERT_FALSE(answers.empty());
        // The last answer is the one to this action. For a change of an order in processing two
        // are heard: first the recipe's own change, then the refusal with kBusy.
        const Heard& answer = answers.back();
        EXPECT_EQ(answer.cookie, submitted.cookie);
        EXPECT_EQ(answer.id, orderId);
        EXPECT_EQ(answer.err, c.err);
        EXPECT_EQ(answer.result, c.err == kOk ? 0 : -1);
        EXPECT_EQ(f.broker->OrderStatus(kHKRealAccount, orderId), c.status);
        std::vector<Heard> updates = f.listener.Of("order");
        if (c.err == kOk) {
            ASSERT_EQ(updates.size(), 2u) << "into processing, then the outcome";
            EXPECT_EQ(updates[0].order.status, BROKER_STATUS_PROCESSING);
            EXPECT_EQ(updates[1].order.status, c.status);
        } else if (c.start != Start::Processing) {
            // Orders that start in processing are left out, because the recipe's change ends after
            // the listener was cleared and brings updates of its own.
            EXPECT_TRUE(updates.empty()) << "a refused request changes nothing";
        }
    }
}

TEST(BrokerOrderStatus, AChangeTakesTheNewPriceAndQuantityAndHoldsCashForThem) {
    BrokerFixture f;
    f.Buy(kBid, 100);
    f.Settle();
    // The first order already holds kBid * 100 here, so the difference below shows the new hold
    // replacing the old one, not being added to it.
    AccountFigures before = f.broker->Figures(kHKRealAccount);
    f.broker->ChangeOrder(kHKRealAccount, f.Last().orderId, kChangedPrice, kChangedQty);
    f.Settle();
    EXPECT_EQ(f.Last().price, kChangedPrice);
    EXPECT_EQ(f.Last().qty, kChangedQty);
    EXPECT_EQ(f.broker->Figures(kHKRealAccount).frozen - before.frozen,
              kChangedPrice * kChangedQty - kBid * 100);
}

TEST(BrokerOrderStatus, AChangeToACrossingPriceFillsAtOnce) {
    BrokerFixture f;
    f.Buy(kBid, 100);
    f.Settle();
    f.listener.heard.clear();
    f.broker->ChangeOrder(kHKRealAccount, f.Last().orderId, kAsk, 100);
    f.Settle();
    EXPECT_EQ(f.Last().status, BROKER_STATUS_FILLED);
    // The order enters processing and the change is answered. The fill then needs no market move:
    // two more order updates follow the answer, and the deal comes last.
    EXPECT_EQ(f.listener.Kinds(), (std::vector<std::string>{"order", "change", "order", "order", "deal"}));
}

TEST(BrokerOrderStatus, AnEnabledOrderThatNowCrossesFills) {
    BrokerFixture f;
    f.Buy(kBid, 100);
    f.Settle();
    std::int64_t orderId = f.Last().orderId;
    f.broker->SetOrderStatus(kHKRealAccount, orderId, BROKER_OP_DISABLE);
    f.Settle();
    // The ask comes down to kBid, the very price of the disabled order, so a working buy would now
    // fill.
    f.market.Set(1, L"00700", kBid - 200, kBid);
    f.broker->OnMarketMoved();
    EXPECT_EQ(f.Last().status, BROKER_STATUS_DISABLED) << "a disabled order is out of the market";
    // OnMarketMoved is not called again: enabling is enough to match the order against the market
    // as it stands.
    f.broker->SetOrderStatus(kHKRealAccount, orderId, BROKER_OP_ENABLE);
    f.Settle();
    EXPECT_EQ(f.Last().status, BROKER_STATUS_FILLED);
}

struct ChangeFailure {
    const char* name;
    std::int64_t price;
    std::int64_t qty;
    int err;
};

// The rows are meant for an order with 1,000 shares dealt, and each breaks one rule while keeping
// the others: 2,050 is above the dealt quantity but no whole lot, and 1,000 is whole lots but
// leaves nothing open.
const ChangeFailure kChangeFailures[] = {
    {"a price off the step", kBid + 100, 2000, BROKER_ERR_PRICE_OFF_STEP},
    {"a quantity that is no whole lot", kBid, 2050, BROKER_ERR_NOT_A_LOT},
    {"no more than was dealt", kBid, 1000, BROKER_ERR_QTY_BELOW_DEALT},
    {"more than the buying power pays for", kBid, 100 * 100000, BROKER_ERR_NO_BUYING_POWER},
};

TEST(BrokerOrderStatus, AChangeABrokerWouldNotTakeIsAnsweredWithItsCodeAndChangesNothing) {
    for (const ChangeFailure& c : kChangeFailures) {
        SCOPED_TRACE(c.name);
        BrokerFixture f;
        f.Buy(kAsk, 2500);  // 1 000 dealt, part filled
        f.Settle();
        BrokerOrder before = f.Last();
        f.listener.heard.clear();
        f.broker->ChangeOrder(kHKRealAccount, before.orderId, c.price, c.qty);
        f.Settle();
        // The change is accepted at the call and turned down in its one answer. That fails the
        // request, not the order, which goes on as it was.
        ASSERT_EQ(f.listener.Of("change").size(), 1u);
        EXPECT_EQ(f.listener.Of("change")[0].err, c.err);
        BrokerOrder after = f.Last();
        EXPECT_EQ(after.price, before.price);
        EXPECT_EQ(after.qty, before.qty);
        EXPECT_EQ(after.status, BROKER_STATUS_PART_FILLED) << "back from processing";
    }
}

// request gets the server id of the single waiting order, and each row spoils one argument of a
// request that would otherwise be taken.
struct CallRefusal {
    const char* name;
    std::function<Submitted(Broker&, std::int64_t orderId)> request;
};

// id + 1 names no order because the fixture has placed just one.
const CallRefusal kCallRefusals[] = {
    {"a change of an order the broker does not know",
     [](Broker& b, std::int64_t id) { return b.ChangeOrder(kHKRealAccount, id + 1, kBid, 100); }},
    {"a change without a quantity",
     [](Broker& b, std::int64_t id) { return b.ChangeOrder(kHKRealAccount, id, kBid, 0); }},
    {"a status of an order of another account",
     [](Broker& b, std::int64_t id) { return b.SetOrderStatus(kHKSimulatedAccount, id, BROKER_OP_CANCEL); }},
    {"a status operation the broker does not have",
     [](Broker& b, std::int64_t id) { return b.SetOrderStatus(kHKRealAccount, id, 5); }},
    {"a local order id in place of the server order id",
     [](Broker& b, std::int64_t) {
         // Change and status requests go by the server id. The local id is a different number, so
         // it finds no order here.
         return b.SetOrderStatus(kHKRealAccount, b.Orders(kHKRealAccount).back().localId, BROKER_OP_CANCEL);
     }},
};

// Unlike the failures in kChangeFailures, these are turned down before they become pending: no
// answer and no order update follow, and the order stays waiting.
TEST(BrokerOrderStatus, RequestsForNoKnownOrderOrOperationAreRefusedAtTheCall) {
    for (const CallRefusal& c : kCallRefusals) {
        SCOPED_TRACE(c.name);
        BrokerFixture f;
        f.Buy(kBid, 100);
        f.Settle();
        f.listener.heard.clear();
        Submitted submitted = c.request(*f.broker, f.Last().orderId);
        EXPECT_FALSE(submitted.accepted);
        EXPECT_EQ(submitted.refusal, BROKER_REFUSED_BAD_PARAM);
        f.Settle();
        EXPECT_TRUE(f.listener.heard.empty());
        EXPECT_EQ(f.Last().status, BROKER_STATUS_WAITING);
    }
}

TEST(BrokerOrderStatus, TheUSBrokerCancelsButHasNoOtherStatusOperation) {
    BrokerFixture f;
    f.Buy(kUsBid, 10, kUSRealAccount);
    f.Settle();
    std::int64_t orderId = f.Last(kUSRealAccount).orderId;
    // The refused operations go first, while the order is still waiting, and the cancel that
    // follows shows that they did not disturb it.
    for (int op : {BROKER_OP_DISABLE, BROKER_OP_ENABLE, BROKER_OP_DELETE}) {
        EXPECT_FALSE(f.broker->SetOrderStatus(kUSRealAccount, orderId, op).accepted) << op;
    }
    EXPECT_TRUE(f.broker->SetOrderStatus(kUSRealAccount, orderId, BROKER_OP_CANCEL).accepted);
    f.Settle();
    EXPECT_EQ(f.Last(kUSRealAccount).status, BROKER_STATUS_CANCELLED);
}

TEST(BrokerOrderStatus, ACancelGivesBackTheCashTheOrderHeld) {
    BrokerFixture f;
    AccountFigures before = f.broker->Figures(kHKRealAccount);
    // 1,000 shares are dealt at the ask and 1,500 stay open with cash held for them. The cancel
    // affects just the open part.
    f.Buy(kAsk, 2500);
    f.Settle();
    f.broker->SetOrderStatus(kHKRealAccount, f.Last().orderId, BROKER_OP_CANCEL);
    f.Settle();
    AccountFigures after = f.broker->Figures(kHKRealAccount);
    EXPECT_EQ(after.frozen, before.frozen);
    // The equality is exact: the dealt shares cost kAsk each, and no fee is taken from the cash.
    EXPECT_EQ(after.cash, before.cash - kAsk * 1000) << "what was dealt stays bought";
    EXPECT_EQ(f.Last().dealtQty, 1000);
}

}  // namespace
}  // namespace brokertest
