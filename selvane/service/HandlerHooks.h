#pragma once
// The hooks a request handler gives its shape (CQuoteReqHandler, CTradeReqHandler, and the shapes built on
// them, CQuoteHostReadHandler and COrderCommandBase), checked at compile time. A handler names the hooks it
// declares in one `static constexpr` set per shape (kHooks, kHostReadHooks, kOrderCommandHooks); the shape
// then requires every named hook to be the handler's own, of the exact form the shape calls, and every
// other to be the shape's default (or absent, where the shape has none). A misspelt, mistyped or unnamed
// hook fails to compile instead of leaving the default to run.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

template <class Hook>
class HookSet {
public:
    constexpr HookSet() = default;
    constexpr HookSet(std::initializer_list<Hook> hooks) {
        for (const Hook hook : hooks) m_bits |= Bit(hook);
    }

    constexpr bool Has(Hook hook) const { return (m_bits & Bit(hook)) != 0; }

    friend constexpr HookSet operator|(HookSet a, HookSet b) {
        HookSet both;
        both.m_bits = a.m_bits | b.m_bits;
        return both;
    }

private:
    static constexpr std::uint32_t Bit(Hook hook) { return std::uint32_t{1} << static_cast<unsigned>(hook); }

    std::uint32_t m_bits = 0;
};

// Tells static members apart by address: equal types only for the same member.
template <auto kAddress>
struct HookAddress {};

// named: the handler's kHooks holds the hook; isDefault: its name finds the shape's default (or nothing,
// where the shape has none); exact: its name finds a member of exactly the form the shape calls.
constexpr bool HookAsNamed(bool named, bool isDefault, bool exact) {
    return named ? !isDefault && exact : isDefault;
}

// Instantiated once per hook, so that a failure names the hook in its "required from" line.
template <auto kHook, bool kAsNamed>
constexpr void RequireHookAsNamed() {
    static_assert(kAsNamed,
                  "hook not as the handler names it: a named hook must be the handler's own, of the exact "
                  "form; a hook not named must not be declared");
}

// Every hook of the shape (the values 0 to kCount - 1 of Hook) as the handler names it; Shape provides
// static consteval bool HookAsNamedBy<Hook>().
template <class Shape, class Hook, std::size_t kCount>
constexpr void RequireHooksAsNamed() {
    []<std::size_t... kHook>(std::index_sequence<kHook...>) {
        (RequireHookAsNamed<static_cast<Hook>(kHook),
                            Shape::template HookAsNamedBy<static_cast<Hook>(kHook)>()>(),
         ...);
    }
    (std::make_index_sequence<kCount>{});
}
