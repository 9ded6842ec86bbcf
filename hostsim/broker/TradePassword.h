#pragma once
// The broker's trade password check. Only the MD5 digest of the password is kept; an unlock may give the
// password or its digest (32 hex digits, the lower-case form of the digest; either case is read), and the
// digests are compared in constant time. Every buffer that held password text is wiped before it is freed.
#include <array>
#include <string>

namespace hostsim {

class TradePassword {
public:
    static constexpr std::size_t kDigestBytes = 16;
    using Digest = std::array<unsigned char, kDigestBytes>;

    // Wipes password once its digest is taken.
    explicit TradePassword(std::string& password);
    ~TradePassword();
    TradePassword(const TradePassword&) = delete;
    TradePassword& operator=(const TradePassword&) = delete;

    // The password when one is given (not empty), else the digest text. Null counts as empty.
    bool Matches(const wchar_t* password, const wchar_t* passwordMD5) const;

    // The lower-case hex digest of a UTF-8 text (for tests and the README's example).
    static std::string HexDigestOf(const std::string& text);

    // Zeroes every byte of the text's buffer and empties it: for each copy of a password once it is read.
    static void Wipe(std::string& text);

private:
    bool PasswordMatches(const wchar_t* password) const;
    bool DigestTextMatches(const wchar_t* digestText) const;

    Digest m_digest{};
    bool m_valid = false;  // false when the digest could not be taken: nothing matches then
};

}  // namespace hostsim
