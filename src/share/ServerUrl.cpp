/*
 * Parses a server URL strictly and splits it into a request target and display text, both without
 * user and password, plus a Basic Authorization header built from them. Checks run in order
 * (empty, invalid, wrong scheme, no host), and the first that fails sets problem and returns.
 */
#include "share/ServerUrl.h"

namespace velkor {

ServerUrl ParseServerUrl(const std::string& text) {
    ServerUrl parsed;
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    // target and shown are filled before any check, so even a failing result gives a name without
    // the password.
    parsed.target = url.adjusted(QUrl::RemoveUserInfo);
    parsed.shown = parsed.target.toDisplayString().toStdString();
    if (text.empty()) {
        parsed.problem = "the server URL is empty";
        return parsed;
    }
    if (!url.isValid()) {
        // QUrl's own message quotes the text, user and password too.
        parsed.problem = "the server URL is not a valid URL";
        return parsed;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != "http" && scheme != "https") {
        parsed.problem = "the server URL " + parsed.shown + " must start with http:// or https://";
        return parsed;
    }
    if (url.host().isEmpty()) {
        parsed.problem = "the server URL " + parsed.shown + " names no host";
        return parsed;
    }
    if (!url.userName().isEmpty())
        parsed.authorization =
            "Basic " +
            (url.userName(QUrl::FullyDecoded) + ":" + url.password(QUrl::FullyDecoded)).toUtf8().toBase64();
    return parsed;
}

} // namespace velkor
