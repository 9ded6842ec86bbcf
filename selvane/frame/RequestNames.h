#pragma once
// The member names a request can hold that the plug-in itself knows: the head's, "ReqParam" and every
// request field of every protocol served. A request tree whose names are all among them may be kept
// between lines (its values wiped), as none of its names came from the client alone.
#include <string_view>
#include <unordered_set>

std::unordered_set<std::string_view> RequestNames();
