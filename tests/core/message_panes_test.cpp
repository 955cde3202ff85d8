/*
 * Tests how a message's lines are sorted into the top, middle and bottom panes. isLayerHeaderLine
 * decides which lines open a layer, and splitIntoPanes puts the first layer on top, the second in
 * the middle and the third with any later ones at the bottom, showing the bottom pane only when a
 * third layer exists.
 */
#include "log/index/message_panes.h"

#include <gtest/gtest.h>

#include <vector>

namespace veltrace {
namespace {

using Lines = std::vector<std::string_view>;

TEST(MessagePanes, LayerHeaderLineRule) {
    // By these cases a header is at least 12 characters long, holds "(=" or " (RL)", and has no
    // "|" among its first 11 characters.
    const std::pair<std::string_view, bool> cases[] = {
        {"LAPD (=Layer 2) frame", true}, {"Q.931 frame (RL) x", true},
        {"Q.931 frame(RL) x", false},   // needs the space before "(RL)"
        {"abc (=def)x", false},         // 11 characters: too short
        {"abcd (=defg", false},         // 11 characters
        {"abcd (=defgh", true},         // 12 characters
        {"Bearer cap| (=1) x", false},  // "|" as the 11th character
        {"Bearer cap |(=1) x", true},   // "|" as the 12th character does not count
        {"lapd (= x and more", true},    {"no marker at all here", false},
    };
    for (const auto& [line, isHeader] : cases) {
        EXPECT_EQ(isLayerHeaderLine(line), isHeader) << line;
    }
}

TEST(MessagePanes, LayersGoToTopMiddleAndBottom) {
    const Lines l2 = {"LAPD (=Layer 2) header", "  SAPI    | 0"};
    const Lines l3 = {"Q.931 (=Layer 3) header", "  Call ref| 1"};
    const Lines l4 = {"Bearer capability (RL) x", "  Coding  | ITU"};
    const Lines l5 = {"Channel ident (=IE) head"};

    struct Case {
        const char* what;
        Lines content, top, middle, bottom;
        bool bottomShown;
    };
    // Joins line lists so the content and expected panes can be built from whole layers.
    auto cat = [](std::initializer_list<Lines> parts) {
        Lines all;
        for (const auto& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    const Lines noLayers = {"plain text", "  x       | y"};
    // Lines before the first header are dropped, and a fourth layer joins the third in the bottom
    // pane.
    const Case cases[] = {
        {"empty content", {}, {}, {}, {}, false},
        {"no layer header: everything on top", noLayers, noLayers, {}, {}, false},
        {"lines before the first header go nowhere", cat({{"preamble"}, l2}), l2, {}, {}, false},
        {"two layers", cat({l2, l3}), l2, l3, {}, false},
        {"three layers", cat({l2, l3, l4}), l2, l3, l4, true},
        {"four layers: the rest in the bottom pane", cat({l2, l3, l4, l5}), l2, l3, cat({l4, l5}),
         true},
    };
    for (const Case& c : cases) {
        const PaneTexts panes = splitIntoPanes(c.content);
        EXPECT_EQ(panes.top, c.top) << c.what;
        EXPECT_EQ(panes.middle, c.middle) << c.what;
        EXPECT_EQ(panes.bottom, c.bottom) << c.what;
        EXPECT_EQ(panes.bottomShown, c.bottomShown) << c.what;
    }
}

}  // namespace
}  // namespace veltrace
