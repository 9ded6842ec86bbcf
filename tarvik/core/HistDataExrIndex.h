#pragma once
// The ex-right index: file names are market token, "_", rest.
#include "tarvik/core/HistDataKLIndex.h"

class CHistDataExrRecord;

class CHistDataExrIndex : public CHistDataKLIndex {
public:
    CHistDataExrIndex() : CHistDataKLIndex("HistDataExrIndex") {}

    void FilterDownloadList(CHistDataExrRecord* record, const HistDataMetaItem*& items, int& count);
};
