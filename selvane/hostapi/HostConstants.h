#pragma once
// Sizes and codes shared by the host services and the plug-in.

// Wide buffers the host fills (units are wchar_t).
inline constexpr int HOST_CODE_UNITS = 16;
inline constexpr int HOST_NAME_UNITS = 128;
inline constexpr int HOST_TIME_TEXT_UNITS = 64;
inline constexpr int HOST_ERR_DESC_UNITS = 256;

// Markets of the API and the host.
enum HostMarket : int {
    HOST_MARKET_HK = 1,
    HOST_MARKET_US = 2,
    HOST_MARKET_SH = 3,
    HOST_MARKET_SZ = 4,
};

// Subscription kinds (StockSubType); 6-13 are K-lines of one K-line type each.
enum StockSubType : int {
    STOCK_SUB_BASIC_PRICE = 1,
    STOCK_SUB_GEAR_PRICE = 2,
    STOCK_SUB_NONE = 3,
    STOCK_SUB_TICKER = 4,
    STOCK_SUB_RT_DATA = 5,
    STOCK_SUB_KL_FIRST = 6,
    STOCK_SUB_KL_LAST = 13,
    STOCK_SUB_BROKER_QUEUE = 14,
};

// Trading environment (EnvType): simulated trading exists for Hong Kong only.
enum HostEnvType : int {
    HOST_ENV_REAL = 0,
    HOST_ENV_SIMULATE = 1,
};
