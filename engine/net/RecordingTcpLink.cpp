/*
 * Plays both ends of a TCP connection in memory. Connect, Send, PeerSends and PeerCloses change
 * the state under a mutex, then pass an event to Emit, which runs it at once or posts it to the
 * main thread. Each event carries the number of the connection it belongs to, and Emit's check of
 * that number when the event runs is what keeps a closed connection silent. The state lives in a
 * shared block, so a posted event can outlive the link.
 */
#include "engine/net/TcpLink.h"

#include "engine/core/MainThread.h"

namespace engine::net {

// Shared with posted events, which run only while their connection is the current one.
struct RecordingTcpLink::Shared {
    // Guards all the fields below and is never held while a handler runs.
    std::mutex mutex;
    Handlers handlers;
    State state = State::Idle;
    // Connect and Close both raise it. Connect gives 1, Close 2, the next Connect 3, so an event
    // still posted for 1 no longer matches and is dropped.
    uint64_t connection = 0;  // counts connections; a closed one's events are dropped
    bool alive = true;
    std::string refusal;
    std::deque<std::string> replies;
    std::vector<ConnectCall> connects;
    std::vector<std::string> sent;
};

RecordingTcpLink::RecordingTcpLink(Handlers handlers, Delivery delivery)
    : delivery_(delivery), shared_(std::make_shared<Shared>()) {
    shared_->handlers = std::move(handlers);
}

RecordingTcpLink::~RecordingTcpLink() {
    std::lock_guard lock(shared_->mutex);
    // Posted events hold their own reference to the block, so they may still run after this; they
    // see the flag and return.
    shared_->alive = false;
}

void RecordingTcpLink::Emit(uint64_t connection, std::function<void(const Handlers&)> event) {
    auto run = [shared = shared_, connection, event = std::move(event)] {
        Handlers handlers;
        {
            std::lock_guard lock(shared->mutex);
            if (!shared->alive || shared->connection != connection) return;
            // Copied so the handlers run without the lock; a handler may then call Send, Close or
            // Connect on the link without deadlocking.
            handlers = shared->handlers;
        }
        event(handlers);
    };
    // The number is checked inside run, so for a posted event the check happens when it is
    // delivered, not when it is emitted.
    if (delivery_ == Delivery::MainThread)
        MainThread::Post(std::move(run));
    else
        run();
}

void RecordingTcpLink::RefuseConnections(std::string error) {
    std::lock_guard lock(shared_->mutex);
    shared_->refusal = std::move(error);
}

void RecordingTcpLink::QueueReply(std::string bytes) {
    std::lock_guard lock(shared_->mutex);
    shared_->replies.push_back(std::move(bytes));
}

bool RecordingTcpLink::PeerSends(std::string bytes) {
    uint64_t connection;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->state != State::Connected) return false;
        connection = shared_->connection;
    }
    Emit(connection, [bytes = std::move(bytes)](const Handlers& h) {
        if (h.data) h.data(bytes);
    });
    return true;
}

bool RecordingTcpLink::PeerCloses(std::string reason) {
    uint64_t connection;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->state != State::Connected) return false;
        // Set before the event is delivered, so Send returns false from here on. The connection
        // number stays the same, which lets data posted earlier still arrive ahead of `closed`.
        shared_->state = State::Closed;
        connection = shared_->connection;
    }
    Emit(connection, [reason = std::move(reason)](const Handlers& h) {
        if (h.closed) h.closed(reason);
    });
    return true;
}

std::vector<RecordingTcpLink::ConnectCall> RecordingTcpLink::connects() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->connects;
}

std::vector<std::string> RecordingTcpLink::sent() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->sent;
}

bool RecordingTcpLink::Connect(const std::string& host, uint16_t port, double timeoutSeconds) {
    uint64_t connection;
    std::string refusal;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->state == State::Connecting || shared_->state == State::Connected) return false;
        shared_->connects.push_back({host, port, timeoutSeconds});
        connection = ++shared_->connection;
        // A copy, so a later RefuseConnections affects later attempts, not this one.
        refusal = shared_->refusal;
        // A refused attempt goes straight to Closed, so Connect can be called again at once, even
        // before `failed` has run.
        shared_->state = refusal.empty() ? State::Connecting : State::Closed;
    }
    if (!refusal.empty()) {
        Emit(connection, [refusal](const Handlers& h) {
            if (h.failed) h.failed(refusal);
        });
        // True means the attempt was made; the refusal itself is reported through `failed`.
        return true;
    }
    auto shared = shared_;
    // Captures the shared block rather than `this`, as the posted event may run after the link is
    // gone. The two checks keep a late call from marking a closed or newer connection as up.
    auto up = [shared, connection] {
        std::lock_guard lock(shared->mutex);
        if (shared->connection == connection && shared->state == State::Connecting)
            shared->state = State::Connected;
    };
    // With I/O-thread delivery the state is set here and the second up() in the event changes
    // nothing. With main-thread delivery it stays Connecting until the event runs, and Send
    // returns false until then.
    if (delivery_ == Delivery::IoThread) up();
    Emit(connection, [up](const Handlers& h) {
        up();
        if (h.connected) h.connected();
    });
    return true;
}

bool RecordingTcpLink::Send(std::string_view bytes) {
    uint64_t connection;
    std::string reply;
    bool answered = false;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->state != State::Connected) return false;
        shared_->sent.emplace_back(bytes);
        connection = shared_->connection;
        // One reply is used up per successful Send; with none queued the bytes are just recorded.
        // With I/O-thread delivery the data handler runs before Send returns.
        if (!shared_->replies.empty()) {
            reply = std::move(shared_->replies.front());
            shared_->replies.pop_front();
            answered = true;
        }
    }
    if (answered)
        Emit(connection, [reply = std::move(reply)](const Handlers& h) {
            if (h.data) h.data(reply);
        });
    return true;
}

void RecordingTcpLink::Close() {
    std::lock_guard lock(shared_->mutex);
    shared_->state = State::Idle;
    // Without this, events posted before Close would still match and reach the handlers. The
    // script and the records of calls are kept.
    ++shared_->connection;  // silences what is still posted
}

TcpLink::State RecordingTcpLink::state() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state;
}

}  // namespace engine::net
