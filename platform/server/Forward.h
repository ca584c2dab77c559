/*
 * Declares the server's types by name, so that headers can mention them without including their
 * definitions.
 */
#pragma once

namespace server {

class BodySource;
class DocumentRoot;
struct ByteRange;
class FileSource;
class Gate;
class Handler;
struct HTTPConfig;
class HTTPConnection;
class HTTPServer;
class HttpText;
struct Limits;
struct Request;
struct Response;
class Server;
class ServerThread;
class ServiceAnnouncer;

}  // namespace server
