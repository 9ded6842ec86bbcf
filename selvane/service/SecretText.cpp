#include "selvane/service/SecretText.h"

#include <string.h>

#include "common/Utf8.h"

CSecretWide::CSecretWide(const std::string& utf8) : m_text(Utf8ToWide(utf8.c_str())) {
    // The conversion decodes in a buffer of the process: decoding as many blanks overwrites it there.
    const std::string blanks(utf8.size(), ' ');
    Utf8ToWide(blanks.c_str());
}

CSecretWide::~CSecretWide() {
    WipeSecretBytes(m_text.data(), m_text.capacity() * sizeof(wchar_t));
    m_text.clear();
}

void WipeSecretBytes(void* bytes, std::size_t size) {
    if (size != 0) explicit_bzero(bytes, size);
}

void WipeSecret(std::string& text) {
    WipeSecretBytes(text.data(), text.capacity());
    text.clear();
}
