#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "flow/flow_message.h"

namespace veltrace {

// One vertical lane of the chart: a party, or with lanes per TEI a party's link of one TEI.
struct FlowLane {
    std::string party;
    std::string tei;   // empty unless lanes are split by TEI
    std::string name;  // what the chart writes above the lane
};

// Where a message is drawn: from its sender's lane to the receivers' lanes. No receivers: a box
// in the sender's lane. No sender (a row without From): a note across all lanes.
struct FlowPlacement {
    int sender = -1;
    std::vector<int> receivers;
};

// The lanes of a chart, learnt from the messages in the order they are met: the parties in the
// order of their first appearance, and with lanes per TEI each party's lanes side by side, the
// TEIs in the order they first appear and the group TEI outermost. Of two parties the left one's
// lanes stand mirrored, so that each TEI's two lanes face each other across the middle and an
// arrow between them crosses no other lane.
class LaneSet {
public:
    explicit LaneSet(bool teiLanes = false) : teiLanes_(teiLanes) {}

    bool teiLanes() const { return teiLanes_; }
    const std::vector<FlowLane>& lanes() const { return lanes_; }
    std::size_t partyCount() const { return parties_.size(); }
    // The party index of lane.
    std::size_t partyOf(std::size_t lane) const { return laneParty_[lane]; }

    // Adds the lanes message needs. Returns whether a lane was added.
    bool learn(const FlowMessage& message);

    // With exactly two parties a message goes to the other party: to its lane of the same TEI,
    // or for the group TEI to every lane of it. With one party or more than two, it is a box.
    FlowPlacement place(const FlowMessage& message) const;

    void clear();

private:
    int find(std::size_t party, const std::string& tei) const;
    int partyIndex(const std::string& party) const;
    bool add(std::size_t party, const std::string& tei);
    bool addCounterparts();
    void order();
    std::string laneTei(const FlowMessage& message) const;

    bool teiLanes_;
    std::vector<std::string> parties_;
    std::vector<std::string> teis_;  // every TEI met, in the order of its first appearance
    std::vector<FlowLane> lanes_;
    std::vector<std::size_t> laneParty_;  // the party index of each lane
};

}  // namespace veltrace
