/*
 * Sorts entries from the earliest update to the latest, comparing times as text.
 */
#include "tarvik/core/HistDataMetaItem.h"

bool MetaItemLess(const HistDataMetaItem& a, const HistDataMetaItem& b) {
    if (a.UpdateTime != b.UpdateTime) {
        return a.UpdateTime < b.UpdateTime;
    }
    return a.FileName < b.FileName;
}
