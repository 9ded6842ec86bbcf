#pragma once
// Result codes of the simulated host's asynchronous requests and subscriptions.
namespace hostsim {

enum HostResult : int {
    HOST_OK = 0,
    HOST_NOT_SIMULATED = 1,   // a request this host does not serve yet
    HOST_LIMIT_REACHED = 2,   // the subscription limit of all connections is reached
    HOST_CODE_NOT_FOUND = 3,  // no stock with that code in that market
    HOST_WRONG_PLUGIN = 4,    // no plug-in GUID, or another one than the plug-in's
    HOST_TOO_YOUNG = 6,       // the subscription may not be dropped yet
    HOST_BAD_PARAMETER = 9,   // a kind, K-line type, cookie pointer or connection out of range
    HOST_NOT_ALLOWED = 10,    // the host was told to refuse this service's requests
};

}  // namespace hostsim
