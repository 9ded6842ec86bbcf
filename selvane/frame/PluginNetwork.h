#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/WinTypes.h"
#include "platform/WindowThread.h"
#include "selvane/frame/LogLineLimiter.h"
#include "selvane/frame/SocketIOContext.h"
#include "selvane/frame/TransDataInfo.h"

class IPluginNetEvent;

// The local API listener: TCP on IPv4 with an accept, a send and a receive thread. It owns every socket,
// context and block; connections are known outside only by their never-reused SOCKET handles.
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
    static constexpr std::size_t kMaxMessagesBeforeFlush = 64;  // posted messages held replies may wait behind

    CPluginNetwork();
    ~CPluginNetwork();
    CPluginNetwork(const CPluginNetwork&) = delete;
    CPluginNetwork& operator=(const CPluginNetwork&) = delete;

    void Start(IPluginNetEvent* sink);
    void Stop();

    // Window thread: queues data for s; dropped when s is not registered, already closed, or being closed
    // because its client does not read.
    void SendData(SOCKET s, const char* data, int len);
    // Window thread: between these two, SendData only queues; after the release, what was queued leaves
    // once the window thread has handled the messages queued for it by then (so the replies of one
    // received block, or of a burst of host answers, leave together; at once when more than
    // kMaxMessagesBeforeFlush are queued), written by the window thread
    // without blocking; the send thread gets only what the socket does not take. Start and Stop run on
    // the window thread, whose message loop handles that flush.
    void HoldSendWake() { m_sendWakeHeld = true; }
    void ReleaseSendWake();
    // Copies the next received block of s into out (reusing its capacity) and wipes the block's bytes.
    bool GetRecvData(SOCKET s, std::string& out);

    // Takes the socket lock, which a network thread holds while it hands a close to the window thread:
    // never call it on the window thread.
    bool IsWaitToClose(SOCKET s);

    // The port the listener is bound to, 0 while there is none.
    int GetListenPort() const { return m_listenPort.load(); }

private:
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

    Connection* FindConnection(SOCKET s);  // caller holds the socket lock
    void SetNewConnectSocket(SOCKET s, int fd);
    // True when this call reported s (the first report of its close).
    bool NotifySocketClosed(SOCKET s, const char* reason);
    void CloseWaitSockets();
    using ContextMap = std::map<SOCKET, SocketIOContext>;
    using BlockList = std::list<TransDataBlock>;
    using BlockMap = std::map<SOCKET, BlockList>;
    void RemoveRecvSocket(SOCKET s);
    void RemoveSendSocket(SOCKET s);
    void RemoveSide(ContextMap& contexts, BlockMap& blocks, SOCKET s);  // caller holds that side's lock
    static void FreeDoneBlocks(BlockList& blocks);

    void AccpetLoop();
    void SendLoop();
    void RecvLoop();
    static unsigned AccpetThreadProc(CPluginNetwork* self);
    static unsigned SendThreadProc(CPluginNetwork* self);
    static unsigned RecvThreadProc(CPluginNetwork* self);

    int OpenListener();
    void AcceptOne(int listener, int& spare);
    void RefuseWithSpareDescriptor(int listener, int& spare);
    void PostReceives(const std::vector<SOCKET>& paused);
    void CompleteReceive(SOCKET s, short revents);
    enum class SendResult { Idle, Sent, Waiting, Failed };  // Waiting: the socket took only part
    // Caller holds the send lock through lock, which the call lets go while it writes.
    SendResult SendQueued(std::unique_lock<std::mutex>& lock, SOCKET s, SocketIOContext& ctx);
    static void TakeSentLocked(SocketIOContext& ctx, std::size_t sent);
    struct SendPass {
        std::vector<SOCKET> sent;
        std::vector<SOCKET> failed;
        std::vector<std::pair<SOCKET, std::size_t>> notReading;  // with the bytes it left unread
        int waitMs = -1;                                         // until the next long queue runs out
        void Clear();
    };
    void GatherSends(SendPass& pass);
    void CloseNotReading(SOCKET s, std::size_t queued);
    // Caller holds the send lock: the limits after the queue of s grew, or shrank by sending.
    void QueueGrewLocked(SOCKET s, SocketIOContext& ctx);
    void QueueShrankLocked(SOCKET s, SocketIOContext& ctx);
    static bool RunsOutLocked(const SocketIOContext& ctx, std::uint32_t now, int& waitMs);
    void PostQueuedBlocks(SOCKET s, SocketIOContext& ctx);
    void FlushHeldSends();  // window thread
    bool SendHeldNow();
    void FreeAll();
    void CloseClientConnections();
    void ThreadEnded();

    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_stopRequested{false};
    IPluginNetEvent* m_pSink = nullptr;
    std::int32_t m_nSendBlockId = 1;
    std::int32_t m_nRecvBlockId = 1;
    std::thread m_acceptThread;
    std::thread m_sendThread;
    std::thread m_recvThread;
    Wakeup m_acceptWake;
    Wakeup m_sendWake;
    Wakeup m_recvWake;
    std::atomic<bool> m_sendWakePending{false};
    static constexpr UINT kFlushMessage = platform::WM_USER + 1;
    // Window thread only: the hold, the connections queued to while it or a pending flush lasted, and the
    // window whose message sends them.
    bool m_sendWakeHeld = false;
    bool m_flushPosted = false;
    std::vector<SOCKET> m_queuedWhileHeld;
    platform::HWND m_flushWindow = 0;
    std::atomic<int> m_runningThreads{0};
    platform::Event m_threadsEnded;        // set by the last network thread to end
    platform::Event m_listenerConfigured;  // set once the accept thread has set up its listener
    std::atomic<int> m_listenPort{0};
    CLogLineLimiter m_refusedLog;  // accept thread only

    // Declared before every map of blocks, so that it outlives the blocks it takes back.
    TransDataPool m_pool{kMinSendBlockSize, kMaxPooledBlocks};

    // No code path holds two of these three locks at once, and none is taken again by its holder.
    std::mutex m_socketLock;
    std::vector<Connection> m_connections;  // accept order
    std::vector<SOCKET> m_waitToClose;
    CLogLineLimiter m_closedLog;  // the closes the send and receive threads report under the socket lock

    std::mutex m_recvLock;
    ContextMap m_recvContexts;
    BlockMap m_recvBlocks;

    std::mutex m_sendLock;
    std::condition_variable m_writeDone;  // a context's write has ended (SocketIOContext::writing)
    ContextMap m_sendContexts;
    BlockMap m_sendQueues;
    std::vector<SOCKET> m_readPaused;  // connections whose requests are not read for now
};
