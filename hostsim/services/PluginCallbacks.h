#pragma once
// The plug-in's four callback objects, as the host fetched them after Init.
#include "selvane/hostapi/IQuoteInfoCallback.h"
#include "selvane/hostapi/IQuoteKLCallback.h"
#include "selvane/hostapi/ITradeCallBack_HK.h"
#include "selvane/hostapi/ITradeCallBack_US.h"
#include "selvane/hostapi/IVkPluginMoudle.h"

namespace hostsim {

struct PluginCallbacks {
    IQuoteInfoCallback* quoteInfo = nullptr;
    IQuoteKLCallback* quoteKL = nullptr;
    ITradeCallBack_HK* tradeHK = nullptr;
    ITradeCallBack_US* tradeUS = nullptr;

    // Asks the plug-in for all four, each out preset to null.
    static PluginCallbacks FetchFrom(IVkPluginMoudle& plugin) {
        PluginCallbacks callbacks;
        void* out = nullptr;
        plugin.GetQuoteInfoCallback(&out);
        callbacks.quoteInfo = static_cast<IQuoteInfoCallback*>(out);
        out = nullptr;
        plugin.GetQuoteKLCallback(&out);
        callbacks.quoteKL = static_cast<IQuoteKLCallback*>(out);
        out = nullptr;
        plugin.GetTradeCallBack_HK(&out);
        callbacks.tradeHK = static_cast<ITradeCallBack_HK*>(out);
        out = nullptr;
        plugin.GetTradeCallBack_US(&out);
        callbacks.tradeUS = static_cast<ITradeCallBack_US*>(out);
        return callbacks;
    }
};

}  // namespace hostsim
