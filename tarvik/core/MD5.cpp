/*
 * Streams a file through a libcrypto digest context in pieces, so memory use does not grow with
 * the file, and keeps the result both as raw bytes and as hexadecimal text. The text is cleared
 * first and filled last, so an empty text marks a failure at any step.
 */
#include "tarvik/core/MD5.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include "tarvik/core/HistTextUtil.h"

namespace {

constexpr size_t kPieceSize = 1024;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

bool FeedFile(FILE* file, EVP_MD_CTX* context) {
    unsigned char piece[kPieceSize];
    size_t read = 0;
    while ((read = std::fread(piece, 1, sizeof(piece), file)) > 0) {
        if (EVP_DigestUpdate(context, piece, read) != 1) return false;
    }
    // fread gives 0 both at the end of the file and on a read error; without this check a partly
    // read file would yield a digest that looks valid.
    return std::ferror(file) == 0;
}

}  // namespace

std::wstring CMD5::DigestFile(const std::wstring& path) {
    m_digestText.clear();
    std::unique_ptr<FILE, FileCloser> file(std::fopen(HistPathToNarrow(path).c_str(), "rb"));
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    // unique_ptr skips its deleter for a null pointer, so leaving here with only one of the two
    // acquired still releases that one.
    if (!file || !context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return m_digestText;
    unsigned int length = 0;
    if (!FeedFile(file.get(), context.get()) || EVP_DigestFinal_ex(context.get(), m_digest, &length) != 1 ||
        length != sizeof(m_digest))
        return m_digestText;
    static const wchar_t kHex[] = L"0123456789abcdef";
    // High half first: byte 0x3a becomes "3" and then "a", so 16 bytes give 32 digits.
    for (unsigned char byte : m_digest) {
        m_digestText += kHex[byte >> 4];
        m_digestText += kHex[byte & 0x0f];
    }
    return m_digestText;
}
