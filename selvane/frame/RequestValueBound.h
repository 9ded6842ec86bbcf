#pragma once
// The bound on what reading one request line may cost: a line that holds more than kMaxRequestValues JSON
// values (members of objects and elements of arrays, at any depth) is refused before any tree is built.
// The count is one pass over the bytes that knows strings, their escapes and the comments the reader
// skips, and it stops once past the bound, so that refusing a huge line costs a small part of reading it.
// The plug-in module asks it for every line, on the window thread; it keeps no state.
#include <cstddef>
#include <string_view>

// A 1015 for 60 000 stocks holds 180 004 values.
constexpr std::size_t kMaxRequestValues = 200000;

// The members and elements of the first JSON value of text, as written (a key given twice counts twice);
// the count stops at limit + 1. A root that is no object or array holds none. A text that is no JSON gets
// some count, cheaply, and is refused by the reader anyway.
std::size_t CountJsonValues(std::string_view text, std::size_t limit);

inline bool HoldsTooManyValues(std::string_view line) {
    return CountJsonValues(line, kMaxRequestValues) > kMaxRequestValues;
}
