#pragma once
// Whether this process listens on an address: after the plug-in's Init has returned (it returns once its
// listener is set up or has failed), vorn-host looks among its own descriptors for a listening TCP socket
// bound to the configured address. Its own, so that another program on that port does not count, and
// without connecting, so that the plug-in sees no extra client. Main thread.
#include "hostsim/app/ListenAddress.h"

namespace hostsim {

// False also for an address or port that cannot be listened on.
bool ProcessListensOn(const ListenAddress& address);

}  // namespace hostsim
