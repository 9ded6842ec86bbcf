#pragma once
// The handlers of a service server, held as one object in the order their list names them: constructed
// first to last, destroyed last to first, walked first to last. The server owns it and calls it from the
// window thread.
#include <type_traits>

namespace handlerset {

template <class Handler>
struct Slot {
    Handler handler;
};

}  // namespace handlerset

template <class... Handlers>
class HandlerSet : private handlerset::Slot<Handlers>... {
public:
    template <class Handler>
    Handler& Get() {
        static_assert((std::is_same_v<Handler, Handlers> || ...), "the handler is not one of the set");
        return static_cast<handlerset::Slot<Handler>&>(*this).handler;
    }

    // fn(handler) for every handler, in list order.
    template <class Fn>
    void ForEach(Fn&& fn) {
        (fn(Get<Handlers>()), ...);
    }
};
