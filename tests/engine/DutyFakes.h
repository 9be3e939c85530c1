#pragma once
// A stand-in for the desktop's stay-awake service that counts the holds begun and ended.
#include <memory>
#include <string>
#include <vector>

#include "app/StayAwake.h"

namespace velmorant::test {

class CountingStayAwake final : public StayAwake {
public:
    struct Counts {
        int begun = 0, ended = 0;
        std::vector<std::string> reasons;
    };

    std::unique_ptr<Hold> begin(const std::string& reason) override {
        ++counts->begun;
        counts->reasons.push_back(reason);
        return std::make_unique<CountedHold>(counts);
    }
    int held() const { return counts->begun - counts->ended; }

    std::shared_ptr<Counts> counts = std::make_shared<Counts>();

private:
    class CountedHold final : public Hold {
    public:
        explicit CountedHold(std::shared_ptr<Counts> counts) : counts_(std::move(counts)) {}
        ~CountedHold() override { ++counts_->ended; }

    private:
        std::shared_ptr<Counts> counts_;
    };
};

}  // namespace velmorant::test
