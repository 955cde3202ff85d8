// Fuzz target for reading logs: any bytes must load, in blocks of any size on any number of
// workers, give well-formed rows and an index that agrees with the plain line split, cut every
// message into panes without failing, and be searched as a line-by-line search of the summary
// lines and panes would.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/line_list.h"
#include "log/index/log_index.h"
#include "log/index/message_panes.h"
#include "log/row/summary_row.h"
#include "log/scan/block_scan.h"
#include "log/search/message_search.h"
#include "tests/core/line_by_line_search.h"

namespace veltrace {
namespace {

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

void require(bool holds, const char* what) {
    if (!holds) {
        violated(what);
    }
}

// The input as a file that LogIndex can open by path, without touching the disk.
class MemoryFile {
public:
    explicit MemoryFile(std::string_view bytes) : fd_(::memfd_create("log-fuzz", MFD_CLOEXEC)) {
        require(fd_ >= 0, "memfd_create works");
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
            require(wrote > 0, "the input can be written");
            done += static_cast<std::size_t>(wrote);
        }
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
};

void checkIndex(const LogIndex& log, const std::vector<std::string_view>& lines) {
    require(log.lineCount() == lines.size(), "the line count matches the line split");
    require(log.msgIndexEntry(MessageNumber(log.messageCount())).value == log.lineCount(),
            "the index ends with the line count");
    std::uint64_t previous = 0;
    for (std::size_t i = 0; i < log.messageCount(); ++i) {
        const std::uint64_t marker = log.msgIndexEntry(MessageNumber(i)).value;
        require(marker > previous, "index entries increase strictly and skip line 0");
        require(marker < lines.size() && isMarkerLine(lines[marker]), "entries name marker lines");
        previous = marker;
    }
    require(log.messageCount() == 0 || previous < log.lineCount(),
            "the end sentinel follows the last marker");
}

void checkRows(const LogIndex& log, const std::vector<std::string_view>& lines) {
    std::size_t expected = 0;
    log.forEachRow(MessageNumber(0), [&](MessageNumber i, const SummaryRow& row) {
        require(i.value == expected++, "rows come in list order");
        const std::uint64_t summaryLine = log.msgIndexEntry(i).value + 2;
        const std::string_view summary =
            summaryLine < lines.size() ? lines[summaryLine] : std::string_view();
        require(std::string_view(row.data(), row.size()) == summaryRowText(summary),
                "a row is built from the line two below its marker");
        const std::string single = log.rowText(i);
        require(single.size() == kRowWidth, "every row is 131 bytes");
        require(single == std::string_view(row.data(), row.size()),
                "a row read alone equals the same row read in a block");
        return true;
    });
    require(expected == log.messageCount(), "there is one row per message");
}

void checkPanes(const LogIndex& log, const std::vector<std::string_view>& lines) {
    for (std::size_t i = 0; i < log.messageCount(); ++i) {
        MessageContent content;
        const PaneTexts panes = readMsgContent(log, MessageNumber(i), content);
        const std::uint64_t first = log.msgIndexEntry(MessageNumber(i)).value + 3;
        const std::uint64_t next = log.msgIndexEntry(MessageNumber(i + 1)).value;
        const std::vector<std::string_view>& cut = content.lines();
        require(cut.size() == (next >= first + 2 ? next - 1 - first : 0),
                "the content runs from three below the marker to two above the next");
        for (std::size_t k = 0; k < cut.size(); ++k) {
            require(cut[k] == lines[first + k], "the content lines are the log's lines");
        }

        // The panes, read top to bottom, give the content from its first layer on.
        std::vector<std::string_view> shown;
        for (const auto* pane : {&panes.top, &panes.middle, &panes.bottom}) {
            require(pane->empty() || pane == &panes.top || isLayerHeaderLine(pane->front()),
                    "a lower pane starts with a layer header");
            shown.insert(shown.end(), pane->begin(), pane->end());
        }
        require(shown.size() <= cut.size(), "the panes show no line twice");
        const std::size_t skipped = cut.size() - shown.size();
        for (std::size_t k = 0; k < shown.size(); ++k) {
            require(shown[k].data() == cut[skipped + k].data() &&
                        shown[k].size() == cut[skipped + k].size(),
                    "pane lines come in order from the content");
        }
        for (std::size_t k = 0; k < skipped; ++k) {
            require(!isLayerHeaderLine(cut[k]), "only lines before the first layer are left out");
        }
        require(panes.bottomShown == !panes.bottom.empty(),
                "the bottom pane is shown exactly when it has lines");
    }
}

// Expressions whose answer depends on seeing one line alone: look-aheads, look-behinds,
// anchors, inline options and classes that could cross a line end. The input picks two of
// them, and one is built around a byte taken from it.
constexpr std::string_view kExpressions[] = {
    "^.?$",
    "(?=\\S*=)",
    "(?<=\\s)\\(",
    "(?<![\\s\\S])\\w",
    "\\w(?!\\s)",
    "(?-m)^ \\d",
    "(?-m)\\S$",
    "(?s)=.B",
    "[^x]{3}$",
    "\\Aa|b\\z",
    "(?m)^$",
    "a(?=[\\s\\S]{2})",
    "\\W\\Z",
    "(?i)(?<=b)i",
    "\\d[^\\d]*\\|",
    // A run of plain characters that every match holds, next to quantifiers and alternatives.
    "BITM=?",
    "=B*I",
    "\\(=\\d",
    "BITM|x\\.",
    "(?<=\\s)ab\\S+",
};

// The patterns searched: a few fixed ones, expressions the input picks and one taken from it.
std::vector<SearchPattern> searchPatterns(std::string_view input) {
    const std::string taken(input.substr(std::min<std::size_t>(input.size(), 1), 3));
    const auto pick = [&](std::size_t at) {
        const auto byte = at < input.size() ? static_cast<unsigned char>(input[at]) : 0u;
        return std::string(kExpressions[byte % std::size(kExpressions)]);
    };
    char behind[8] = "";
    if (!taken.empty()) {
        std::snprintf(behind, sizeof behind, "\\x%02x", static_cast<unsigned char>(taken[0]));
    }
    const std::string around = std::string("(?<=") + behind + ")\\S(?!\\s)";
    std::vector<SearchPattern> patterns = {{"(=", true, false},   {"bitm", false, false},
                                           {pick(0), true, true}, {pick(2), false, true},
                                           {around, true, true},  {taken, false, false}};
    // The taken bytes as an expression, each escaped, the last one optional.
    if (!taken.empty()) {
        std::string quoted;
        for (const char c : taken) {
            quoted += std::isalnum(static_cast<unsigned char>(c)) ? "" : "\\";
            quoted += c;
        }
        patterns.push_back({quoted + "?", false, true});
    }
    return patterns;
}

// Every pattern searched while one load reads the log, as the viewer searches while it loads.
class SearchesWhileLoading : public BlockConsumer {
public:
    explicit SearchesWhileLoading(const std::vector<SearchPattern>& patterns) {
        found_.resize(patterns.size());
        for (std::size_t p = 0; p < patterns.size(); ++p) {
            matchers_.emplace_back(patterns[p]);
            searches_.emplace_back(matchers_.back(), [this, p](MessageNumber message) {
                found_[p].push_back(message.value);
                return true;
            });
        }
    }

    void consumeBlock(std::size_t block, std::uint64_t offset, std::string_view bytes,
                      const BlockMarkers& markers) override {
        for (LoadSearch& search : searches_) {
            search.consumeBlock(block, offset, bytes, markers);
        }
    }
    void blockStitched(const LogIndex& index, std::size_t block, std::uint64_t offset,
                       std::string_view bytes) override {
        for (LoadSearch& search : searches_) {
            search.blockStitched(index, block, offset, bytes);
        }
    }

    // The search while loading and the search of the loaded log find what a line-by-line
    // search finds.
    void check(const LogIndex& log) {
        for (std::size_t p = 0; p < searches_.size(); ++p) {
            searches_[p].finish(log);
            const std::vector<std::size_t> expected = testing::lineByLineMatches(log, matchers_[p]);
            require(found_[p] == expected,
                    "the search while loading matches the line-by-line search");
            const std::vector<std::uint32_t> filtered = filterMessages(log, matchers_[p], {}, 64);
            require(std::equal(filtered.begin(), filtered.end(), expected.begin(), expected.end()),
                    "the filter matches the line-by-line search");
        }
    }

private:
    std::deque<TextMatcher> matchers_;  // a search refers to its matcher: neither may move
    std::deque<LoadSearch> searches_;
    std::vector<std::vector<std::size_t>> found_;
};

// Loads text as a log file, read in blocks of blockSize bytes by workers threads with the scan's
// loop scanPath, and checks everything the viewer reads of it; with input, also the search,
// riding along with the same load.
void checkLog(std::string_view text, std::size_t blockSize, unsigned workers,
              BlockScanPath scanPath, std::optional<std::string_view> input) {
    const MemoryFile file(text);
    try {
        std::optional<SearchesWhileLoading> searches;
        if (input) {
            searches.emplace(searchPatterns(*input));
        }
        std::vector<SummaryRow> rows;
        const LogIndex log = LogIndex::load(
            file.path(), {}, [&](MessageNumber, const SummaryRow& row) { rows.push_back(row); },
            {blockSize, workers, searches ? &*searches : nullptr, scanPath});
        const std::vector<std::string_view> lines = splitLineViews(text);
        checkIndex(log, lines);
        checkRows(log, lines);
        require(rows.size() == log.messageCount(), "the load gives one row per message");
        for (std::size_t i = 0; i < rows.size(); ++i) {
            require(std::string_view(rows[i].data(), kRowWidth) == log.rowText(MessageNumber(i)),
                    "a row built while loading equals the row read back");
        }
        checkPanes(log, lines);
        if (searches) {
            searches->check(log);
        }
    } catch (const Error& error) {
        std::fprintf(stderr, "unexpected failure: %s\n", error.what());
        std::abort();
    }
}

}  // namespace
}  // namespace veltrace

// The first byte picks how the log is read: blocks of 1 to 64 bytes, so that a small input
// already lies across many block edges, on one to three workers; the rest is the log. A large
// input is read in no more than about 64 blocks, so that it costs no more than a small one. Each
// input is also read in blocks of the program's own size, by one of the scan's loops in turn.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t blockSize = std::max<std::size_t>(1 + data[0] % 64, input.size() / 64);
    using veltrace::BlockScanPath;
    constexpr BlockScanPath kScanPaths[] = {BlockScanPath::Avx512, BlockScanPath::Avx2,
                                            BlockScanPath::Sse2};
    veltrace::checkLog(input, blockSize, 1 + data[0] / 64 % 3, BlockScanPath::Best, input);
    veltrace::checkLog(input, veltrace::BlockPlan::kDefaultBlockSize, 0,
                       kScanPaths[size % std::size(kScanPaths)], std::nullopt);
    return 0;
}
