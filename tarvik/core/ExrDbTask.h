#pragma once
// Writes one ex-right batch of one stock file into its market's database file, on a writer thread.
#include "tarvik/core/HistDataExrWriter.h"
#include "tarvik/core/HistDbBatch.h"
#include "tarvik/core/HistDbTask.h"

class CExrDbTask : public CHistDbTask<CHistDataExrWriter, ExRightDbBatch, kPoolTaskExRight,
                                      &CHistDataExrWriter::WriteExrData> {
public:
    using CHistDbTask::CHistDbTask;
};
