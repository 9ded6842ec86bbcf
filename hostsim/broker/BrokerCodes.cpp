/*
 * Scans kBrokerErrors from the front, so a code without an entry, BROKER_OK among them, ends in
 * null.
 */
#include "hostsim/broker/BrokerCodes.h"

#include <algorithm>

namespace hostsim {

const wchar_t* BrokerErrorText(std::int64_t code) {
    auto found = std::find_if(kBrokerErrors.begin(), kBrokerErrors.end(),
                              [code](const BrokerErrorEntry& entry) { return entry.code == code; });
    return found == kBrokerErrors.end() ? nullptr : found->text;
}

}  // namespace hostsim
