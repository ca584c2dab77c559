#pragma once

#include "platform/server/Response.h"

namespace catalogue_server {

// The server core's response: besides the message, it can ask the connection to wait before
// answering, or never to answer at all, which is how slow and silent servers are played.
using Response = server::Response;

}  // namespace catalogue_server
