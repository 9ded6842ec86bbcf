#pragma once
// Every object of a value tree, for the checks of member look-ups in the codec tests.
#include <json/value.h>

#include <vector>

// Depth first, the root first when it is an object.
inline void CollectJsonObjects(const Json::Value& value, std::vector<const Json::Value*>& objects) {
    if (value.isObject()) objects.push_back(&value);
    if (!value.isObject() && !value.isArray()) return;
    for (const Json::Value& member : value) CollectJsonObjects(member, objects);
}
