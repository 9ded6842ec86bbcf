#pragma once
// A batch of sends, window thread only: while one is open CPluginNetwork::SendData only queues, and what the
// batches queued leaves together once the outermost one has ended, so that the replies to one received
// block, or to one host callback, event or timer tick, leave in one write per connection. Batches nest. The
// module opens one around each received block, the services around each host callback, event and timer
// tick.
//
// Which thread writes: outside a batch, the send thread. What a batch queued, the window thread itself,
// after the messages queued for it when the outermost batch ended (at once behind more than
// CPluginNetwork::kMaxMessagesBeforeFlush of them): without blocking, to each connection the send thread
// has no write under way for, so that a reply is spared the hand-off to the send thread. The send thread
// gets what a socket did not take and the connections it was writing.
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
