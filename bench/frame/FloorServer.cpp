/*
 * Serves its connections from one thread around poll(): bytes gather in a client's in, complete
 * lines are cut out and answered into out, and out is sent as far as the socket takes it. Both
 * buffers stay in m_clients between rounds, so a line or a reply may be spread over several of
 * them.
 */
#include "FloorServer.h"

#include <json/json.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "selvane/codecs/ProtoParseBase.h"
#include "selvane/codecs/quote/ProtoBasicPrice.h"

namespace {

bool IsSeparator(char c) {
    return c == '\r' || c == '\n';
}

bool Write403(int protocol, std::string& text) {
    BasicPrice_Ret ret;
    ret.Version = 1;
    ret.Protocol = protocol;
    ret.ErrCode = 403;
    ret.ErrDesc = "协议命令号错误";
    CProtoBasicPrice codec(nullptr, &ret);
    return codec.MakeRetText(text);
}

}  // namespace

FloorServer::FloorServer(int listener, Mode mode) : m_listener(listener), m_mode(mode) {
    Write403(8000, m_fixedReply);
}

void FloorServer::Run() {
    std::vector<pollfd> fds;
    while (true) {
        fds.assign(1, pollfd{m_listener, POLLIN, 0});
        // POLLOUT is asked for only while replies wait; an idle socket is usually writable, so
        // poll would otherwise return at once and spin.
        for (const Client& c : m_clients)
            fds.push_back(pollfd{c.fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) std::exit(1);
        // Entry i belongs to client i - 1, since entry 0 is the listener. Going backwards, an
        // erase shifts only clients already handled, and accepting after the loop keeps the
        // pairing intact.
        for (std::size_t i = fds.size() - 1; i >= 1; --i) {
            Client& c = m_clients[i - 1];
            bool alive = true;
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) alive = Read(c);
            if (alive && !c.out.empty()) alive = Flush(c);
            if (!alive) {
                close(c.fd);
                m_clients.erase(m_clients.begin() + static_cast<std::ptrdiff_t>(i - 1));
            }
        }
        if (fds[0].revents & POLLIN) Accept();
    }
}

void FloorServer::Accept() {
    const int fd = accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) m_clients.push_back(Client{fd, {}, {}});
}

bool FloorServer::Read(Client& client) {
    char chunk[65536];
    const ssize_t n = recv(client.fd, chunk, sizeof chunk, 0);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    if (n == 0) return false;
    client.in.append(chunk, static_cast<std::size_t>(n));
    AnswerLines(client);
    return true;
}

bool FloorServer::Flush(Client& client) {
    // Without MSG_NOSIGNAL, a peer that has closed would end the whole process with SIGPIPE. A
    // partial send leaves the rest in out.
    const ssize_t n = send(client.fd, client.out.data(), client.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    client.out.erase(0, static_cast<std::size_t>(n));
    return true;
}

void FloorServer::AnswerLines(Client& client) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < client.in.size(); ++i) {
        if (!IsSeparator(client.in[i])) continue;
        // For a line ending in "\r\n", the '\r' ends it and the '\n' ends an empty one of length
        // 0, which the minimum of 10 bytes drops.
        if (i - start >= 10) Answer(client.in.data() + start, i - start, client.out);
        start = i + 1;
    }
    // Keeps the unfinished tail, which the next read completes.
    client.in.erase(0, start);
}

void FloorServer::Answer(const char* line, std::size_t length, std::string& out) {
    if (m_mode == Mode::NoParse) {
        out += m_fixedReply;
        return;
    }
    Json::Value root;
    if (!CProtoParseBase::ParseJsonText(line, static_cast<int>(length), root)) return;
    if (Write403(CProtoParseBase::GetProtocolID(root), m_reply)) out += m_reply;
}
