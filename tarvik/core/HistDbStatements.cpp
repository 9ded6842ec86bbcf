/*
 * Prepares the statements of a batch and looks up stored rows, keeping the caller's step current
 * so that an exception is logged under the right prefix.
 */
#include "tarvik/core/HistDbStatements.h"

HistDbStatements::HistDbStatements(sqlite3x::connection& conn, HistDbWriteStep& step,
                                   const std::string& selectSql, const std::string& updateSql,
                                   const std::string& insertSql) {
    // Set before each prepare, since a throwing constructor leaves step as the only trace of what
    // failed.
    step = HistDbWriteStep::Select;
    select = std::make_unique<sqlite3x::command>(conn, selectSql);
    step = HistDbWriteStep::Write;
    update = std::make_unique<sqlite3x::command>(conn, updateSql);
    insert = std::make_unique<sqlite3x::command>(conn, insertSql);
}

HistDbStatements::~HistDbStatements() = default;

HistDbStoredRow HistDbStatements::LookUp(HistDbWriteStep& step, std::int64_t stockId, int key,
                                         const std::string& updateTime) {
    step = HistDbWriteStep::Select;
    select->bind(1, stockId);
    select->bind(2, key);
    const HistDbStoredRow stored = CHistDbWriterBase::LookUpStoredRow(*select, updateTime);
    // The caller's update or insert comes next.
    step = HistDbWriteStep::Write;
    return stored;
}
