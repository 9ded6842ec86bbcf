#pragma once
// Writes one K-line batch into the table KLData of its database file, in one transaction.
#include "tarvik/core/HistDbBatch.h"
#include "tarvik/core/HistDbWriterBase.h"

class CHistDataKLWriter : public CHistDbWriterBase {
public:
    CHistDataKLWriter();

    bool WriteKLData(const KLineDbBatch& batch);
};

void LogKLWriterException(const char* prefix, const char* text);
