/*
 * Converts between K-line kinds and K-line types through one table, read by index one way and
 * searched the other.
 */
#include "selvane/quote/QuoteSubTypes.h"

#include <iterator>

namespace {

// K-line type of each K-line kind, from kind 6 on.
constexpr int kKLTypeOfSubType[] = {2, 6, 7, 8, 9, 1, 3, 4};
constexpr int kDefaultKLType = 2;

}  // namespace

bool SubTypeToKLType(int subTypeIndex, int& klType) {
    // Index 0 counts as unknown, yet the default equals its table entry, 2.
    const bool known = subTypeIndex >= 1 && subTypeIndex < static_cast<int>(std::size(kKLTypeOfSubType));
    klType = known ? kKLTypeOfSubType[subTypeIndex] : kDefaultKLType;
    return true;
}

int KLTypeToSubType(int klType) {
    for (int index = 0; index < static_cast<int>(std::size(kKLTypeOfSubType)); ++index) {
        // Type 1 is found at index 5, giving kind 11.
        if (kKLTypeOfSubType[index] == klType) return index + 6;
    }
    return 0;
}
