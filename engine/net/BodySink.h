#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::net {

// Where a streamed reply body goes (HttpRequest::bodySink). A transport calls Write with the
// body's bytes in order, in pieces of any size, from its own thread, and only for a final reply
// with a 2xx status; false from Write ends the transfer as a transport failure. The sink is
// released when the request ends or is cancelled, possibly on the transport's thread.
class BodySink {
public:
    virtual ~BodySink() = default;
    virtual bool Write(const uint8_t* data, size_t size) = 0;
};

}  // namespace engine::net
