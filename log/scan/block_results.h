#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace veltrace {

// What a block consumer's workers make of each block, kept until the loading thread takes it in
// when the block is stitched. Results are reused: there are never more than the blocks the load
// holds at once, and a result keeps what it allocated for the next block.
template <typename Result>
class BlockResults {
public:
    // A result to fill on a worker: one taken in before, or else make().
    template <typename Make>
    std::unique_ptr<Result> spare(Make make) {
        {
            const std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                std::unique_ptr<Result> result = std::move(spare_.back());
                spare_.pop_back();
                return result;
            }
        }
        return make();
    }

    void put(std::size_t block, std::unique_ptr<Result> result) {
        const std::lock_guard lock(mutex_);
        filled_.emplace_back(block, std::move(result));
    }

    // The result put for block, if any.
    std::unique_ptr<Result> take(std::size_t block) {
        const std::lock_guard lock(mutex_);
        const auto found =
            std::find_if(filled_.begin(), filled_.end(),
                         [block](const auto& filled) { return filled.first == block; });
        if (found == filled_.end()) {
            return nullptr;
        }
        std::unique_ptr<Result> result = std::move(found->second);
        filled_.erase(found);
        return result;
    }

    // Gives a result taken in back for reuse.
    void reuse(std::unique_ptr<Result> result) {
        if (result) {
            const std::lock_guard lock(mutex_);
            spare_.push_back(std::move(result));
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Result>> spare_;
    std::vector<std::pair<std::size_t, std::unique_ptr<Result>>> filled_;
};

}  // namespace veltrace
