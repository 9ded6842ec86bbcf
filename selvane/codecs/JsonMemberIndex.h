#pragma once
// The members of one request tree as the reader listed them while it read the text, so that the codecs find
// a member by comparing a few bytes instead of the library's map search. The plug-in module fills one index
// with each request it reads and publishes it on the window thread while the request is handled (Scope);
// CppJsonConv asks the published index first. A listed object's answer is the tree's, as long as nobody
// adds or removes members while it is published; an object that is not listed is looked up in the tree.
// The names point into the kept copy of the request line, which must outlive the scope.
#include <json/value.h>

#include <array>
#include <cstddef>
#include <cstdint>

class JsonMemberIndex {
public:
    // Objects and members of one request; a larger request is not listed.
    static constexpr std::size_t kObjectRoom = 16;
    static constexpr std::size_t kMemberRoom = 64;

    struct Answer {
        bool listed;                // the object is listed: member is the tree's answer
        const Json::Value* member;  // the member, or null when the object has none of that name
    };

    // Reader side: a new text begins, an object is entered (its slot names it to AddMember), a member is
    // read, the listing is given up (a name the reader had to decode, a duplicate name, no room, a text the
    // reader did not accept).
    void Begin() {
        m_objectsUsed = 0;
        m_membersUsed = 0;
        m_complete = true;
    }
    std::size_t AddObject(const Json::Value& object);
    void AddMember(std::size_t slot, const char* name, std::size_t length, const Json::Value& member);
    void GiveUp() { m_complete = false; }
    bool Complete() const { return m_complete; }
    // Lists nothing, as before the first text.
    void Clear() {
        Begin();
        m_complete = false;
    }

    // Publishes a complete index for the calling thread until the scope ends; an incomplete one publishes
    // none. Scopes nest.
    class Scope {
    public:
        explicit Scope(const JsonMemberIndex& index);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const JsonMemberIndex* m_previous;
    };

    // The member of object named by [key, key + length) (length > 0) in the index published on this thread.
    static Answer Find(const Json::Value& object, const char* key, std::size_t length);

private:
    static constexpr std::uint8_t kNone = 0xFF;  // the end of an object's chain of members

    // An object's members are chained in the order read; nested objects' members lie between them.
    struct Object {
        const Json::Value* object;
        std::uint8_t first;
        std::uint8_t last;
    };
    struct Member {
        const char* name;
        std::size_t length;
        const Json::Value* member;
        std::uint8_t next;
    };

    Answer Search(const Json::Value* object, const char* key, std::size_t length) const;

    std::array<Object, kObjectRoom> m_objects{};
    std::array<Member, kMemberRoom> m_members{};
    std::size_t m_objectsUsed = 0;
    std::size_t m_membersUsed = 0;
    bool m_complete = false;
};
