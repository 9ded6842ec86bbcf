/*
 * Hands the base class a fixed spec of log name, database file and table.
 */
#include "tarvik/core/HistDataExrRecord.h"

namespace {

constexpr HistDataRecordSpec kRecordSpec = {"HistDataExrRecord", L"record_download_exr_v2.db",
                                            "exr_download_record"};

}  // namespace

CHistDataExrRecord::CHistDataExrRecord() : CHistDataRecordDb(kRecordSpec) {}
