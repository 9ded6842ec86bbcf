#pragma once
// A batch of sends, window thread only: while one is open CPluginNetwork::SendData only queues, and what
// the batch queued leaves once the outermost open batch ends, so that the replies to one received block, or
// to one host callback, event or timer tick, leave together. Batches nest. The module opens one around each
// received block, the services around each host callback, event and timer tick.
class CPluginNetwork;

class CSendBatch {
public:
    explicit CSendBatch(CPluginNetwork* network);  // null: nothing is held
    ~CSendBatch();
    CSendBatch(const CSendBatch&) = delete;
    CSendBatch& operator=(const CSendBatch&) = delete;

private:
    CPluginNetwork* const m_network;
};
