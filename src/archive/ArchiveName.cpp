/*
 * Masks the passwords in a server archive's connection URI for display and leaves every other name
 * as it is. ArchiveDisplayName first masks the password in the authority's user part, then masks
 * every password parameter of the query in that result.
 */
#include "archive/ArchiveName.h"

#include <string_view>

namespace velkor {
namespace {

constexpr std::string_view kMask = "***";

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// The authority ("user:password@host:port,...") ends at the first '/', '?' or '#'; the
// user's part ends at its last '@', so an unescaped '@' in a password stays in the password.
std::string MaskUserPassword(const std::string& uri, std::size_t authorityStart) {
    const std::size_t authorityEnd = uri.find_first_of("/?#", authorityStart);
    const std::string_view authority = std::string_view(uri).substr(
        authorityStart,
        authorityEnd == std::string::npos ? std::string::npos : authorityEnd - authorityStart);
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos)
        return uri;
    // Only a colon before the last '@' counts, so a user part with no colon has no password and
    // the URI comes back unchanged.
    const std::size_t colon = authority.substr(0, at).find(':');
    if (colon == std::string_view::npos)
        return uri;
    return uri.substr(0, authorityStart + colon + 1) + std::string(kMask) + uri.substr(authorityStart + at);
}

// Every "password=..." parameter of the query, up to the next '&' or '#'.
std::string MaskPasswordParameters(std::string uri) {
    const std::size_t query = uri.find('?');
    if (query == std::string::npos)
        return uri;
    std::size_t at = query + 1;
    while (at < uri.size()) {
        std::size_t end = uri.find_first_of("&#", at);
        if (end == std::string::npos)
            end = uri.size();
        constexpr std::string_view key = "password=";
        // A parameter matches only when its name starts the segment, so "xpassword=" is left
        // alone; the value's new length moves the segment's end to just past the mask.
        if (StartsWith(std::string_view(uri).substr(at, end - at), key)) {
            uri.replace(at + key.size(), end - at - key.size(), kMask);
            end = at + key.size() + kMask.size();
        }
        // The scan stops at the string's end or at a '#', so the fragment is never searched.
        if (end >= uri.size() || uri[end] == '#')
            break;
        at = end + 1;
    }
    return uri;
}

} // namespace

bool IsServerArchiveName(const std::string& name) {
    return StartsWith(name, "postgresql://") || StartsWith(name, "postgres://");
}

std::string ArchiveDisplayName(const std::string& name) {
    if (!IsServerArchiveName(name))
        return name;
    // IsServerArchiveName has matched a "://" prefix, so find cannot give npos here and
    // authorityStart lands just past it.
    const std::size_t authorityStart = name.find("://") + 3;
    return MaskPasswordParameters(MaskUserPassword(name, authorityStart));
}

} // namespace velkor
