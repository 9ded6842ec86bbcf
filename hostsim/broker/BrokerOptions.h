#pragma once
// How the simulated broker behaves: the settings vorn-host takes from its command line (SimHostOptions
// carries them into the broker).
#include <cstdint>
#include <string>

#include "hostsim/broker/BrokerRecords.h"

namespace hostsim {

enum class FillMode {
    Cross,  // an order fills when its price reaches the opposite best price
    All,    // every order fills completely as soon as it is at the market
    None,   // nothing ever fills
};

enum class AnswerMode {
    Normal,
    Silent,  // requests are accepted (a cookie is given) and never answered
    Refuse,  // requests are refused at the call
};

struct BrokerOptions {
    static constexpr const char* kDefaultPassword = "123456";

    // The trade password; the broker keeps only its digest.
    std::string password = kDefaultPassword;
    int unlockResult = 0;        // the result a correct unlock gets
    std::int64_t answerMs = 20;  // delay of every answer
    // From placement until the server order id is known, per market (HK: both environments). A delay no
    // longer than the answer's numbers the order before its placement is answered.
    std::int64_t hkServerIdMs = 0;
    std::int64_t usServerIdMs = 300;
    FillMode fill = FillMode::Cross;
    AnswerMode answers = AnswerMode::Normal;
    bool rejectOrders = false;  // every placement fails with BROKER_ERR_REJECTED
    bool keepRequests = true;   // the log of received requests, for tests (the program keeps none)
    std::uint64_t seed = 1;
    // The wall clock at the clock's time 0 (milliseconds since 1970): the server time and every time stamp
    // follow from it. 0: the system's clock when the broker is made.
    std::int64_t startUnixMs = 0;

    std::int64_t ServerIdMsOf(TradeMarket market) const {
        return market == TradeMarket::HK ? hkServerIdMs : usServerIdMs;
    }
};

}  // namespace hostsim
