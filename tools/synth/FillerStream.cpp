/*
 * Paces other stations' frames, each behind a timestamp frame, so the share of the byte budget
 * written tracks the share of recording time gone; written_ carries this progress across
 * WriteUntil calls.
 */
#include "FillerStream.h"

#include <algorithm>

namespace velkor::synth {

FillerStream::FillerStream(std::uint64_t seed, std::int64_t start, std::int64_t end, std::uint64_t budget)
    : stations_(seed)
    , start_(start)
    , span_(std::max<std::int64_t>(end - start, 1))
    , budget_(budget) {}

bool FillerStream::WriteUntil(Bytes& out, std::int64_t t, std::size_t upTo) {
    while (written_ < budget_) {
        // The share of the budget written so far is the share of the recording's time gone.
        const double gone = static_cast<double>(written_) / static_cast<double>(budget_);
        // Budget 1000, 250 bytes written, start 0 and span 3600 give time 900. A frame may push
        // written_ past budget_, which ends the loop.
        const std::int64_t time = start_ + static_cast<std::int64_t>(static_cast<double>(span_) * gone);
        if (time > t)
            return true;
        if (out.size() >= upTo)
            return false;
        const std::size_t before = out.size();
        AppendTimestampFrame(out, time);
        AppendKissFrame(out, stations_.NextFrame());
        written_ += out.size() - before;
    }
    return true;
}

} // namespace velkor::synth
