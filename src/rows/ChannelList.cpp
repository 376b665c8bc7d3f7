/*
 * Turns a comma-separated list of channel numbers or captions into sorted, distinct channel
 * numbers of one kind. Each name is trimmed and resolved on its own. A number must be a channel of
 * the kind, and a caption must match exactly one channel of the kind, ignoring letter case. The
 * first name that fails stops the parse and its reason is returned with no channels.
 */
#include "rows/ChannelList.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace velkor {
namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool SameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The four-iterator form also requires equal lengths.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string KindText(RecordKind kind) {
    return "kind-" + std::to_string(static_cast<int>(kind));
}

// The channel a name gives, or the reason it gives none.
std::string Resolve(std::string_view name, RecordKind kind, int& channel) {
    // The whole name must parse as an integer; "12a" falls through to the caption search.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), channel);
    if (error == std::errc() && end == name.data() + name.size()) {
        if (!ChannelCatalogue::IsValid(channel))
            return "there is no channel " + std::string(name) + " (channels are 0 to 83)";
        // A valid number of the other kind is refused with the --kind value that would accept it.
        if (ChannelCatalogue::TableOf(channel) != kind)
            return "channel " + std::string(name) + " is a " + KindText(ChannelCatalogue::TableOf(channel)) +
                   " channel; add --kind " +
                   std::to_string(static_cast<int>(ChannelCatalogue::TableOf(channel)));
        return {};
    }
    std::vector<int> matches;
    // Only captions of the requested kind are searched, so a caption shared across kinds still
    // resolves.
    for (const int candidate : ChannelsOfKind(kind))
        if (SameLetters(ChannelCatalogue::Caption(candidate), name))
            matches.push_back(candidate);
    if (matches.size() == 1) {
        channel = matches.front();
        return {};
    }
    if (matches.empty())
        return "no " + KindText(kind) + " channel is called \"" + std::string(name) + "\"";
    // Only the first two matches are named, even when more channels share the caption.
    return "channels " + std::to_string(matches[0]) + " and " + std::to_string(matches[1]) +
           " are both called \"" + std::string(name) + "\"; give the number";
}

} // namespace

std::vector<int> ChannelsOfKind(RecordKind kind) {
    std::vector<int> channels;
    for (int channel = 0; channel < kChannelCount; ++channel)
        if (ChannelCatalogue::TableOf(channel) == kind)
            channels.push_back(channel);
    return channels;
}

ChannelList ParseChannelList(std::string_view text, RecordKind kind) {
    ChannelList list;
    // Running to start == size makes a trailing comma, or empty text, yield one final empty name
    // and so a problem.
    for (std::size_t start = 0; start <= text.size();) {
        // find returns npos when no comma is left; clamping it to the size takes the rest of the
        // text.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view name = Trimmed(text.substr(start, comma - start));
        start = comma + 1;
        int channel = -1;
        if (name.empty())
            list.problem = "an empty channel name in \"" + std::string(text) + "\"";
        else
            list.problem = Resolve(name, kind, channel);
        if (!list.problem.empty())
            return {{}, list.problem};
        list.channels.push_back(channel);
    }
    // Example: "5, 3,5" gives 5, 3, 5, stored as 3, 5.
    std::sort(list.channels.begin(), list.channels.end());
    list.channels.erase(std::unique(list.channels.begin(), list.channels.end()), list.channels.end());
    return list;
}

} // namespace velkor
