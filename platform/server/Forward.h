#pragma once

namespace server {

class BodySource;
struct ByteRange;
class FileSource;
class Gate;
class Handler;
class HttpText;
struct Limits;
struct Request;
struct Response;
class Server;
class ServerThread;

}  // namespace server
