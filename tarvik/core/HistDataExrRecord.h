#pragma once
// Download records of the ex-right stock files: record_download_exr_v2.db, table exr_download_record.
#include "tarvik/core/HistDataRecordDb.h"

class CHistDataExrRecord : public CHistDataRecordDb {
public:
    CHistDataExrRecord();
    virtual ~CHistDataExrRecord() = default;

    bool GetDownloadExrFileInfo(const wchar_t* name, HistDataFileInfo& out) { return GetFileInfo(name, out); }
    bool SetDownloadExrFileInfo(const HistDataFileInfo& info) { return SetFileInfo(info); }
};
