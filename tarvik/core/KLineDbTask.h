#pragma once
// Writes one K-line batch of one stock file into its database file, on a writer thread.
#include "tarvik/core/HistDataKLWriter.h"
#include "tarvik/core/HistDbBatch.h"
#include "tarvik/core/HistDbTask.h"

class CKLineDbTask
    : public CHistDbTask<CHistDataKLWriter, KLineDbBatch, kPoolTaskKLine, &CHistDataKLWriter::WriteKLData> {
public:
    using CHistDbTask::CHistDbTask;
};
