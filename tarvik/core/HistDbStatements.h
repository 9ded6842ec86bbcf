#pragma once
// The three prepared statements of one batch: the "select count(*), update_time" by key, the update and
// the insert. A failure to prepare is reported as the step it belongs to.
#include <cstdint>
#include <memory>
#include <string>

#include "tarvik/core/HistDbWriterBase.h"
#include "tarvik/core/Sqlite3xCommand.h"

struct HistDbStatements {
    HistDbStatements(sqlite3x::connection& conn, HistDbWriteStep& step, const std::string& selectSql,
                     const std::string& updateSql, const std::string& insertSql);
    ~HistDbStatements();

    // The stored row under (stockId, key) against a row of updateTime.
    HistDbStoredRow LookUp(HistDbWriteStep& step, std::int64_t stockId, int key,
                           const std::string& updateTime);

    std::unique_ptr<sqlite3x::command> select;
    std::unique_ptr<sqlite3x::command> update;
    std::unique_ptr<sqlite3x::command> insert;
};
