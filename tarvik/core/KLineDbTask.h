#pragma once
// Writes one K-line batch of one stock file into its database file, on a writer thread.
#include <memory>
#include <string>

#include "tarvik/core/HistDataKLWriter.h"
#include "tarvik/core/HistDbBatch.h"
#include "tarvik/core/PoolTaskBase.h"

class CKLineDbTask : public IPoolTaskBase {
public:
    explicit CKLineDbTask(int taskId) : m_taskId(taskId) {}

    int GetType() override { return kPoolTaskKLine; }
    int GetTaskID() override { return m_taskId; }
    bool Exec(IPoolTaskExecQuery* query) override;
    bool IsDone() override { return m_done != 0; }

    // Takes the batch's stocks and a copy of its path.
    void SetData(KLineDbBatch& batch, const std::wstring& stockFileName);
    const std::wstring& GetStockFileName() const { return m_stockFileName; }
    const std::wstring& GetDbPath() const { return m_batch.db_path; }

private:
    int m_taskId;
    int m_done = 0;
    std::unique_ptr<CHistDataKLWriter> m_writer;
    std::wstring m_stockFileName;
    KLineDbBatch m_batch;
};
