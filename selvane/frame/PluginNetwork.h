#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/ThreadSafety.h"
#include "platform/WinTypes.h"
#include "platform/WindowThread.h"
#include "selvane/frame/LogLineLimiter.h"
#include "selvane/frame/ReplyText.h"
#include "selvane/frame/SocketIOContext.h"
#include "selvane/frame/TransDataInfo.h"

class IPluginNetEvent;

// The local API listener: TCP on IPv4 with an accept, a send and a receive thread; the window thread starts
// and stops it, queues replies and takes received blocks. It owns every socket, context and block;
// connections are known outside only by their never-reused SOCKET handles.
//
// The send thread writes to the sockets, but for what a batch queued: the window thread writes that itself
// when the batch ends (SendBatch.h says when). A context's writing flag keeps the two writers and the
// closing threads apart.
class CPluginNetwork {
public:
    static constexpr int kMaxConnections = 64;
    static constexpr int kRecvBlockSize = 1048576;
    static constexpr int kMinSendBlockSize = 1048576;
    static constexpr int kDefaultPort = 11111;
    static constexpr std::size_t kMaxPooledBlocks = 16;  // standard-size blocks kept for reuse
    static constexpr std::size_t kMaxGather = 64;        // blocks handed to one gathered write
    // A client that does not read its replies and pushes: above the first limit its requests are not read
    // (its writes then wait, as TCP flow control makes them) until its queue is below the second again; a
    // queue past the third, or above the fourth for kLongQueueMs, closes the connection.
    static constexpr std::size_t kPauseReadingAbove = 4u << 20;
    static constexpr std::size_t kResumeReadingBelow = 1u << 20;
    static constexpr std::size_t kCloseAbove = 64u << 20;
    static constexpr std::size_t kLongQueueAbove = 8u << 20;
    static constexpr std::uint32_t kLongQueueMs = 30000;
    static constexpr std::size_t kMaxMessagesBeforeFlush = 64;  // posted messages a batch may wait behind

    CPluginNetwork();
    ~CPluginNetwork();
    CPluginNetwork(const CPluginNetwork&) = delete;
    CPluginNetwork& operator=(const CPluginNetwork&) = delete;

    void Start(IPluginNetEvent* sink);
    void Stop();

    // Window thread: queues data for s; dropped when s is not registered, already closed, or being closed
    // because its client does not read. Outside a batch (SendBatch.h) the send thread is woken for it.
    void SendData(SOCKET s, const char* data, int len) EXCLUDES(m_sendLock);
    // Window thread: writes a reply or push through write(text) into the one reply text and queues it for
    // s; nothing when write returns false. The text keeps its room from reply to reply, so that a reply
    // allocates nothing (its bytes are copied into the queue); one grown past kKeptReplyRoom by a large
    // reply gives its memory back afterwards.
    template <class Write>
    void SendWritten(SOCKET s, Write&& write) {
        if (m_replyText.capacity() < kReplyRoom) m_replyText.reserve(kReplyRoom);
        if (write(m_replyText)) SendData(s, m_replyText.data(), static_cast<int>(m_replyText.size()));
        if (m_replyText.capacity() > kKeptReplyRoom) std::string().swap(m_replyText);
    }
    // Copies the next received block of s into out (reusing its capacity) and wipes the block's bytes.
    bool GetRecvData(SOCKET s, std::string& out) EXCLUDES(m_recvLock);

    // Takes the socket lock, which a network thread holds while it hands a close to the window thread:
    // never call it on the window thread.
    bool IsWaitToClose(SOCKET s) EXCLUDES(m_socketLock);

    // The port the listener is bound to, 0 while there is none.
    int GetListenPort() const { return m_listenPort.load(); }

private:
    friend class CSendBatch;

    struct Connection {
        SOCKET socket;
        int fd;
        bool reportedClosed = false;  // reported to the sink, not yet closed by the accept thread
    };
    // A wake-up for a thread sleeping in poll(): an eventfd.
    class Wakeup {
    public:
        Wakeup();
        ~Wakeup();
        void Signal();
        void Drain();
        int Fd() const { return m_fd; }

    private:
        int m_fd;
    };

    Connection* FindConnection(SOCKET s) REQUIRES(m_socketLock);
    void SetNewConnectSocket(SOCKET s, int fd) EXCLUDES(m_socketLock, m_sendLock, m_recvLock);
    // True when this call reported s (the first report of its close).
    bool NotifySocketClosed(SOCKET s, const char* reason) EXCLUDES(m_socketLock, m_sendLock, m_recvLock);
    void CloseWaitSockets() EXCLUDES(m_socketLock, m_sendLock, m_recvLock);
    using ContextMap = std::map<SOCKET, SocketIOContext>;
    using BlockList = std::list<TransDataBlock>;
    using BlockMap = std::map<SOCKET, BlockList>;
    void RemoveRecvSocket(SOCKET s) EXCLUDES(m_recvLock);
    void RemoveSendSocket(SOCKET s) EXCLUDES(m_sendLock);
    static void FreeDoneBlocks(BlockList& blocks);

    void AccpetLoop();
    void SendLoop() EXCLUDES(m_sendLock);
    void RecvLoop() EXCLUDES(m_sendLock, m_recvLock);
    static unsigned AccpetThreadProc(CPluginNetwork* self);
    static unsigned SendThreadProc(CPluginNetwork* self);
    static unsigned RecvThreadProc(CPluginNetwork* self);

    int OpenListener();
    void AcceptOne(int listener, int& spare) EXCLUDES(m_socketLock);
    void RefuseWithSpareDescriptor(int listener, int& spare);
    void PostReceives(const std::vector<SOCKET>& paused) EXCLUDES(m_recvLock);
    enum class Received { Nothing, Block, Failed, Ended, EndedWithData };  // Ended: by the peer
    Received ReceiveBlock(SOCKET s, short revents) EXCLUDES(m_recvLock);
    void CompleteReceive(SOCKET s, short revents);
    enum class SendResult { Idle, Sent, Waiting, Failed };  // Waiting: the socket took only part
    // Lets the send lock go while it writes.
    SendResult SendQueued(SOCKET s, SocketIOContext& ctx) REQUIRES(m_sendLock);
    void TakeSent(SocketIOContext& ctx, std::size_t sent) REQUIRES(m_sendLock);
    struct SendPass {
        std::vector<SOCKET> sent;
        std::vector<SOCKET> failed;
        std::vector<std::pair<SOCKET, std::size_t>> notReading;  // with the bytes it left unread
        int waitMs = -1;                                         // until the next long queue runs out
        void Clear();
    };
    void GatherSends(SendPass& pass) EXCLUDES(m_sendLock);
    void CloseNotReading(SOCKET s, std::size_t queued);
    // The limits after the queue of s grew, or shrank by sending.
    void QueueGrew(SOCKET s, SocketIOContext& ctx) REQUIRES(m_sendLock);
    void QueueShrank(SOCKET s, SocketIOContext& ctx) REQUIRES(m_sendLock);
    bool RunsOut(const SocketIOContext& ctx, std::uint32_t now, int& waitMs) const REQUIRES(m_sendLock);
    void PostQueuedBlocks(SOCKET s, SocketIOContext& ctx) REQUIRES(m_sendLock);
    void WakeSendThread();
    // Window thread: a batch opens and ends (CSendBatch), and what batches queued leaves (SendBatch.h).
    void OpenBatch() { ++m_openBatches; }
    void CloseBatch();
    void FlushHeldSends();
    bool SendHeldNow() EXCLUDES(m_sendLock);
    void FreeAll() EXCLUDES(m_sendLock, m_recvLock);
    void CloseClientConnections() EXCLUDES(m_socketLock);
    void ThreadEnded();

    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_stopRequested{false};
    IPluginNetEvent* m_pSink = nullptr;
    std::thread m_acceptThread;
    std::thread m_sendThread;
    std::thread m_recvThread;
    Wakeup m_acceptWake;
    Wakeup m_sendWake;
    Wakeup m_recvWake;
    std::atomic<bool> m_sendWakePending{false};
    static constexpr UINT kFlushMessage = platform::WM_USER + 1;
    // Window thread only: the open batches, the connections queued to while one or a pending flush lasted,
    // the window whose message sends them, and the reply text.
    int m_openBatches = 0;
    bool m_flushPosted = false;
    std::vector<SOCKET> m_queuedWhileHeld;
    platform::HWND m_flushWindow = 0;
    std::string m_replyText;
    std::atomic<int> m_runningThreads{0};
    platform::Event m_threadsEnded;        // set by the last network thread to end
    platform::Event m_listenerConfigured;  // set once the accept thread has set up its listener
    std::atomic<int> m_listenPort{0};
    CLogLineLimiter m_refusedLog;  // accept thread only

    // Declared before every map of blocks, so that it outlives the blocks it takes back.
    TransDataPool m_pool{kMinSendBlockSize, kMaxPooledBlocks};

    // No code path holds two of these three locks at once (the pool's own lock is taken inside them).
    Mutex m_socketLock;
    std::vector<Connection> m_connections GUARDED_BY(m_socketLock);  // accept order
    std::vector<SOCKET> m_waitToClose GUARDED_BY(m_socketLock);
    // The closes the send and receive threads report under the socket lock.
    CLogLineLimiter m_closedLog GUARDED_BY(m_socketLock);

    Mutex m_recvLock;
    ContextMap m_recvContexts GUARDED_BY(m_recvLock);
    BlockMap m_recvBlocks GUARDED_BY(m_recvLock);
    std::int32_t m_nRecvBlockId GUARDED_BY(m_recvLock) = 1;

    Mutex m_sendLock;
    std::condition_variable m_writeDone;  // a context's write has ended (SocketIOContext::writing)
    ContextMap m_sendContexts GUARDED_BY(m_sendLock);
    BlockMap m_sendQueues GUARDED_BY(m_sendLock);
    // Connections whose requests are not read for now.
    std::vector<SOCKET> m_readPaused GUARDED_BY(m_sendLock);
    std::int32_t m_nSendBlockId GUARDED_BY(m_sendLock) = 1;
};
