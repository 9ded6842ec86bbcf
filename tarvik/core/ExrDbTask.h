#pragma once
// Writes one ex-right batch of one stock file into its market's database file, on a writer thread.
#include <memory>
#include <string>

#include "tarvik/core/HistDataExrWriter.h"
#include "tarvik/core/HistDbBatch.h"
#include "tarvik/core/PoolTaskBase.h"

class CExrDbTask : public IPoolTaskBase {
public:
    explicit CExrDbTask(int taskId) : m_taskId(taskId) {}

    int GetType() override { return kPoolTaskExRight; }
    int GetTaskID() override { return m_taskId; }
    bool Exec(IPoolTaskExecQuery* query) override;
    bool IsDone() override { return m_done != 0; }

    void SetData(ExRightDbBatch& batch, const std::wstring& stockFileName);
    const std::wstring& GetStockFileName() const { return m_stockFileName; }
    const std::wstring& GetDbPath() const { return m_batch.db_path; }

private:
    int m_taskId;
    int m_done = 0;
    std::unique_ptr<CHistDataExrWriter> m_writer;
    std::wstring m_stockFileName;
    ExRightDbBatch m_batch;
};
