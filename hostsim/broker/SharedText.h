#pragma once
// A text that every order and deal with the same stock code, stock name or counterparty name shares
// instead of a copy each. The texts are kept once each for the life of the process, so a record copied out
// of the broker stays readable after the broker and its market are gone. Reads as the std::wstring it
// stands for. Any thread.
#include <string>

namespace hostsim {

class SharedText {
public:
    SharedText();  // the empty text
    // The kept text equal to text (kept now when it is new).
    static SharedText Of(const std::wstring& text);

    operator const std::wstring&() const { return *m_text; }  // NOLINT(google-explicit-constructor)
    const std::wstring& Text() const { return *m_text; }
    bool empty() const { return m_text->empty(); }

    friend bool operator==(const SharedText& a, const SharedText& b) {
        return a.m_text == b.m_text || a.Text() == b.Text();
    }
    friend bool operator==(const SharedText& a, const std::wstring& b) { return a.Text() == b; }
    friend bool operator==(const SharedText& a, const wchar_t* b) { return a.Text() == b; }

private:
    explicit SharedText(const std::wstring* text) : m_text(text) {}

    const std::wstring* m_text;
};

}  // namespace hostsim
