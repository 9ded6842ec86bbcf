#pragma once
// One queued batch of a bucket, with a copy of the index entry of the stock file it came from.
#include "tarvik/core/HistDataMetaItem.h"

template <class Batch>
struct DbWriteJobItem {
    Batch batch;
    HistDataMetaItem meta;
};
