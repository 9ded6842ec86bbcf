#pragma once
// A list that only grows and never moves what it holds: items live in blocks of a fixed number, so a
// reference stays valid while more are appended, and a day's orders cost one allocation per block instead
// of one per few items. A block is raw room and an item is built in it when it is appended, so memory is
// touched once per item, not first for a block of defaults and then again for the item. A new block's pages
// are mapped in one call (MapRoomPages) rather than by a page fault each as items fill it: on a virtual
// machine a fault costs several microseconds, more than the order stored in the page. The broker's
// accounts keep today's orders in it, under the broker's lock.
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace hostsim {

// Asks the system to map the whole pages within [room, room + bytes) now, without writing to them; nothing
// when it cannot.
void MapRoomPages(void* room, std::size_t bytes);

template <typename Item, std::size_t kBlock = 1024>
class StableList {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        using pointer = const Item*;
        using reference = const Item&;

        Iterator() = default;
        Iterator(const StableList* list, std::size_t at) : m_list(list), m_at(at) {}
        const Item& operator*() const { return (*m_list)[m_at]; }
        const Item* operator->() const { return &(*m_list)[m_at]; }
        Iterator& operator++() {
            ++m_at;
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++m_at;
            return was;
        }
        bool operator==(const Iterator& other) const { return m_at == other.m_at; }

    private:
        const StableList* m_list = nullptr;
        std::size_t m_at = 0;
    };

    StableList() = default;
    StableList(const StableList&) = delete;
    StableList& operator=(const StableList&) = delete;
    StableList(StableList&& other) noexcept
        : m_blocks(std::move(other.m_blocks)), m_size(std::exchange(other.m_size, 0)) {}
    StableList& operator=(StableList&& other) noexcept {
        if (this != &other) {
            DestroyAll();
            m_blocks = std::move(other.m_blocks);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    ~StableList() { DestroyAll(); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Item& operator[](std::size_t at) { return *std::launder(Slot(at)); }
    const Item& operator[](std::size_t at) const { return *std::launder(Slot(at)); }
    Item& back() { return (*this)[m_size - 1]; }
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_size); }

    Item& push_back(Item item) {
        if (m_size % kBlock == 0) {
            m_blocks.push_back(std::make_unique_for_overwrite<Room[]>(kBlock));
            MapRoomPages(m_blocks.back().get(), sizeof(Room) * kBlock);
        }
        Item* placed = ::new (static_cast<void*>(Slot(m_size))) Item(std::move(item));
        ++m_size;
        return *placed;
    }

private:
    struct Room {
        alignas(Item) std::byte bytes[sizeof(Item)];
    };

    Item* Slot(std::size_t at) const {
        return reinterpret_cast<Item*>(m_blocks[at / kBlock][at % kBlock].bytes);
    }
    void DestroyAll() {
        for (std::size_t at = m_size; at > 0; --at) {
            Slot(at - 1)->~Item();
        }
        m_size = 0;
    }

    std::vector<std::unique_ptr<Room[]>> m_blocks;
    std::size_t m_size = 0;
};

}  // namespace hostsim
