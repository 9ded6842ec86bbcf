#pragma once
// One batch of one stock file, written into its database file on a writer thread. The K-line and the
// ex-right task (KLineDbTask.h, ExrDbTask.h) differ only in their writer and batch.
#include <memory>
#include <string>
#include <utility>

#include "tarvik/core/PoolTaskBase.h"

template <class Writer, class Batch, int Type, bool (Writer::*Write)(const Batch&)>
class CHistDbTask : public IPoolTaskBase {
public:
    explicit CHistDbTask(int taskId) : m_taskId(taskId) {}

    int GetType() override { return Type; }
    int GetTaskID() override { return m_taskId; }
    bool IsDone() override { return m_done != 0; }

    bool Exec(IPoolTaskExecQuery*) override {
        if (!m_writer || m_stockFileName.empty()) return false;
        const bool result = (*m_writer.*Write)(m_batch);
        m_done = 1;
        return result;
    }

    // Takes the batch's stocks and a copy of its path.
    void SetData(Batch& batch, const std::wstring& stockFileName) {
        m_batch.stocks = std::move(batch.stocks);
        batch.stocks.clear();
        m_batch.db_path = batch.db_path;
        m_stockFileName = stockFileName;
        if (!m_writer) m_writer = std::make_unique<Writer>();
    }

    const std::wstring& GetStockFileName() const { return m_stockFileName; }
    const std::wstring& GetDbPath() const { return m_batch.db_path; }

private:
    int m_taskId;
    int m_done = 0;
    std::unique_ptr<Writer> m_writer;
    std::wstring m_stockFileName;
    Batch m_batch;
};
