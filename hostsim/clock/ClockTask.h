#pragma once
// One task of the simulated clock: a callable run once, kept in place without a heap block when it is small
// (a few pointers and ids, as the market's and the broker's tasks are), so scheduling one costs no
// allocation. Larger callables are kept on the heap. Move-only; the clocks run it on their own thread.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace hostsim {

class ClockTask {
public:
    ClockTask() = default;

    template <typename F, typename Kept = std::decay_t<F>,
              typename = std::enable_if_t<!std::is_same_v<Kept, ClockTask> && std::is_invocable_v<Kept&>>>
    ClockTask(F&& f) {  // NOLINT(google-explicit-constructor): lambdas convert as they did to std::function
        if constexpr (kKeptInPlace<Kept>) {
            ::new (static_cast<void*>(m_room)) Kept(std::forward<F>(f));
            m_ops = &kInPlaceOps<Kept>;
        } else {
            ::new (static_cast<void*>(m_room)) Kept*(new Kept(std::forward<F>(f)));
            m_ops = &kOnHeapOps<Kept>;
        }
    }

    ClockTask(ClockTask&& other) noexcept { TakeFrom(other); }
    ClockTask& operator=(ClockTask&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    ClockTask(const ClockTask&) = delete;
    ClockTask& operator=(const ClockTask&) = delete;
    ~ClockTask() { Reset(); }

    explicit operator bool() const { return m_ops != nullptr; }
    void operator()() { m_ops->run(m_room); }

    void Reset() {
        if (m_ops != nullptr) {
            m_ops->destroy(m_room);
            m_ops = nullptr;
        }
    }

private:
    static constexpr std::size_t kRoom = 88;

    struct Ops {
        void (*run)(void* room);
        void (*moveTo)(void* from, void* to);  // leaves from destroyed
        void (*destroy)(void* room);
    };

    template <typename Kept>
    static constexpr bool kKeptInPlace =
        sizeof(Kept) <= kRoom &&
        alignof(Kept) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<Kept>;

    template <typename Kept>
    static constexpr Ops kInPlaceOps{
        [](void* room) { (*std::launder(static_cast<Kept*>(room)))(); },
        [](void* from, void* to) {
            Kept* kept = std::launder(static_cast<Kept*>(from));
            ::new (to) Kept(std::move(*kept));
            kept->~Kept();
        },
        [](void* room) { std::launder(static_cast<Kept*>(room))->~Kept(); },
    };

    template <typename Kept>
    static constexpr Ops kOnHeapOps{
        [](void* room) { (**std::launder(static_cast<Kept**>(room)))(); },
        [](void* from, void* to) { ::new (to) Kept*(*std::launder(static_cast<Kept**>(from))); },
        [](void* room) { delete *std::launder(static_cast<Kept**>(room)); },
    };

    void TakeFrom(ClockTask& other) noexcept {
        if (other.m_ops != nullptr) {
            other.m_ops->moveTo(other.m_room, m_room);
            m_ops = std::exchange(other.m_ops, nullptr);
        }
    }

    alignas(std::max_align_t) unsigned char m_room[kRoom];
    const Ops* m_ops = nullptr;
};

}  // namespace hostsim
