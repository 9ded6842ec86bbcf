/*
 * Runs one table of copy cases through Qv::StrCopy for both char and wchar_t. Each case checks the
 * returned length, the copied text and that the rest of the destination is untouched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qvbase/QvStrCopy.h"

namespace {

constexpr int kRoom = 8;

struct CopyCase {
    const char* name;
    const char* source;
    int bound;
    // Null differs from "": an empty result still writes a terminator, while null means that not
    // even that is written.
    const char* expected;  // null: nothing written
    int result;
};

// The bound counts the terminator: with bound 8, "abcdefghijk" is cut to 7 characters and 7 is
// returned.
const CopyCase kCases[] = {
    {"shorter than bound", "abc", kRoom, "abc", 3},
    {"fills bound exactly", "abcdefg", kRoom, "abcdefg", 7},
    {"cut to bound minus one", "abcdefghijk", kRoom, "abcdefg", 7},
    {"bound one gives empty", "abc", 1, "", 0},
    {"empty source", "", kRoom, "", 0},
    {"null source gives empty", nullptr, kRoom, "", 0},
    {"bound zero writes nothing", "abc", 0, nullptr, 0},
    {"negative bound writes nothing", "abc", -5, nullptr, 0},
};

template <typename Char>
std::basic_string<Char> Widen(const char* text) {
    std::basic_string<Char> result;
    for (const char* p = text; *p != '\0'; ++p) {
        result.push_back(static_cast<Char>(*p));
    }
    return result;
}

template <typename Char>
void CheckCase(const CopyCase& copyCase) {
    constexpr Char kSentinel = static_cast<Char>('#');
    // The extra elements past kRoom let an overrun show up as a changed sentinel instead of
    // leaving the buffer.
    std::vector<Char> destination(kRoom + 4, kSentinel);
    std::basic_string<Char> source;
    if (copyCase.source != nullptr) {
        source = Widen<Char>(copyCase.source);
    }
    // An empty string would lose the null source case, so null is passed on as null.
    const Char* sourcePointer = copyCase.source != nullptr ? source.c_str() : nullptr;

    EXPECT_EQ(Qv::StrCopy(destination.data(), sourcePointer, copyCase.bound), copyCase.result);

    size_t written = 0;
    if (copyCase.expected != nullptr) {
        EXPECT_EQ(std::basic_string<Char>(destination.data()), Widen<Char>(copyCase.expected));
        // One more than the length, for the terminator; it stays 0 when nothing may be written, so
        // every element must be a sentinel.
        written = std::strlen(copyCase.expected) + 1;
    }
    for (size_t i = written; i < destination.size(); ++i) {
        EXPECT_EQ(destination[i], kSentinel) << "written past the copy at " << i;
    }
}

TEST(QvStrCopyTest, NarrowCopiesWithinBound) {
    for (const CopyCase& copyCase : kCases) {
        SCOPED_TRACE(copyCase.name);
        CheckCase<char>(copyCase);
    }
}

TEST(QvStrCopyTest, WideCopiesWithinBound) {
    for (const CopyCase& copyCase : kCases) {
        SCOPED_TRACE(copyCase.name);
        CheckCase<wchar_t>(copyCase);
    }
}

TEST(QvStrCopyTest, NullDestinationIsIgnored) {
    EXPECT_EQ(Qv::StrCopy(static_cast<char*>(nullptr), "abc", kRoom), 0);
    EXPECT_EQ(Qv::StrCopy(static_cast<wchar_t*>(nullptr), L"abc", kRoom), 0);
}

}  // namespace
