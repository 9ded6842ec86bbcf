#include "selvane/frame/PluginNetwork.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "platform/DebugOutput.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/TickCount.h"
#include "platform/WindowThread.h"
#include "selvane/frame/LogFile.h"
#include "selvane/frame/SendBatch.h"
#include "selvane/hostapi/IPluginNetEvent.h"

namespace {

// Handles are process-wide and never reused, so a late event for a closed connection can never be taken
// for a newer one.
std::atomic<SOCKET> g_nextSocketHandle{1};

std::string ReasonText(const char* format, int bytes, int bad) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, bytes, bad);
    return buffer;
}

// Heads of the refused and closed connection lines, which log readers match byte for byte.
constexpr const char* kRefusedHead = "CPluginNetwork::AccpetLoop Error - ";
constexpr const char* kClosedHead = "CPluginNetwork::NotifySocketClosed ";

// The connection limit: a burst of local clients connecting at once must not overflow the queue, or the
// kernel drops their handshakes and each waits a second for its retry.
constexpr int kListenBacklog = 64;

// A port is decimal digits alone, with a value from 1 to 65535.
bool ParsePort(const std::string& text, int& port) {
    if (text.empty()) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        if (value > 65535) return false;
    }
    if (value < 1) return false;
    port = value;
    return true;
}

std::string ErrorText(int error) {
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);  // the GNU form returns the text
}

void LogListenerFailure(const std::string& address, const std::string& port, const char* what, int error) {
    WriteApiLog("CPluginNetwork::AccpetLoop Error - cannot listen on ip=" + address + " port=" + port + ": " +
                what + " (" + ErrorText(error) + ")");
}

bool IsLoopback(const in_addr& address) {
    return (ntohl(address.s_addr) >> 24) == 127;
}

// Block ids count up from 1 and start again at 1 instead of overflowing.
std::int32_t NextBlockId(std::int32_t& counter) {
    const std::int32_t id = counter;
    counter = counter == std::numeric_limits<std::int32_t>::max() ? 1 : counter + 1;
    return id;
}

}  // namespace

CPluginNetwork::Wakeup::Wakeup() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
CPluginNetwork::Wakeup::~Wakeup() {
    if (m_fd >= 0) close(m_fd);
}
void CPluginNetwork::Wakeup::Signal() {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(m_fd, &one, sizeof one);
}
void CPluginNetwork::Wakeup::Drain() {
    std::uint64_t count;
    [[maybe_unused]] ssize_t n = read(m_fd, &count, sizeof count);
}

CSendBatch::CSendBatch(CPluginNetwork* network) : m_network(network) {
    if (m_network != nullptr) m_network->OpenBatch();
}

CSendBatch::~CSendBatch() {
    if (m_network != nullptr) m_network->CloseBatch();
}

CPluginNetwork::CPluginNetwork() = default;

CPluginNetwork::~CPluginNetwork() {
    Stop();
    CloseClientConnections();
}

void CPluginNetwork::Start(IPluginNetEvent* sink) {
    if (sink == nullptr || m_bStarted) return;
    m_bStarted = true;
    m_pSink = sink;
    m_stopRequested = false;
    m_runningThreads = 3;
    m_threadsEnded.Reset();
    m_listenerConfigured.Reset();
    m_flushWindow =
        platform::CreateHiddenWindow([this](platform::HWND, UINT msg, platform::WPARAM, platform::LPARAM) {
            if (msg == kFlushMessage) FlushHeldSends();
            return platform::LRESULT{0};
        });
    m_acceptThread = std::thread(AccpetThreadProc, this);
    m_sendThread = std::thread(SendThreadProc, this);
    m_recvThread = std::thread(RecvThreadProc, this);
    // The services are initialised only once the listener is set up (or has failed).
    m_listenerConfigured.Wait(-1);
}

void CPluginNetwork::Stop() {
    if (!m_bStarted) return;
    m_bStarted = false;
    m_stopRequested = true;
    m_acceptWake.Signal();
    m_sendWake.Signal();
    m_recvWake.Signal();
    // A network thread may be waiting in a synchronous hand-off to this very thread: keep handling sent
    // messages until all three have ended.
    platform::WaitForEventDispatchingSent(m_threadsEnded, -1);
    m_acceptThread.join();
    m_sendThread.join();
    m_recvThread.join();
    m_pSink = nullptr;
    platform::DestroyWindow(m_flushWindow);
    m_flushWindow = 0;
    // A batch open around this call stays counted: it ends as it began.
    m_flushPosted = false;
    m_queuedWhileHeld.clear();
    FreeAll();
    CloseClientConnections();
}

void CPluginNetwork::ThreadEnded() {
    if (--m_runningThreads == 0) m_threadsEnded.Set();
}

unsigned CPluginNetwork::AccpetThreadProc(CPluginNetwork* self) {
    self->AccpetLoop();
    self->ThreadEnded();
    return 0;
}
unsigned CPluginNetwork::SendThreadProc(CPluginNetwork* self) {
    self->SendLoop();
    self->ThreadEnded();
    return 0;
}
unsigned CPluginNetwork::RecvThreadProc(CPluginNetwork* self) {
    self->RecvLoop();
    self->ThreadEnded();
    return 0;
}

// ---- window thread -------------------------------------------------------------------------------------

void CPluginNetwork::SendData(SOCKET s, const char* data, int len) {
    if (s == INVALID_SOCKET || data == nullptr || len <= 0) return;
    {
        MutexLock lock(m_sendLock);
        auto found = m_sendContexts.find(s);
        if (found == m_sendContexts.end() || found->second.notReading) return;
        BlockList& queue = m_sendQueues[s];
        TransDataInfo* last = queue.empty() ? nullptr : queue.back().get();
        // Only the last block may grow, so that replies leave in the order they were queued.
        if (last == nullptr || last->posted || last->done || last->capacity - last->length < len) {
            const int capacity = std::max(kMinSendBlockSize, len);
            TransDataBlock block = m_pool.New(NextBlockId(m_nSendBlockId), capacity);
            if (block == nullptr) {
                WriteApiLog("CPluginNetwork::SendData - new TransDataInfo Error, Len=" +
                            std::to_string(capacity));
                return;
            }
            last = block.get();
            queue.push_back(std::move(block));
        }
        std::memcpy(last->buffer.get() + last->length, data, static_cast<std::size_t>(len));
        last->length += len;
        found->second.queued += static_cast<std::size_t>(len);
        QueueGrew(s, found->second);
    }
    if (m_openBatches > 0 || m_flushPosted) {
        if (std::find(m_queuedWhileHeld.begin(), m_queuedWhileHeld.end(), s) == m_queuedWhileHeld.end())
            m_queuedWhileHeld.push_back(s);
        return;
    }
    WakeSendThread();
}

void CPluginNetwork::WakeSendThread() {
    if (!m_sendWakePending.exchange(true)) m_sendWake.Signal();
}

void CPluginNetwork::CloseBatch() {
    if (--m_openBatches > 0 || m_queuedWhileHeld.empty() || m_flushPosted) return;
    // The flush is handled after the messages the window thread has queued now: the replies that they make
    // (a burst of host answers) leave with these, one write per connection, while a lone reply leaves as
    // soon as the message in hand is done. Behind a longer queue than a burst makes, what is queued leaves
    // at once instead of waiting for all of it.
    if (platform::PostedMessagesWaiting() <= kMaxMessagesBeforeFlush && m_flushWindow != 0 &&
        platform::PostMessage(m_flushWindow, kFlushMessage, 0, 0)) {
        m_flushPosted = true;
        return;
    }
    FlushHeldSends();
}

void CPluginNetwork::FlushHeldSends() {
    m_flushPosted = false;
    if (m_openBatches > 0 || m_queuedWhileHeld.empty()) return;  // a batch is open: its end flushes
    // Sending here spares the reply a hand-off to the send thread; the socket is non-blocking, so the
    // window thread still never waits for the network.
    const bool leftForSendThread = SendHeldNow();
    m_queuedWhileHeld.clear();
    if (leftForSendThread) WakeSendThread();
}

// True when something is left for the send thread: a send it has under way, a remainder the socket did not
// take, or a failure it is to report.
bool CPluginNetwork::SendHeldNow() {
    bool left = false;
    MutexLock lock(m_sendLock);
    for (SOCKET s : m_queuedWhileHeld) {
        auto found = m_sendContexts.find(s);
        if (found == m_sendContexts.end()) continue;
        SocketIOContext& ctx = found->second;
        // The send thread is partway through earlier blocks (the new ones follow them), or is to close s.
        if (!ctx.posted.empty() || ctx.notReading) {
            left = true;
            continue;
        }
        const SendResult result = SendQueued(s, ctx);
        if (result == SendResult::Waiting || result == SendResult::Failed) left = true;
        QueueShrank(s, ctx);
    }
    return left;
}

void CPluginNetwork::QueueGrew(SOCKET s, SocketIOContext& ctx) {
    if (!ctx.readPaused && ctx.queued > kPauseReadingAbove) {
        ctx.readPaused = true;
        m_readPaused.push_back(s);
        m_recvWake.Signal();  // the receive thread stops waiting for this connection's requests
    }
    if (!ctx.longQueue && ctx.queued > kLongQueueAbove) {
        ctx.longQueue = true;
        ctx.longSince = platform::GetTickCount();
    }
    if (ctx.queued > kCloseAbove) ctx.notReading = true;
}

void CPluginNetwork::QueueShrank(SOCKET s, SocketIOContext& ctx) {
    if (ctx.longQueue && ctx.queued <= kLongQueueAbove) ctx.longQueue = false;
    if (ctx.readPaused && ctx.queued < kResumeReadingBelow) {
        ctx.readPaused = false;
        std::erase(m_readPaused, s);
        m_recvWake.Signal();
    }
}

// Whether the queue of ctx has been long for too long; else waitMs is cut to the time it has left.
bool CPluginNetwork::RunsOut(const SocketIOContext& ctx, std::uint32_t now, int& waitMs) const {
    if (!ctx.longQueue) return false;
    const std::uint32_t elapsed = now - ctx.longSince;
    if (elapsed >= kLongQueueMs) return true;
    const int left = static_cast<int>(kLongQueueMs - elapsed);
    if (waitMs < 0 || left < waitMs) waitMs = left;
    return false;
}

bool CPluginNetwork::GetRecvData(SOCKET s, std::string& out) {
    if (s == 0 || s == INVALID_SOCKET) return false;
    MutexLock lock(m_recvLock);
    auto found = m_recvBlocks.find(s);
    if (found == m_recvBlocks.end()) return false;
    BlockList& blocks = found->second;
    FreeDoneBlocks(blocks);
    for (const TransDataBlock& block : blocks) {
        if (block->complete && !block->done) {
            block->done = 1;
            out.assign(block->buffer.get(), static_cast<std::size_t>(block->length));
            block->WipeHeld();
            return true;
        }
    }
    return false;
}

bool CPluginNetwork::IsWaitToClose(SOCKET s) {
    MutexLock lock(m_socketLock);
    return std::find(m_waitToClose.begin(), m_waitToClose.end(), s) != m_waitToClose.end();
}

// ---- connections ---------------------------------------------------------------------------------------

CPluginNetwork::Connection* CPluginNetwork::FindConnection(SOCKET s) {
    auto it = std::find_if(m_connections.begin(), m_connections.end(),
                           [s](const Connection& c) { return c.socket == s; });
    return it == m_connections.end() ? nullptr : &*it;
}

void CPluginNetwork::SetNewConnectSocket(SOCKET s, int fd) {
    if (s == INVALID_SOCKET) return;
    {
        MutexLock lock(m_socketLock);
        m_connections.push_back({s, fd, false});
    }
    {
        MutexLock lock(m_sendLock);
        m_sendContexts[s] = SocketIOContext{s, fd, {}, 0};
    }
    {
        MutexLock lock(m_recvLock);
        m_recvContexts[s] = SocketIOContext{s, fd, {}, 0};
    }
    m_recvWake.Signal();
}

bool CPluginNetwork::NotifySocketClosed(SOCKET s, const char* reason) {
    // Both directions go first, so that bytes of s that were received but not yet taken are never
    // processed after the services have dropped s, and nothing more is sent to it.
    RemoveRecvSocket(s);
    RemoveSendSocket(s);
    MutexLock lock(m_socketLock);
    // A connection is reported once, however many threads see it close; a report that comes after the
    // accept thread has closed it is a late one.
    Connection* connection = FindConnection(s);
    if (connection == nullptr || connection->reportedClosed) return false;
    connection->reportedClosed = true;
    if (m_pSink != nullptr) m_pSink->OnClose(s);
    m_waitToClose.push_back(s);
    if (reason != nullptr && AdmitApiLogLine(m_closedLog, kClosedHead, "closed connections")) {
        WriteApiLog(std::string(kClosedHead) + "socket=" + std::to_string(s) + " Reason:" + reason);
    }
    m_acceptWake.Signal();
    return true;
}

void CPluginNetwork::CloseWaitSockets() {
    std::vector<SOCKET> taken;
    {
        MutexLock lock(m_socketLock);
        taken.swap(m_waitToClose);
    }
    if (taken.empty()) return;
    for (SOCKET s : taken) {
        RemoveRecvSocket(s);
        RemoveSendSocket(s);
    }
    // The descriptor is closed only once no context refers to it any more. A network thread may still be
    // inside poll() with it, which keeps the socket open past close() and sends the peer nothing until that
    // poll returns: shutdown() ends the connection at once and wakes such a poll.
    MutexLock lock(m_socketLock);
    for (SOCKET s : taken) {
        if (Connection* connection = FindConnection(s)) {
            shutdown(connection->fd, SHUT_RDWR);
            close(connection->fd);
            m_connections.erase(m_connections.begin() + (connection - m_connections.data()));
        }
    }
}

void CPluginNetwork::RemoveRecvSocket(SOCKET s) {
    MutexLock lock(m_recvLock);
    m_recvContexts.erase(s);
    m_recvBlocks.erase(s);
}

void CPluginNetwork::RemoveSendSocket(SOCKET s) {
    MutexLock lock(m_sendLock);
    // A write in progress still uses the context's blocks and descriptor; being non-blocking, it is soon
    // done.
    for (auto found = m_sendContexts.find(s); found != m_sendContexts.end() && found->second.writing;
         found = m_sendContexts.find(s)) {
        m_sendLock.Wait(m_writeDone);
    }
    m_sendContexts.erase(s);
    m_sendQueues.erase(s);
    std::erase(m_readPaused, s);
}

void CPluginNetwork::FreeDoneBlocks(BlockList& blocks) {
    std::erase_if(blocks, [](const TransDataBlock& block) { return block->done != 0; });
}

void CPluginNetwork::FreeAll() {
    {
        MutexLock lock(m_sendLock);
        m_sendContexts.clear();
        m_sendQueues.clear();
        m_readPaused.clear();
    }
    MutexLock lock(m_recvLock);
    m_recvContexts.clear();
    m_recvBlocks.clear();
}

void CPluginNetwork::CloseClientConnections() {
    MutexLock lock(m_socketLock);
    for (const Connection& c : m_connections) close(c.fd);
    m_connections.clear();
    m_waitToClose.clear();
}

// ---- accept thread -------------------------------------------------------------------------------------

int CPluginNetwork::OpenListener() {
    std::string port = std::to_string(kDefaultPort);
    std::string address = "127.0.0.1";
    const std::string config =
        platform::GetModuleDirectory(reinterpret_cast<const void*>(&g_nextSocketHandle)) + "config.ini";
    if (access(config.c_str(), F_OK) == 0) {
        // Read as text, so that a value that is no port is refused rather than taken modulo 65536.
        char portText[64] = {};
        platform::GetPrivateProfileString("selvane", "port", "", portText, sizeof portText, config.c_str());
        if (portText[0] != '\0') port = portText;
        char ip[16] = {};
        platform::GetPrivateProfileString("selvane", "ip", "", ip, sizeof ip, config.c_str());
        if (ip[0] != '\0') address = ip;
    }

    sockaddr_in bindAddress{};
    bindAddress.sin_family = AF_INET;
    int portNumber = 0;
    if (!ParsePort(port, portNumber)) {
        LogListenerFailure(address, port, "port not in 1-65535", EINVAL);
        return -1;
    }
    bindAddress.sin_port = htons(static_cast<std::uint16_t>(portNumber));
    if (inet_pton(AF_INET, address.c_str(), &bindAddress.sin_addr) != 1) {
        LogListenerFailure(address, port, "ip not a dotted IPv4 address", EINVAL);
        return -1;
    }
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (listener < 0) {
        LogListenerFailure(address, port, "socket failed", errno);
        return -1;
    }
    const int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const char* failed = nullptr;
    if (bind(listener, reinterpret_cast<sockaddr*>(&bindAddress), sizeof bindAddress) != 0) {
        failed = "bind failed";
    } else if (listen(listener, kListenBacklog) != 0) {
        failed = "listen failed";
    }
    if (failed != nullptr) {
        const int error = errno;
        close(listener);
        LogListenerFailure(address, port, failed, error);
        return -1;
    }
    if (!IsLoopback(bindAddress.sin_addr)) {
        WriteApiLog("CPluginNetwork::AccpetLoop Warning - ip=" + address +
                    " is not a loopback address: the API is reachable from other machines");
    }
    sockaddr_in bound{};
    socklen_t boundSize = sizeof bound;
    getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &boundSize);
    m_listenPort = ntohs(bound.sin_port);
    return listener;
}

// With no descriptor left the connection would stay in the backlog and wake the loop at once, forever:
// the spare descriptor makes room to take it and close it, as a connection over the limit is.
void CPluginNetwork::RefuseWithSpareDescriptor(int listener, int& spare) {
    if (spare < 0) return;
    close(spare);
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) close(fd);
    WriteApiLog("CPluginNetwork::AccpetLoop Error - no descriptor left, connection closed");
    spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void CPluginNetwork::AcceptOne(int listener, int& spare) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE) RefuseWithSpareDescriptor(listener, spare);
        return;
    }
    // Replies are small and leave as soon as they are queued; with Nagle's algorithm a reply queued while
    // an earlier one is unacknowledged waits for the client's delayed ACK (up to 40 ms).
    const int noDelay = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    CloseWaitSockets();
    std::size_t count;
    {
        MutexLock lock(m_socketLock);
        count = m_connections.size();
    }
    if (count < kMaxConnections) {
        SetNewConnectSocket(g_nextSocketHandle++, fd);
    } else {
        if (AdmitApiLogLine(m_refusedLog, kRefusedHead, "refused connections")) {
            WriteApiLog(std::string(kRefusedHead) +
                        "Only Support Conntect Count = " + std::to_string(kMaxConnections));
        }
        close(fd);
    }
}

void CPluginNetwork::AccpetLoop() {
    WriteApiLog("CPluginNetwork::AccpetLoop begin ...");
    const int listener = OpenListener();
    m_listenerConfigured.Set();
    if (listener < 0) return;  // no listener, no connections; the other threads run on
    int spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
    pollfd fds[2] = {{m_acceptWake.Fd(), POLLIN, 0}, {listener, POLLIN, 0}};
    while (true) {
        if (m_stopRequested) {
            WriteApiLog("CPluginNetwork::AccpetLoop wait exit");
            break;
        }
        if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) m_acceptWake.Drain();
        if (m_stopRequested) continue;
        CloseWaitSockets();
        if (fds[1].revents & POLLIN) AcceptOne(listener, spare);
    }
    if (spare >= 0) close(spare);
    close(listener);
    m_listenPort = 0;
    WriteApiLog("CPluginNetwork::AccpetLoop end...");
}

// ---- receive thread ------------------------------------------------------------------------------------

void CPluginNetwork::PostReceives(const std::vector<SOCKET>& paused) {
    MutexLock lock(m_recvLock);
    for (auto& [s, ctx] : m_recvContexts) {
        if (!ctx.posted.empty()) continue;
        if (std::find(paused.begin(), paused.end(), s) != paused.end()) continue;
        TransDataBlock block = m_pool.New(NextBlockId(m_nRecvBlockId), kRecvBlockSize);
        if (block == nullptr) {
            WriteApiLog("CPluginNetwork::RecvLoop - new TransDataInfo Error");
            continue;
        }
        block->posted = 1;
        block->length = kRecvBlockSize;
        ctx.posted.push_back(block.get());
        m_recvBlocks[s].push_back(std::move(block));
    }
}

CPluginNetwork::Received CPluginNetwork::ReceiveBlock(SOCKET s, short revents) {
    MutexLock lock(m_recvLock);
    auto found = m_recvContexts.find(s);
    if (found == m_recvContexts.end() || found->second.posted.empty()) return Received::Nothing;
    SocketIOContext& ctx = found->second;
    TransDataInfo* block = ctx.posted.front();
    const ssize_t received = recv(ctx.fd, block->buffer.get(), static_cast<std::size_t>(block->capacity), 0);
    if (received > 0) block->held = static_cast<std::int32_t>(received);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Received::Nothing;
    if (received < 0) return Received::Failed;
    if (received == 0) return Received::Ended;
    if (revents & (POLLRDHUP | POLLHUP | POLLERR)) return Received::EndedWithData;
    if (ctx.posted.size() != 1) {
        platform::OutputDebugString("PluginNetork - Check Err vtFinishData.size() !\n");
        WriteApiLog("CPluginNetwork::RecvLoop - Error vtDeliverData, socket=" + std::to_string(s) +
                    " size=" + std::to_string(ctx.posted.size()));
    }
    block->complete = 1;
    block->posted = 0;
    block->length = static_cast<std::int32_t>(received);
    ctx.posted.clear();
    return Received::Block;
}

void CPluginNetwork::CompleteReceive(SOCKET s, short revents) {
    const Received received = ReceiveBlock(s, revents);
    if (received == Received::Nothing) return;
    if (received == Received::Block) {
        if (IPluginNetEvent* sink = m_pSink) sink->OnRecv(s);
        return;
    }
    if (received == Received::Failed)
        platform::OutputDebugString("CPluginNetwork::RecvLoop -  nErr != WSA_IO_PENDING! \n");
    RemoveRecvSocket(s);
    if (received == Received::EndedWithData) {
        // The peer closed together with this data: it is discarded with the connection.
        NotifySocketClosed(s, " RecvLoop Check Close Error -  event waited");
        return;
    }
    const int bad = received == Received::Failed ? 1 : 0;
    const std::string reason = ReasonText("RecvLoop - BytesTrans=%d  badSocket=%d", 0, bad);
    NotifySocketClosed(s, reason.c_str());
}

void CPluginNetwork::RecvLoop() {
    std::vector<pollfd> fds;
    std::vector<SOCKET> sockets;
    std::vector<SOCKET> paused;
    while (!m_stopRequested) {
        {
            // A paused connection is left unread: the client's writes wait in TCP's flow control. A close
            // of its peer still shows on the send side, whose sends then fail.
            MutexLock lock(m_sendLock);
            paused = m_readPaused;
        }
        PostReceives(paused);
        fds.assign(1, pollfd{m_recvWake.Fd(), POLLIN, 0});
        sockets.assign(1, INVALID_SOCKET);
        {
            MutexLock lock(m_recvLock);
            for (auto& [s, ctx] : m_recvContexts) {
                if (ctx.posted.empty() || std::find(paused.begin(), paused.end(), s) != paused.end())
                    continue;
                fds.push_back(pollfd{ctx.fd, POLLIN | POLLRDHUP, 0});
                sockets.push_back(s);
            }
        }
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            // A new connection, or a connection paused or resumed: wait again with the new set first, so
            // that nothing more is read from a connection once it is paused.
            m_recvWake.Drain();
            continue;
        }
        for (std::size_t i = 1; i < fds.size() && !m_stopRequested; ++i) {
            if (fds[i].revents != 0) CompleteReceive(sockets[i], fds[i].revents);
        }
    }
}

// ---- send thread ---------------------------------------------------------------------------------------

void CPluginNetwork::PostQueuedBlocks(SOCKET s, SocketIOContext& ctx) {
    for (const TransDataBlock& owned : m_sendQueues[s]) {
        TransDataInfo* block = owned.get();
        if (block->posted || block->done || block->complete) continue;
        block->posted = 1;
        ctx.posted.push_back(block);
    }
}

// Only what the socket took counts as sent; the rest stays posted for the next write.
void CPluginNetwork::TakeSent(SocketIOContext& ctx, std::size_t sent) {
    ctx.queued -= sent;
    while (sent > 0) {
        TransDataInfo* first = ctx.posted.front();
        const std::size_t left = static_cast<std::size_t>(first->length) - ctx.sentOffset;
        if (sent < left) {
            ctx.sentOffset += sent;
            return;
        }
        sent -= left;
        first->complete = first->done = 1;
        ctx.posted.erase(ctx.posted.begin());
        ctx.sentOffset = 0;
    }
}

// Sends the posted blocks and then every block queued behind them, as far as the socket takes them now.
// Each write is made without the send lock, so that the window thread's SendData never waits for the
// network: while ctx.writing is set nothing removes ctx or frees its posted blocks, and SendData only adds
// blocks behind them.
CPluginNetwork::SendResult CPluginNetwork::SendQueued(SOCKET s, SocketIOContext& ctx) {
    bool sentSome = false;
    iovec parts[kMaxGather];
    while (true) {
        if (ctx.posted.empty()) {
            FreeDoneBlocks(m_sendQueues[s]);
            PostQueuedBlocks(s, ctx);
        }
        if (ctx.posted.empty()) return sentSome ? SendResult::Sent : SendResult::Idle;
        std::size_t count = 0;
        std::size_t total = 0;
        for (; count < ctx.posted.size() && count < kMaxGather; ++count) {
            const std::size_t skip = count == 0 ? ctx.sentOffset : 0;
            parts[count].iov_base = ctx.posted[count]->buffer.get() + skip;
            parts[count].iov_len = static_cast<std::size_t>(ctx.posted[count]->length) - skip;
            total += parts[count].iov_len;
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = count;
        const int fd = ctx.fd;
        ctx.writing = true;
        m_sendLock.Unlock();
        const ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        const int error = errno;
        m_sendLock.Lock();
        ctx.writing = false;
        m_writeDone.notify_all();
        if (sent < 0) {
            if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) return SendResult::Waiting;
            return SendResult::Failed;
        }
        TakeSent(ctx, static_cast<std::size_t>(sent));
        if (static_cast<std::size_t>(sent) < total) return SendResult::Waiting;
        sentSome = true;
    }
}

void CPluginNetwork::SendPass::Clear() {
    sent.clear();
    failed.clear();
    notReading.clear();
    waitMs = -1;
}

void CPluginNetwork::GatherSends(SendPass& pass) {
    MutexLock lock(m_sendLock);
    const std::uint32_t now = platform::GetTickCount();
    // SendQueued lets the lock go while it writes; the context it writes cannot be removed meanwhile, so
    // this loop's place in the map stays valid.
    for (auto& [s, ctx] : m_sendContexts) {
        // The window thread is writing it, and wakes this thread for whatever the socket does not take.
        if (ctx.writing) continue;
        if (ctx.notReading || RunsOut(ctx, now, pass.waitMs)) {
            pass.notReading.emplace_back(s, ctx.queued);
            continue;
        }
        const SendResult result = SendQueued(s, ctx);
        if (result == SendResult::Sent) pass.sent.push_back(s);
        if (result == SendResult::Failed) pass.failed.push_back(s);
        QueueShrank(s, ctx);
    }
}

void CPluginNetwork::CloseNotReading(SOCKET s, std::size_t queued) {
    RemoveSendSocket(s);
    if (NotifySocketClosed(s, nullptr)) {
        WriteApiLog("CPluginNetwork::SendLoop Error - client not reading, connection closed, socket=" +
                    std::to_string(s) + " queued=" + std::to_string(queued));
    }
}

void CPluginNetwork::SendLoop() {
    SendPass pass;
    std::vector<pollfd> fds;
    while (!m_stopRequested) {
        m_sendWakePending = false;
        pass.Clear();
        GatherSends(pass);
        for (SOCKET s : pass.sent) {
            if (IPluginNetEvent* sink = m_pSink) sink->OnSend(s);
        }
        for (SOCKET s : pass.failed) {
            platform::OutputDebugString("CPluginNetwork::SendLoop - nErr != WSA_IO_PENDING !\n");
            RemoveSendSocket(s);
            const std::string reason = ReasonText("SendLoop - BytesTrans=%d  badSocket=%d", 0, 1);
            NotifySocketClosed(s, reason.c_str());
        }
        for (const auto& [s, queued] : pass.notReading) CloseNotReading(s, queued);
        fds.assign(1, pollfd{m_sendWake.Fd(), POLLIN, 0});
        {
            MutexLock lock(m_sendLock);
            for (auto& [s, ctx] : m_sendContexts) {
                if (!ctx.posted.empty() && !ctx.writing) fds.push_back(pollfd{ctx.fd, POLLOUT, 0});
            }
        }
        if (poll(fds.data(), fds.size(), pass.waitMs) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) m_sendWake.Drain();
    }
}
