/*
 * Keeps a fixed array of position-value pairs beside one flag per slot and a count of the flags
 * that are on; the three have to change together. Lookups bounds-test a position and turn it into
 * a slot number, while iterators walk the slot numbers and step over those whose flag is off. A
 * flag is turned on by operator[] and off by erase and clear, which also put a default value back.
 */
#pragma once
// The board's cells by position: one slot per board square, looked up by index. It reads like an
// ordered map of positions (find, at, operator[], erase, iteration row by row, column by column), and
// a slot may be held with no cell in it, as a map entry may.
#include <array>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "core/BoardPos.h"
#include "core/GlobalData.h"

namespace numerge::core {

template <class T>
class CellGrid {
public:
    using key_type = BoardPos;
    using mapped_type = T;
    using value_type = std::pair<const BoardPos, T>;
    static constexpr size_t kSlots = static_cast<size_t>(kBoardRows) * static_cast<size_t>(kBoardCols);

    // Holds just the grid and a slot number, so adding or erasing other cells leaves it usable; a
    // cell added ahead of it is met later in the walk, one added behind it is not.
    template <bool Const>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CellGrid::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using Grid = std::conditional_t<Const, const CellGrid, CellGrid>;

        Iter() = default;
        // Skip moves to the first held slot, so on an empty grid begin() ends at kSlots and equals
        // end().
        Iter(Grid* grid, size_t at) : m_grid(grid), m_at(at) { Skip(); }
        operator Iter<true>() const { return Iter<true>(m_grid, m_at); }  // NOLINT: as a map's

        reference operator*() const { return m_grid->m_slots[m_at]; }
        pointer operator->() const { return &m_grid->m_slots[m_at]; }
        Iter& operator++() {
            ++m_at;
            Skip();
            return *this;
        }
        Iter operator++(int) {
            Iter before = *this;
            ++*this;
            return before;
        }
        // Compares slot numbers and not grids, so it has meaning only between iterators of one
        // grid.
        bool operator==(const Iter& o) const { return m_at == o.m_at; }
        size_t Index() const { return m_at; }

    private:
        // The bound is tested first: m_held is not read at kSlots, nor the null grid of a default
        // iterator.
        void Skip() {
            while (m_at < kSlots && !m_grid->m_held[m_at]) ++m_at;
        }
        Grid* m_grid = nullptr;
        size_t m_at = kSlots;
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    CellGrid() : m_slots(MakeSlots(std::make_index_sequence<kSlots>())) {}
    CellGrid(const CellGrid&) = delete;
    CellGrid& operator=(const CellGrid&) = delete;

    static bool OnBoard(BoardPos p) { return p.x >= 0 && p.x < kBoardRows && p.y >= 0 && p.y < kBoardCols; }

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, kSlots); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, kSlots); }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    iterator find(BoardPos p) { return OnBoard(p) && m_held[Index(p)] ? iterator(this, Index(p)) : end(); }
    const_iterator find(BoardPos p) const {
        return OnBoard(p) && m_held[Index(p)] ? const_iterator(this, Index(p)) : end();
    }
    size_t count(BoardPos p) const { return find(p) == end() ? 0 : 1; }
    // The cell at a position, or null when the slot is empty: the search's plain lookup.
    const T* Get(BoardPos p) const {
        return OnBoard(p) && m_held[Index(p)] ? &m_slots[Index(p)].second : nullptr;
    }

    T& at(BoardPos p) {
        if (!OnBoard(p) || !m_held[Index(p)]) throw std::out_of_range("no cell at " + p.ToString());
        return m_slots[Index(p)].second;
    }
    const T& at(BoardPos p) const {
        if (!OnBoard(p) || !m_held[Index(p)]) throw std::out_of_range("no cell at " + p.ToString());
        return m_slots[Index(p)].second;
    }
    // Even a plain read through here holds the slot and raises size(); use find, Get or at to look
    // without adding.
    T& operator[](BoardPos p) {
        if (!OnBoard(p)) throw std::out_of_range("no board square at " + p.ToString());
        const size_t i = Index(p);
        if (!m_held[i]) {
            m_held[i] = true;
            ++m_size;
        }
        return m_slots[i].second;
    }

    // The iterator must stand on a held slot, since the count drops without a test. The result is
    // the next held cell, so a loop can erase as it walks.
    iterator erase(iterator it) {
        const size_t i = it.Index();
        m_slots[i].second = T();
        m_held[i] = false;
        --m_size;
        return iterator(this, i + 1);
    }
    void clear() {
        for (size_t i = 0; i < kSlots; ++i) {
            m_slots[i].second = T();
            m_held[i] = false;
        }
        m_size = 0;
    }

private:
    // Row by row: (2, 3) gives 2 * 7 + 3 = 17. Test OnBoard first, as (0, 9) would give 9, the
    // slot of (1, 2).
    static size_t Index(BoardPos p) {
        return static_cast<size_t>(p.x) * static_cast<size_t>(kBoardCols) + static_cast<size_t>(p.y);
    }
    template <size_t... I>
    static std::array<value_type, kSlots> MakeSlots(std::index_sequence<I...>) {
        return {
            value_type{BoardPos{static_cast<int>(I) / kBoardCols, static_cast<int>(I) % kBoardCols}, T()}...};
    }

    std::array<value_type, kSlots> m_slots;
    std::array<bool, kSlots> m_held{};
    size_t m_size = 0;
};

}  // namespace numerge::core
