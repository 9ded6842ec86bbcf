#pragma once
// The write progress of one stock file: how many of its batches are done, and whether any failed (or the
// file itself failed to load), in which case no download or import record may be written for it.
#include "tarvik/core/HistDataMetaItem.h"

struct StockFileWriteJob {
    int total = 0;
    int done = 0;
    bool failed = false;
    HistDataMetaItem meta;

    bool IsFinished() const { return done >= total; }
};
