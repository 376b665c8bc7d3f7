// ReadSide for a build without the dashboard (VELKOR_BUILD_DASHBOARD off): the server takes
// submissions alone and says so.
#include "ReadSide.h"

namespace velkor::server {

ReadSide::ReadSide(const ServerCommand&) {
    notes_.push_back("built without the dashboard: no page and no read API are served");
}

void ReadSide::MountOn(httplib::Server&) {}

} // namespace velkor::server
