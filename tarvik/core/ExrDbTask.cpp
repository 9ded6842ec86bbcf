/*
 * Takes over a batch in SetData and writes it in Exec.
 */
#include "tarvik/core/ExrDbTask.h"

#include <utility>

void CExrDbTask::SetData(ExRightDbBatch& batch, const std::wstring& stockFileName) {
    m_batch.stocks = std::move(batch.stocks);
    // A moved-from container need not be empty; clearing makes it so for the caller.
    batch.stocks.clear();
    m_batch.db_path = batch.db_path;
    m_stockFileName = stockFileName;
    if (!m_writer) m_writer = std::make_unique<CHistDataExrWriter>();
}

bool CExrDbTask::Exec(IPoolTaskExecQuery*) {
    if (!m_writer || m_stockFileName.empty()) return false;
    const bool result = m_writer->WriteExrData(m_batch);
    // Set after a failed write too.
    m_done = 1;
    return result;
}
