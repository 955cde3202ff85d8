/*
 * Learns a chart's lanes from messages in the order they are met, and tells where each message is
 * drawn. learn registers the sender as a party and adds its lane. With TEI lanes and two parties
 * it also adds the lanes facing it. Every add re-sorts the lanes, kept in lanes_ with laneParty_
 * in step, so a lane index from place holds only until the next learn adds a lane.
 */
#include "flow/lane_set.h"

#include <algorithm>

namespace veltrace {

std::string LaneSet::laneTei(const FlowMessage& message) const {
    // Without TEI lanes every lane has the empty TEI, so each party gets exactly one lane.
    return teiLanes_ ? message.tei : std::string();
}

int LaneSet::partyIndex(const std::string& party) const {
    const auto found = std::find(parties_.begin(), parties_.end(), party);
    return found == parties_.end() ? -1 : static_cast<int>(found - parties_.begin());
}

int LaneSet::find(std::size_t party, const std::string& tei) const {
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
        if (laneParty_[i] == party && lanes_[i].tei == tei) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool LaneSet::add(std::size_t party, const std::string& tei) {
    if (find(party, tei) >= 0) {
        return false;
    }
    if (std::find(teis_.begin(), teis_.end(), tei) == teis_.end()) {
        teis_.push_back(tei);
    }
    const std::string& name = parties_[party];
    // The heading is the party's name, followed by a space and the TEI when there is one.
    lanes_.push_back(FlowLane{name, tei, tei.empty() ? name : name + " " + tei});
    laneParty_.push_back(party);
    order();
    return true;
}

void LaneSet::order() {
    auto teiRank = [this](const std::string& tei) {
        if (tei == kGroupTei) {
            return static_cast<std::ptrdiff_t>(teis_.size());
        }
        return std::find(teis_.begin(), teis_.end(), tei) - teis_.begin();
    };
    // With two parties, party 0's lanes sort by falling TEI rank and party 1's by rising rank.
    // Take parties A and B with TEIs met as 5, 127, 9: the group TEI ranks 3, after every other,
    // giving A 127, A 9, A 5, B 5, B 9, B 127.
    const bool mirrored = parties_.size() == 2;
    std::vector<std::size_t> places(lanes_.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        places[i] = i;
    }
    std::sort(places.begin(), places.end(), [&](std::size_t a, std::size_t b) {
        if (laneParty_[a] != laneParty_[b]) {
            return laneParty_[a] < laneParty_[b];
        }
        const std::ptrdiff_t rankA = teiRank(lanes_[a].tei);
        const std::ptrdiff_t rankB = teiRank(lanes_[b].tei);
        return mirrored && laneParty_[a] == 0 ? rankA > rankB : rankA < rankB;
    });
    std::vector<FlowLane> lanes;
    std::vector<std::size_t> laneParty;
    lanes.reserve(places.size());
    laneParty.reserve(places.size());
    for (const std::size_t i : places) {
        lanes.push_back(std::move(lanes_[i]));
        laneParty.push_back(laneParty_[i]);
    }
    lanes_ = std::move(lanes);
    laneParty_ = std::move(laneParty);
}

// With two parties, each lane of one TEI has its counterpart on the other side, so that every
// message of that TEI has a lane to go to. The group TEI goes to every lane instead.
bool LaneSet::addCounterparts() {
    if (!teiLanes_ || parties_.size() != 2) {
        return false;
    }
    bool added = false;
    // Each add re-sorts lanes_, so the scan starts over after any lane is added. It ends once a
    // full scan adds none, and each pass adds a lane that was not there before.
    for (bool more = true; more;) {
        more = false;
        for (std::size_t i = 0; i < lanes_.size() && !more; ++i) {
            if (lanes_[i].tei != kGroupTei) {
                more = add(1 - laneParty_[i], std::string(lanes_[i].tei));
            }
        }
        added = added || more;
    }
    return added;
}

bool LaneSet::learn(const FlowMessage& message) {
    if (message.from.empty()) {
        return false;
    }
    bool added = false;
    int party = partyIndex(message.from);
    if (party < 0) {
        parties_.push_back(message.from);
        party = static_cast<int>(parties_.size()) - 1;
        added = true;
        // A second party mirrors the first one's lanes, a third undoes it.
        order();
    }
    added = add(static_cast<std::size_t>(party), laneTei(message)) || added;
    // A group-TEI message gives the other party a group lane only while that party has no lane at
    // all, so place finds a receiver for it.
    if (teiLanes_ && parties_.size() == 2 && message.tei == kGroupTei) {
        const std::size_t other = 1 - static_cast<std::size_t>(party);
        if (std::find(laneParty_.begin(), laneParty_.end(), other) == laneParty_.end()) {
            added = add(other, std::string(kGroupTei)) || added;
        }
    }
    return addCounterparts() || added;
}

FlowPlacement LaneSet::place(const FlowMessage& message) const {
    FlowPlacement placement;
    // A row without From, or a sender never learnt, leaves sender at -1: a note.
    const int party = message.from.empty() ? -1 : partyIndex(message.from);
    if (party < 0) {
        return placement;
    }
    placement.sender = find(static_cast<std::size_t>(party), laneTei(message));
    if (placement.sender < 0 || parties_.size() != 2) {
        return placement;
    }
    const std::size_t other = 1 - static_cast<std::size_t>(party);
    if (teiLanes_ && message.tei == kGroupTei) {
        for (std::size_t i = 0; i < lanes_.size(); ++i) {
            if (laneParty_[i] == other) {
                placement.receivers.push_back(static_cast<int>(i));
            }
        }
    } else if (const int receiver = find(other, laneTei(message)); receiver >= 0) {
        placement.receivers.push_back(receiver);
    }
    return placement;
}

void LaneSet::clear() {
    parties_.clear();
    teis_.clear();
    lanes_.clear();
    laneParty_.clear();
}

}  // namespace veltrace
