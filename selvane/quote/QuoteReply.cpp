/*
 * Passes ready text, or a codec that writes its text when called back, to the server's network;
 * without a network nothing is sent.
 */
#include "selvane/quote/QuoteReply.h"

#include "selvane/frame/PluginNetwork.h"
#include "selvane/quote/PluginQuoteServer.h"

// server must not be null: it is dereferenced unchecked, while the two functions below accept
// null.
void SendQuoteText(CPluginQuoteServer* server, SOCKET socket, const std::string& text) {
    CPluginNetwork* network = server->Network();
    if (network != nullptr && !text.empty())
        network->SendData(socket, text.data(), static_cast<int>(text.size()));
}

CSendBatch BatchSends(CPluginQuoteServer* server) {
    return CSendBatch(server != nullptr ? server->Network() : nullptr);
}

void SendCodecReply(CPluginQuoteServer* server, SOCKET socket, int protocol, CProtoParseBase& codec) {
    CPluginNetwork* network = server != nullptr ? server->Network() : nullptr;
    if (socket == INVALID_SOCKET || network == nullptr) return;
    network->SendWritten(socket, [&](std::string& text) { return WriteCodecReply(protocol, codec, text); });
}
