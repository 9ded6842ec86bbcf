#pragma once
// API error code and UTF-8 error text for the result of an asynchronous host request (0 = success).
#include <string>

int HostResultToErrCode(int hostResult);
std::string& HostResultToErrDesc(std::string& out, int hostResult);
