// veltrace-genlog: writes a synthetic K1205 log of a given size for benchmarks and load tests.
// The output depends on SIZE alone (fixed seed), so two runs give the same file.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// Printed to stderr with exit status 2 whenever the arguments do not parse.
constexpr std::string_view kUsage =
    "Usage: veltrace-genlog [--short] SIZE OUTPUT\n"
    "Writes a K1205 log in the long ASCII format of about SIZE bytes to OUTPUT.\n"
    "--short writes short messages, about 1.2 million per GiB instead of 0.6 million.\n"
    "SIZE is a number of bytes, optionally followed by K, M or G (powers of 1024).\n";

// xorshift64*: fast, and the same sequence on every platform.
class Random {
public:
    std::uint64_t next() {
        // The state starts non-zero, and these steps keep it non-zero; a zero state would stay
        // zero for good.
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }
    // A number in [0, bound).
    std::uint32_t below(std::uint32_t bound) {
        // The top 32 bits are scaled by bound without a division. For example, top bits 0x80000000
        // with bound 100 give 50.
        return static_cast<std::uint32_t>(((next() >> 32) * bound) >> 32);
    }
    // True for about percent out of every hundred calls; chance(1) is about one in a hundred.
    bool chance(std::uint32_t percent) { return below(100) < percent; }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[below(N)];
    }

private:
    std::uint64_t state_ = 0x4B31323035ULL;
};

// Collects the text in one large buffer and hands it to the file in big writes; a line is
// built in place, never as a string of its own.
class Output {
public:
    // 8 MiB: the buffer is written out only once it reaches this size.
    static constexpr std::size_t kFlushSize = std::size_t{8} << 20;

    // The reserve leaves 64 KiB above the flush size for the message that crosses it.
    explicit Output(int fd) : fd_(fd) { buffer_.reserve(kFlushSize + (1 << 16)); }

    void text(std::string_view s) { buffer_.insert(buffer_.end(), s.begin(), s.end()); }
    void chars(char c, std::size_t count) { buffer_.insert(buffer_.end(), count, c); }
    void endLine() { text("\r\n"); }

    // Decimal, left-padded with fill up to width; a longer number is never cut. number(7, 3)
    // writes "007", and number(12345, 3) writes "12345".
    void number(std::uint64_t value, int width = 0, char fill = '0') {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        const auto length = static_cast<int>(end - digits);
        if (width > length) {
            chars(fill, static_cast<std::size_t>(width - length));
        }
        text(std::string_view(digits, static_cast<std::size_t>(length)));
    }

    void hexByte(std::uint32_t value) {
        // Only the low byte is written, as two uppercase digits; 129 gives "81".
        constexpr std::string_view kHex = "0123456789ABCDEF";
        buffer_.push_back(kHex[(value >> 4) & 0xF]);
        buffer_.push_back(kHex[value & 0xF]);
    }

    // A field line: the name in ten columns, "|" in the eleventh, then the value.
    void fieldStart(std::string_view name) {
        text(name);
        // Names of ten characters or more get no padding. "  Address" has nine and gets one blank
        // before "| ".
        chars(' ', name.size() < 10 ? 10 - name.size() : 0);
        text("| ");
    }

    // Bytes written by the current message so far.
    std::size_t pending() const { return buffer_.size() - messageStart_; }
    // Must be called at the start of each message, before any of its text. flush resets the mark
    // to 0, which holds only when flushes fall between messages.
    void startMessage() { messageStart_ = buffer_.size(); }

    // Writes out whole messages only once enough has gathered; false on a write error.
    bool flushIfFull() { return buffer_.size() < kFlushSize || flush(); }

    bool flush() {
        const char* data = buffer_.data();
        std::size_t left = buffer_.size();
        // Partial writes continue where they stopped, and EINTR retries. A write returning zero or
        // an error gives false and leaves the buffer as it was.
        while (left > 0) {
            const ssize_t done = ::write(fd_, data, left);
            if (done < 0 && errno == EINTR) {
                continue;
            }
            if (done <= 0) {
                return false;
            }
            data += done;
            left -= static_cast<std::size_t>(done);
        }
        // written_ counts flushed bytes; total adds what is still buffered.
        written_ += buffer_.size();
        buffer_.clear();
        messageStart_ = 0;
        return true;
    }

    std::uint64_t total() const { return written_ + buffer_.size(); }

private:
    int fd_;
    std::vector<char> buffer_;
    std::size_t messageStart_ = 0;
    std::uint64_t written_ = 0;
};

struct CallMessage {
    std::string_view name;
    std::uint32_t code;
};

// The code is written in hex in the MsgType line.
constexpr std::array<CallMessage, 10> kCallMessages{{{"SETUP", 0x05},
                                                     {"CALL PROCEEDING", 0x02},
                                                     {"ALERTING", 0x01},
                                                     {"CONNECT", 0x07},
                                                     {"CONNECT ACK", 0x0F},
                                                     {"DISCONNECT", 0x45},
                                                     {"RELEASE", 0x4D},
                                                     {"RELEASE COMPLETE", 0x5A},
                                                     {"FACILITY", 0x62},
                                                     {"INFORMATION", 0x7B}}};

// RR is listed three times, so it comes up about three picks in eight.
constexpr std::array<std::string_view, 8> kLinkFrames{"RR",  "RR",    "RR", "RNR",
                                                      "REJ", "SABME", "UA", "DISC"};

constexpr std::array<std::string_view, 8> kElements{"Bearer capability",
                                                    "Channel identification",
                                                    "Called party number",
                                                    "Calling party number",
                                                    "Cause",
                                                    "Progress indicator",
                                                    "Date/time",
                                                    "High layer compatibility"};

constexpr std::array<std::string_view, 6> kBitMeanings{
    "ext 1, coding CCITT (=00), transfer capability speech",
    "ext 1, circuit mode, 64 kbit/s",
    "ext 1, layer 1 (=01), G.711 A-law",
    "ext 1, basic interface, B1 (=exclusive)",
    "type of number national (=010), plan ISDN/telephony (=0001)",
    "ext 1, cause 16 (=normal call clearing)"};

// Writes the header once, then one message per call. Record number, time and packet offset carry
// from message to message, and every line ends with CR LF.
class LogGenerator {
public:
    LogGenerator(Output& out, bool shortMessages) : out_(out), shortMessages_(shortMessages) {}

    void header() {
        out_.text("K1205 ISDN Protocol Tester  -  Trace export, long format");
        out_.endLine();
        out_.text("Trace file  : SYNTHETIC.K12 (generated for load tests)");
        out_.endLine();
        out_.text("Interface   : S0 basic rate, D-channel");
        out_.endLine();
        out_.endLine();
    }

    void message() {
        // Marks the message start so pending measures this message only.
        out_.startMessage();
        ++record_;
        // Reset to 4 so the first layer 2 padding line of each message is "Oct 005".
        octet_ = 4;
        advanceTime();
        const bool fromUser = random_.chance(50);
        const std::size_t targetSize =
            shortMessages_ ? 256 + random_.below(1280) : 512 + random_.below(2560);
        const std::uint32_t layers = 1 + random_.below(4);

        out_.text("=BITM=== Record ");
        // Record 12 is written "00000012" in the header and "      12" in the frame line.
        out_.number(record_, 8);
        out_.text(" ");
        out_.chars('=', 40);
        out_.endLine();
        out_.text("          Frame ");
        out_.number(record_, 8, ' ');
        out_.text("  Port S0-1  D-channel  16 kbit/s");
        out_.endLine();

        const CallMessage& call = random_.pick(kCallMessages);
        // Only single-layer messages take a frame other than I.
        const std::string_view linkFrame = layers == 1 ? random_.pick(kLinkFrames) : "I";
        // TEI management arises only in two-layer messages, one time in ten. The ROSE layer comes
        // only on four-layer FACILITY messages.
        const bool teiManagement = layers == 2 && random_.chance(10);
        const bool supplementary = layers == 4 && call.code == 0x62;
        summary(fromUser, layers, call.name, linkFrame, teiManagement, supplementary);

        // TEI management frames are UI and go to TEI 127.
        lapdLayer(fromUser, teiManagement ? "UI" : linkFrame, teiManagement ? 127 : tei_);
        if (layers >= 2) {
            if (teiManagement) {
                teiLayer();
            } else {
                callLayer(call);
            }
        }
        if (layers >= 3) {
            gapBetweenLayers();
            elementsLayer();
        }
        if (layers == 4) {
            gapBetweenLayers();
            packetLayer();
        }
        // The last layer grows to the message's size with more field lines of its kind.
        while (out_.pending() + 64 < targetSize) {
            paddingLine(layers);
        }
        // A blank line ends the message.
        out_.endLine();
    }

private:
    void advanceTime() {
        // Now and then two frames share a millisecond.
        if (!random_.chance(4)) {
            milliseconds_ += 1 + random_.below(120);
        }
    }

    void time() {
        // Time wraps at 24 hours. 21723456 ms is written as 06:02:03.456.
        const std::uint64_t ms = milliseconds_ % (24ULL * 3600 * 1000);
        out_.number(ms / 3600000, 2);
        out_.text(":");
        out_.number(ms / 60000 % 60, 2);
        out_.text(":");
        out_.number(ms / 1000 % 60, 2);
        out_.text(".");
        out_.number(ms % 1000, 3);
    }

    void summary(bool fromUser, std::uint32_t layers, std::string_view callName,
                 std::string_view linkFrame, bool teiManagement, bool supplementary) {
        // About one summary in a hundred starts with "*".
        out_.text(random_.chance(1) ? "*" : " ");
        time();
        out_.text(fromUser ? "  TE  " : "  NT  ");
        out_.number(teiManagement ? 127 : tei_);
        // 63 matches the SAPI the LAPD layer writes for TEI 127.
        out_.text(teiManagement ? "  63  " : "  0  ");
        out_.number(4 + random_.below(60));
        out_.text("  LAPD  ");
        out_.text(teiManagement ? "UI" : linkFrame);
        // After the LAPD pair, two-layer TEI management adds a TEI pair, other messages of two or
        // more layers add a Q.931 pair, and supplementary ones add a ROSE part.
        if (teiManagement) {
            out_.text("  TEI  ");
            out_.text(fromUser ? "ID REQUEST" : "ID ASSIGN");
        } else if (layers >= 2) {
            out_.text("  Q.931  ");
            out_.text(callName);
        }
        if (supplementary) {
            out_.text("  ROSE  Invoke  AOC  AOC-D");
        }
        // The status column closes the line; the list never shows it.
        out_.text("  ok");
        out_.endLine();
    }

    void lapdLayer(bool fromUser, std::string_view frame, std::uint32_t tei) {
        out_.text("LAPD      Q.921 data link (=");
        // I, UI, SABME and DISC are shown as commands, every other frame as a response.
        out_.text(frame == "I" || frame == "UI" || frame == "SABME" || frame == "DISC"
                      ? "command"
                      : "response");
        out_.text(fromUser ? ")  TE -> NT" : ")  NT -> TE");
        out_.endLine();
        out_.fieldStart("  Address");
        out_.hexByte(fromUser ? 0x00 : 0x02);
        out_.text(" ");
        // TEI shifted left with the low bit set: TEI 64 gives 81 and TEI 127 gives FF.
        out_.hexByte(tei << 1 | 1);
        out_.endLine();
        out_.fieldStart("  SAPI");
        out_.text(tei == 127 ? "63         (=layer 2 management)" : "0          (=call control)");
        out_.endLine();
        out_.fieldStart("  TEI");
        out_.number(tei);
        out_.text(tei == 127 ? " (=group, broadcast)" : " (=automatic assignment)");
        out_.endLine();
        out_.fieldStart("  Control");
        out_.text(frame);
        out_.text("  N(R)=");
        out_.number(random_.below(128));
        out_.endLine();
        out_.fieldStart("  FCS");
        out_.hexByte(random_.below(256));
        out_.text(" ");
        out_.hexByte(random_.below(256));
        out_.text("       (=correct)");
        out_.endLine();
    }

    void teiLayer() {
        out_.text("TEI-MGMT  TEI management procedure (=Q.921 5.3)");
        out_.endLine();
        out_.fieldStart("  Ri");
        out_.number(random_.below(65536));
        out_.endLine();
        out_.fieldStart("  Ai");
        out_.number(tei_);
        out_.text(" (=assigned TEI)");
        out_.endLine();
    }

    void callLayer(const CallMessage& call) {
        out_.text("Q.931     DSS1 call control (=ETS 300 102)  ");
        out_.text(call.name);
        out_.endLine();
        out_.fieldStart("  Discr");
        out_.text("08         (=Q.931 user-network call control)");
        out_.endLine();
        out_.fieldStart("  CallRef");
        out_.text("01 ");
        out_.hexByte(random_.below(128));
        out_.endLine();
        out_.fieldStart("  MsgType");
        out_.hexByte(call.code);
        out_.text("         ");
        out_.text(call.name);
        out_.endLine();
    }

    void elementsLayer() {
        out_.text("  ");
        out_.text(random_.pick(kElements));
        out_.text(" (RL)  IE ");
        out_.hexByte(random_.below(128));
        out_.text("  length ");
        out_.number(1 + random_.below(12));
        out_.endLine();
        bitLine();
    }

    void bitLine() {
        const std::uint32_t octet = random_.below(256);
        // Bits go out high first with a blank after the fourth, so 0xA5 is written "1010 0101".
        for (int bit = 7; bit >= 0; --bit) {
            out_.text((octet >> bit) & 1 ? "1" : "0");
            if (bit == 4) {
                out_.text(" ");
            }
        }
        out_.text(" | ");
        out_.text(random_.pick(kBitMeanings));
        out_.endLine();
    }

    void packetLayer() {
        out_.text("Packet    octets as captured (=hex)");
        out_.endLine();
        packetLine();
    }

    void packetLine() {
        out_.text("  ");
        // Four hex digits of the offset's low 16 bits, then 16 random bytes. The offset runs on
        // across messages.
        out_.hexByte(packetOffset_ >> 8 & 0xFF);
        out_.hexByte(packetOffset_ & 0xFF);
        out_.text("    | ");
        for (int i = 0; i < 16; ++i) {
            out_.hexByte(random_.below(256));
            out_.text(i == 15 ? "" : " ");
        }
        out_.endLine();
        packetOffset_ += 16;
    }

    void paddingLine(std::uint32_t layers) {
        // Three layers pad with bit lines and four with packet lines, like the layer each ends
        // with.
        switch (layers) {
            case 1:
                out_.fieldStart("  Info");
                for (int i = 0; i < 16; ++i) {
                    out_.hexByte(random_.below(256));
                    out_.text(" ");
                }
                out_.endLine();
                break;
            case 2:
                // An octet of the message body spelled out: "  Oct 012 | 8A  meaning".
                out_.text("  Oct ");
                // Pre-incremented from 4, so numbering starts at 005.
                out_.number(++octet_, 3);
                out_.text(" | ");
                out_.hexByte(random_.below(256));
                out_.text("         ");
                out_.text(random_.pick(kBitMeanings));
                out_.endLine();
                break;
            case 3:
                bitLine();
                break;
            default:
                packetLine();
                break;
        }
    }

    void gapBetweenLayers() {
        // One gap in twenty gets a blank line.
        if (random_.chance(5)) {
            out_.endLine();
        }
    }

    Output& out_;
    bool shortMessages_;
    Random random_;
    std::uint64_t record_ = 0;
    std::uint64_t milliseconds_ = 6ULL * 3600 * 1000;  // the trace starts at 06:00
    // Never changed, so every message that is not TEI management uses TEI 64.
    std::uint32_t tei_ = 64;
    std::uint32_t packetOffset_ = 0;
    std::uint32_t octet_ = 0;
};

std::optional<std::uint64_t> parseSize(std::string_view text) {
    std::uint64_t value = 0;
    // Digits only, with no sign or blank in front; a value past 64 bits makes from_chars fail, and
    // so does an empty text.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    const std::string_view suffix(end, static_cast<std::size_t>(text.data() + text.size() - end));
    int shift = 0;
    // Case-insensitive K, M or G; any other suffix is rejected.
    if (suffix == "K" || suffix == "k") {
        shift = 10;
    } else if (suffix == "M" || suffix == "m") {
        shift = 20;
    } else if (suffix == "G" || suffix == "g") {
        shift = 30;
    } else if (!suffix.empty()) {
        return std::nullopt;
    }
    // A value that would overflow when shifted is rejected: "2G" becomes 2147483648.
    if (value > (UINT64_MAX >> shift)) {
        return std::nullopt;
    }
    return value << shift;
}

}  // namespace

int main(int argc, char** argv) {
    // --short is recognised only as the first of three arguments.
    const bool shortMessages = argc == 4 && std::string_view(argv[1]) == "--short";
    const int first = shortMessages ? 2 : 1;
    // Any other argument count gives no size, and so the usage text.
    const auto size = argc == first + 2 ? parseSize(argv[first]) : std::nullopt;
    if (!size) {
        std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
        return 2;
    }
    const char* const output = argv[first + 1];
    // The output is created or truncated, with mode 0644.
    const int fd = ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "veltrace-genlog: cannot create %s: %s\n", output,
                     std::strerror(errno));
        return 1;
    }
    Output out(fd);
    LogGenerator generator(out, shortMessages);
    generator.header();
    bool ok = true;
    // Generation stops after the message that brings the total to SIZE or past it, so the file
    // ends on a whole message and is slightly larger than SIZE. A SIZE of 0 gives the header only.
    while (ok && out.total() < *size) {
        generator.message();
        ok = out.flushIfFull();
    }
    // The last flush writes out what is left. A failed close also counts as a write error.
    ok = ok && out.flush();
    if (::close(fd) != 0 || !ok) {
        std::fprintf(stderr, "veltrace-genlog: cannot write %s: %s\n", output,
                     std::strerror(errno));
        return 1;
    }
    return 0;
}
