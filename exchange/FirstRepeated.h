#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

// The index of the first item equal to an item before it, or nothing. One hash and about one
// comparison an item: a file may name a hundred thousand columns.
template <class Item, class Hash = std::hash<Item>>
std::optional<size_t> FirstRepeated(const std::vector<Item>& items)
{
    std::unordered_set<Item, Hash> seen;
    seen.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        if (!seen.insert(items[i]).second)
            return i;
    return std::nullopt;
}
