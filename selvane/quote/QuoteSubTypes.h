#pragma once
// The subscription kinds (StockSubType) of the quote API and the K-line types they stand for. Any thread.

// K-line type of the K-line kinds 6-13, by kind - 6; index 0 and any index outside 1-7 give 2. Always true.
bool SubTypeToKLType(int subTypeIndex, int& klType);

// The kind whose subscription a K-line type needs; 0 for a K-line type without one (5, or outside 1-9).
int KLTypeToSubType(int klType);

inline bool IsKLineSubType(int stockSubType) {
    return stockSubType >= 6 && stockSubType <= 13;
}
