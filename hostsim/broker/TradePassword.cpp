#include "hostsim/broker/TradePassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cwchar>

#include "common/Utf8.h"

namespace hostsim {

namespace {

constexpr std::size_t kHexDigits = 2 * TradePassword::kDigestBytes;
// A UTF-8 character takes at most four bytes.
constexpr std::size_t kUtf8BytesPerUnit = 4;

// The digest of size bytes; false when the library fails.
bool DigestOf(const void* data, std::size_t size, TradePassword::Digest& digest) {
    unsigned int length = 0;
    return EVP_Digest(data, size, digest.data(), &length, EVP_md5(), nullptr) == 1 &&
           length == TradePassword::kDigestBytes;
}

// The UTF-8 text of a wide password in a buffer that never grows by copying, so that wiping it wipes
// every byte the text ever held.
class Utf8Secret {
public:
    explicit Utf8Secret(const wchar_t* text) {
        m_bytes.reserve(std::wcslen(text) * kUtf8BytesPerUnit + 1);
        WideToUtf8(text, m_bytes);
    }
    ~Utf8Secret() { OPENSSL_cleanse(m_bytes.data(), m_bytes.capacity()); }
    Utf8Secret(const Utf8Secret&) = delete;
    Utf8Secret& operator=(const Utf8Secret&) = delete;

    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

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
    OPENSSL_cleanse(password.data(), password.size());
    password.clear();
}

TradePassword::~TradePassword() {
    OPENSSL_cleanse(m_digest.data(), m_digest.size());
}

bool TradePassword::Matches(const wchar_t* password, const wchar_t* passwordMD5) const {
    if (!m_valid) {
        return false;
    }
    if (!IsEmpty(password)) {
        return PasswordMatches(password);
    }
    return !IsEmpty(passwordMD5) && DigestTextMatches(passwordMD5);
}

bool TradePassword::PasswordMatches(const wchar_t* password) const {
    Utf8Secret text(password);
    Digest given{};
    bool matches = DigestOf(text.Bytes().data(), text.Bytes().size(), given) &&
                   CRYPTO_memcmp(given.data(), m_digest.data(), kDigestBytes) == 0;
    OPENSSL_cleanse(given.data(), given.size());
    return matches;
}

bool TradePassword::DigestTextMatches(const wchar_t* digestText) const {
    if (std::wcslen(digestText) != kHexDigits) {
        return false;
    }
    Digest given{};
    bool wellFormed = true;
    for (std::size_t i = 0; i < kDigestBytes; ++i) {
        int high = HexValue(digestText[2 * i]);
        int low = HexValue(digestText[2 * i + 1]);
        wellFormed = wellFormed && high >= 0 && low >= 0;
        given[i] = static_cast<unsigned char>(((high & 0xF) << 4) | (low & 0xF));
    }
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
    std::string hex;
    for (unsigned char byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0xF];
    }
    return hex;
}

}  // namespace hostsim
