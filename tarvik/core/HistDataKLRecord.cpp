/*
 * Supplies the shared record database class with the names used for the K-line files.
 */
#include "tarvik/core/HistDataKLRecord.h"

namespace {

constexpr HistDataRecordSpec kRecordSpec = {"HistDataKLRecord", L"record_download_kl_v2.db",
                                            "kl_download_record"};

}  // namespace

CHistDataKLRecord::CHistDataKLRecord() : CHistDataRecordDb(kRecordSpec) {}
