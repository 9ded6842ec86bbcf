/*
 * Fills two fixed arrays while a text is read and answers name lookups from them. AddObject hands
 * out a slot, and AddMember hangs a member on that slot's chain, whose links are one-byte places
 * in the member array. A Scope puts the finished index in a thread-local pointer, which the static
 * Find reads.
 */
#include "selvane/codecs/JsonMemberIndex.h"

#include <cstring>

namespace {

thread_local const JsonMemberIndex* t_published = nullptr;

}  // namespace

static_assert(JsonMemberIndex::kMemberRoom < 0xFF, "member places fit a byte below the chain's end");

std::size_t JsonMemberIndex::AddObject(const Json::Value& object) {
    if (m_objectsUsed == kObjectRoom) {
        m_complete = false;
        // With 16 objects listed this slot is not below m_objectsUsed, so AddMember refuses it
        // too.
        return kObjectRoom;
    }
    m_objects[m_objectsUsed] = {&object, kNone, kNone};
    return m_objectsUsed++;
}

void JsonMemberIndex::AddMember(std::size_t slot, const char* name, std::size_t length,
                                const Json::Value& member) {
    if (slot >= m_objectsUsed || m_membersUsed == kMemberRoom) {
        m_complete = false;
        return;
    }
    const auto place = static_cast<std::uint8_t>(m_membersUsed++);
    m_members[place] = {name, length, &member, kNone};
    Object& owner = m_objects[slot];
    // Outer members at places 0 and 2 around a nested one at 1 chain as 0, 2.
    if (owner.last == kNone) {
        owner.first = place;
    } else {
        m_members[owner.last].next = place;
    }
    owner.last = place;
}

// An incomplete index hides an outer scope's index instead of leaving it visible.
JsonMemberIndex::Scope::Scope(const JsonMemberIndex& index) : m_previous(t_published) {
    t_published = index.m_complete ? &index : nullptr;
}

JsonMemberIndex::Scope::~Scope() {
    t_published = m_previous;
}

JsonMemberIndex::Answer JsonMemberIndex::Find(const Json::Value& object, const char* key,
                                              std::size_t length) {
    const JsonMemberIndex* index = t_published;
    if (index == nullptr) return {false, nullptr};
    return index->Search(&object, key, length);
}

// A handful of entries: a scan is cheaper than any lookup structure.
JsonMemberIndex::Answer JsonMemberIndex::Search(const Json::Value* object, const char* key,
                                                std::size_t length) const {
    for (std::size_t i = 0; i < m_objectsUsed; ++i) {
        if (m_objects[i].object != object) continue;
        for (std::uint8_t at = m_objects[i].first; at != kNone; at = m_members[at].next) {
            const Member& member = m_members[at];
            // Reading key[0] is why the length must not be 0.
            if (member.length == length && member.name[0] == key[0] &&
                std::memcmp(member.name, key, length) == 0)
                return {true, member.member};
        }
        // Listed without a match is a final answer.
        return {true, nullptr};
    }
    return {false, nullptr};
}
