// libFuzzer entry: reads the input as a limits file and checks that every problem names a
// line of it, and that every limit kept is one a value can be judged by.
#include "limits/LimitSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Prints which invariant broke and aborts, so that libFuzzer records the input as a crash and the
// replay driver stops at it.
void Require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_limits: broken invariant: %s\n", what);
        std::abort();
    }
}

// Counts lines as an editor shows them: a last line without '\n' still counts and a final '\n'
// opens no empty line. "a\nb" gives 2 (from goes 0, 2, then past the end at 4), "a\n" gives 1, ""
// gives 0.
int CountLines(std::string_view text) {
    int lines = 0;
    for (std::size_t from = 0; from < text.size(); ++lines)
        from = std::min(text.find('\n', from), text.size()) + 1;
    return lines;
}

// An absent range passes; a present one needs at least one bound, finite bounds, and low not above
// high.
void RequireSound(const std::optional<velkor::LimitRange>& range) {
    if (!range)
        return;
    Require(range->low || range->high, "a range has a bound");
    Require(!range->low || std::isfinite(*range->low), "a low bound is a finite number");
    Require(!range->high || std::isfinite(*range->high), "a high bound is a finite number");
    Require(!range->low || !range->high || *range->low <= *range->high,
            "a range does not end below its start");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velkor;
    // The fuzzer's bytes are taken as text as they are, with no check that they are printable.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<LimitProblem> problems;
    // "fuzz.ini" is the name each problem message must begin with, as the loop below checks.
    const LimitSet limits = LimitSet::Parse(text, "fuzz.ini", problems);

    const int lines = CountLines(text);
    int previous = 0;
    for (const LimitProblem& problem : problems) {
        // Strictly rising line numbers allow at most one problem per line; the upper bound ties
        // each one to a line that CountLines finds.
        Require(problem.line > previous && problem.line <= lines, "one problem per line, in line order");
        previous = problem.line;
        const std::string prefix = "fuzz.ini:" + std::to_string(problem.line) + ": ";
        Require(problem.message.compare(0, prefix.size(), prefix) == 0, "a problem begins with its line");
        // Requiring more than prefix plus 14 characters keeps the suffix from overlapping the
        // prefix and leaves room for some text between them.
        Require(problem.message.size() > prefix.size() + 14 &&
                    problem.message.compare(problem.message.size() - 14, 14, "; line skipped") == 0,
                "a problem ends in \"; line skipped\"");
    }
    // Whatever the input, a no-beacon time below one minute must not survive parsing.
    Require(limits.NoBeaconMinutes() >= 1, "the no-beacon time is a minute or more");
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const ChannelLimit& limit = limits.For(channel);
        RequireSound(limit.warning);
        RequireSound(limit.alarm);
        // Values on and between the bounds are never out of the limits.
        if (limit.alarm && limit.alarm->low)
            Require(limit.alarm->Contains(*limit.alarm->low), "a value on a bound is inside");
    }
    return 0;
}
