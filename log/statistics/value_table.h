#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace veltrace {

// The values of one field met so far, each numbered in the order it was first met, and how often
// each was counted. Only a value not met before allocates.
class ValueTable {
public:
    // The value's number; a value not met before is added, with a count of 0.
    std::uint32_t number(std::string_view value);
    // Counts the value once more; returns its number.
    std::uint32_t count(std::string_view value) {
        const std::uint32_t n = number(value);
        ++counts_[n];
        return n;
    }
    void addCount(std::uint32_t number, std::uint64_t count) { counts_[number] += count; }
    void resetCount(std::uint32_t number) { counts_[number] = 0; }
    void clear();

    std::size_t size() const { return values_.size(); }
    const std::vector<std::string>& values() const { return values_; }
    const std::vector<std::uint64_t>& counts() const { return counts_; }

private:
    // Hashes text and std::string alike, so that looking a value up copies nothing.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> numbers_;
    std::vector<std::string> values_;
    std::vector<std::uint64_t> counts_;
    // The values met last, most recent first: a field mostly repeats a value seen a message or
    // two before, and comparing is cheaper than hashing.
    std::array<std::uint32_t, 2> recent_{UINT32_MAX, UINT32_MAX};
};

}  // namespace veltrace
