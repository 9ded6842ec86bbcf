#pragma once
// Writes one ex-right batch into the table ERTData of its market's file, in one transaction.
#include "tarvik/core/HistDbBatch.h"
#include "tarvik/core/HistDbWriterBase.h"

class CHistDataExrWriter : public CHistDbWriterBase {
public:
    CHistDataExrWriter();

    bool WriteExrData(const ExRightDbBatch& batch);
};

void LogExrWriterException(const char* prefix, const char* text);
