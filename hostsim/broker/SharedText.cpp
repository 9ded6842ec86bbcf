#include "hostsim/broker/SharedText.h"

#include <mutex>
#include <unordered_set>

namespace hostsim {

namespace {

// Never freed: records that hold these texts may live in objects destroyed at the program's exit.
struct KeptTexts {
    std::mutex lock;
    std::unordered_set<std::wstring> texts;  // nodes never move, so pointers to the texts stay valid
};

KeptTexts& Kept() {
    static KeptTexts* kept = new KeptTexts;
    return *kept;
}

}  // namespace

SharedText::SharedText() {
    static const std::wstring* empty = &*Kept().texts.insert(std::wstring()).first;
    m_text = empty;
}

SharedText SharedText::Of(const std::wstring& text) {
    KeptTexts& kept = Kept();
    std::lock_guard<std::mutex> guard(kept.lock);
    return SharedText(&*kept.texts.insert(text).first);
}

}  // namespace hostsim
