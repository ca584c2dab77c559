#pragma once

#include "platform/server/Request.h"

namespace catalogue_server {

// The server core's request: the handler is a handler on platform/server.
using Request = server::Request;

}  // namespace catalogue_server
