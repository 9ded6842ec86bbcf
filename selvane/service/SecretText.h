#pragma once
// Passwords and password digests on their way to the host: wide text made for one host call, and wiping
// of every buffer that held them or a request line, done so that the compiler cannot leave it out. Any
// thread.
#include <cstddef>
#include <string>

// The wide form of a UTF-8 secret; wiped when it goes.
class CSecretWide {
public:
    explicit CSecretWide(const std::string& utf8);
    ~CSecretWide();
    CSecretWide(const CSecretWide&) = delete;
    CSecretWide& operator=(const CSecretWide&) = delete;

    const wchar_t* c_str() const { return m_text.c_str(); }
    bool empty() const { return m_text.empty(); }

private:
    std::wstring m_text;
};

// Zeroes every byte the text's buffer holds and empties it.
void WipeSecret(std::string& text);
// Zeroes size bytes from bytes on: the part of a reused buffer that one use filled.
void WipeSecretBytes(void* bytes, std::size_t size);
