/*
 * Takes a K-line batch over from its queue item and later writes it through a writer object that
 * is created once and kept.
 */
#include "tarvik/core/KLineDbTask.h"

#include <utility>

void CKLineDbTask::SetData(KLineDbBatch& batch, const std::wstring& stockFileName) {
    // Moving the stocks leaves the queued item empty, which is how CTaskBucket::PopTask knows that
    // the batch has been handed out.
    m_batch.stocks = std::move(batch.stocks);
    batch.stocks.clear();
    m_batch.db_path = batch.db_path;
    m_stockFileName = stockFileName;
    if (!m_writer) m_writer = std::make_unique<CHistDataKLWriter>();
}

bool CKLineDbTask::Exec(IPoolTaskExecQuery*) {
    if (!m_writer || m_stockFileName.empty()) return false;
    const bool result = m_writer->WriteKLData(m_batch);
    m_done = 1;
    return result;
}
