/*
 * Judges each unlock by digests alone. The constructor hashes the broker's password and wipes the
 * caller's string. Matches then turns what the unlock gives, either wide password text or hex
 * digits, into 16 bytes and compares them with m_digest, which nothing changes after construction.
 * Both paths wipe their own copy of those bytes before returning.
 */
#include "hostsim/broker/TradePassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cwchar>

#include "common/Utf8.h"

namespace hostsim {

namespace {

constexpr std::size_t kHexDigits = 2 * TradePassword::kDigestBytes;

// The digest of size bytes; false when the library fails.
bool DigestOf(const void* data, std::size_t size, TradePassword::Digest& digest) {
    // The length check makes sure the whole array was filled, so that true means 16 digest bytes.
    unsigned int length = 0;
    return EVP_Digest(data, size, digest.data(), &length, EVP_md5(), nullptr) == 1 &&
           length == TradePassword::kDigestBytes;
}

// The digest of a wide password's UTF-8 text, fed one character at a time so that no copy of the whole text
// is ever made; the few bytes of each character sit in the string's own inline buffer and are wiped once fed.
bool DigestOfWide(const wchar_t* text, TradePassword::Digest& digest) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // With a null context ok is false, which skips the loop and the final step; the free below
    // accepts null.
    bool ok = context != nullptr && EVP_DigestInit_ex(context, EVP_md5(), nullptr) == 1;
    for (const wchar_t* at = text; ok && *at != L'\0'; ++at) {
        wchar_t one[2] = {*at, L'\0'};
        std::string bytes = WideToUtf8(one);
        ok = EVP_DigestUpdate(context, bytes.data(), bytes.size()) == 1;
        // Both wipes run even when the update failed, since ok is tested only at the top of the
        // next pass.
        OPENSSL_cleanse(bytes.data(), bytes.size());
        OPENSSL_cleanse(one, sizeof(one));
    }
    unsigned int length = 0;
    ok = ok && EVP_DigestFinal_ex(context, digest.data(), &length) == 1 &&
         length == TradePassword::kDigestBytes;
    EVP_MD_CTX_free(context);  // wipes the digest state
    return ok;
}

// The value 0 to 15 of one hex digit in either case, such as 12 for both c and C; -1 for other
// characters.
int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

bool IsEmpty(const wchar_t* text) {
    return text == nullptr || text[0] == L'\0';
}

}  // namespace

TradePassword::TradePassword(std::string& password) {
    m_valid = DigestOf(password.data(), password.size(), m_digest);
    // Runs whether or not the digest succeeded, so the caller's string is empty afterwards in both
    // cases.
    Wipe(password);
}

void TradePassword::Wipe(std::string& text) {
    // Capacity rather than size, since a longer earlier text may have left bytes past the present
    // end.
    OPENSSL_cleanse(text.data(), text.capacity());
    text.clear();
}

TradePassword::~TradePassword() {
    OPENSSL_cleanse(m_digest.data(), m_digest.size());
}

bool TradePassword::Matches(const wchar_t* password, const wchar_t* passwordMD5) const {
    if (!m_valid) {
        return false;
    }
    // A given password decides alone: when it is wrong, a correct passwordMD5 beside it is not
    // looked at.
    if (!IsEmpty(password)) {
        return PasswordMatches(password);
    }
    return !IsEmpty(passwordMD5) && DigestTextMatches(passwordMD5);
}

bool TradePassword::PasswordMatches(const wchar_t* password) const {
    Digest given{};
    bool matches =
        DigestOfWide(password, given) && CRYPTO_memcmp(given.data(), m_digest.data(), kDigestBytes) == 0;
    OPENSSL_cleanse(given.data(), given.size());
    return matches;
}

bool TradePassword::DigestTextMatches(const wchar_t* digestText) const {
    // Checked first, so that the indexes below, up to 31, stay inside the text.
    if (std::wcslen(digestText) != kHexDigits) {
        return false;
    }
    Digest given{};
    bool wellFormed = true;
    for (std::size_t i = 0; i < kDigestBytes; ++i) {
        int high = HexValue(digestText[2 * i]);
        int low = HexValue(digestText[2 * i + 1]);
        wellFormed = wellFormed && high >= 0 && low >= 0;
        // A bad digit's -1 is masked to 15 here and still makes a byte; only wellFormed remembers
        // it. The digits a and 7 give 0xA7.
        given[i] = static_cast<unsigned char>(((high & 0xF) << 4) | (low & 0xF));
    }
    // The comparison comes before wellFormed, so it also runs for malformed text of the right
    // length.
    bool matches = CRYPTO_memcmp(given.data(), m_digest.data(), kDigestBytes) == 0 && wellFormed;
    OPENSSL_cleanse(given.data(), given.size());
    return matches;
}

std::string TradePassword::HexDigestOf(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    Digest digest{};
    if (!DigestOf(text.data(), text.size(), digest)) {
        return {};
    }
    // Two digits per byte with leading zeros kept, so 0x0B becomes 0b and the text has 32
    // characters.
    std::string hex;
    for (unsigned char byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0xF];
    }
    return hex;
}

}  // namespace hostsim
