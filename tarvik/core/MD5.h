#pragma once
// MD5 digest (RFC 1321, computed by libcrypto) of a whole file.

#include <string>

class CMD5 {
public:
    // The digest as 32 lower-case hexadecimal digits; empty when the file cannot be read.
    std::wstring DigestFile(const std::wstring& path);

    const unsigned char* GetDigest() const { return m_digest; }
    const std::wstring& GetDigestText() const { return m_digestText; }

private:
    unsigned char m_digest[16] = {};
    std::wstring m_digestText;
};
