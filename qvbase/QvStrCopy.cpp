/*
 * Provides bounded, always terminated text copies for both character types through one template.
 */
#include "qvbase/QvStrCopy.h"

namespace {

template <typename Char>
int BoundedCopy(Char* destination, const Char* source, int bound) {
    if (destination == nullptr || bound < 1) {
        return 0;
    }
    int copied = 0;
    if (source != nullptr) {
        // One place stays free for the terminator: with bound 4, "abcdef" becomes "abc" and the
        // result is 3.
        while (copied < bound - 1 && source[copied] != Char{0}) {
            destination[copied] = source[copied];
            ++copied;
        }
    }
    destination[copied] = Char{0};
    return copied;
}

}  // namespace

namespace Qv {

int StrCopy(char* destination, const char* source, int bound) {
    return BoundedCopy(destination, source, bound);
}

int StrCopy(wchar_t* destination, const wchar_t* source, int bound) {
    return BoundedCopy(destination, source, bound);
}

}  // namespace Qv
