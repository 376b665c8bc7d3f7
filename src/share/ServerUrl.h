#pragma once

#include <QByteArray>
#include <QUrl>

#include <string>

namespace velkor {

// A server's URL as given, taken apart: where requests go and how the server is named in
// messages, the outbox and the status, both without the user and password, which travel in
// the Authorization header only and so never reach a message or a log.
struct ServerUrl {
    QUrl target;              // without user and password
    QByteArray authorization; // "Basic ..." when the URL held a user, else empty
    std::string shown;        // the target as text
    std::string problem;      // why the text is no usable URL; empty when it is
};

// Takes text apart; problem tells what is wrong with a URL that is not absolute http or
// https with a host.
ServerUrl ParseServerUrl(const std::string& text);

} // namespace velkor
