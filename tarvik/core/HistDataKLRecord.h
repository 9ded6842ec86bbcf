#pragma once
// Download records of the K-line stock files: record_download_kl_v2.db, table kl_download_record.
#include "tarvik/core/HistDataRecordDb.h"

class CHistDataKLRecord : public CHistDataRecordDb {
public:
    CHistDataKLRecord();
    virtual ~CHistDataKLRecord() = default;

    bool GetDownloadKLFileInfo(const wchar_t* name, HistDataFileInfo& out) { return GetFileInfo(name, out); }
    bool SetDownloadKLFileInfo(const HistDataFileInfo& info) { return SetFileInfo(info); }
};
