#pragma once
// One download-record database (a small SQLite file in the data folder with one table keyed by the stock
// file's name). The file is opened on first use: a lookup never creates it, a write does.
#include <string>

#include "tarvik/core/HistDataFileInfo.h"
#include "tarvik/core/Sqlite3xConnection.h"

struct HistDataRecordSpec {
    const char* module;       // log source module
    const wchar_t* fileName;  // below the data folder
    const char* tableName;    // only constants: never text from the data
};

class CHistDataRecordDb {
public:
    CHistDataRecordDb(const CHistDataRecordDb&) = delete;
    CHistDataRecordDb& operator=(const CHistDataRecordDb&) = delete;

    void InnerOpenDB(bool create);

protected:
    explicit CHistDataRecordDb(const HistDataRecordSpec& spec) : m_spec(spec) {}
    ~CHistDataRecordDb() = default;

    bool GetFileInfo(const wchar_t* name, HistDataFileInfo& out);
    bool SetFileInfo(const HistDataFileInfo& info);

private:
    void CreateTableIfMissing();
    int CountRows(const std::string& utf8Name);
    void StoreRow(const HistDataFileInfo& info, const std::string& utf8Name, bool exists);
    void LogException(int line, const char* prefix, const char* message) const;
    std::string Sql(const char* head, const char* tail) const;

    const HistDataRecordSpec& m_spec;
    sqlite3x::connection m_conn;
};
