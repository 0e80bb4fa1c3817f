// The only translation unit that includes asio.
#include "engine/net/TcpClient.h"

#include <array>
#include <asio.hpp>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine::net {

using asio::ip::tcp;

// One connection attempt and its life. Asynchronous handlers capture `this`: the I/O thread
// holds a reference until its run loop ends, and the io_context (with any handler that never
// ran) goes with the object.
struct TcpClient::Impl : std::enable_shared_from_this<TcpClient::Impl> {
    Impl(Handlers h, Delivery d) : handlers(std::move(h)), delivery(d) {}

    ~Impl() {
        if (thread.joinable()) thread.detach();  // not reached: Stop joins or detaches first
    }

    void Begin(const std::string& host, uint16_t port, double timeoutSeconds) {
        auto ms = static_cast<long long>(timeoutSeconds > 0 ? timeoutSeconds * 1000 : 10000);
        timer.expires_after(std::chrono::milliseconds(ms));
        timer.async_wait([this](const asio::error_code& ec) {
            if (ec || state != State::Connecting) return;
            timedOut = true;
            asio::error_code ignored;
            resolver.cancel();
            socket.close(ignored);
        });
        resolver.async_resolve(
            host, std::to_string(port),
            [this](const asio::error_code& ec, tcp::resolver::results_type results) {
                // A resolution that ends after Stop must not start a connect: it would keep
                // the I/O thread, which Stop joins, waiting on it.
                if (state != State::Connecting) return;
                if (ec) return ConnectFailed(ec);
                asio::async_connect(socket, results,
                                    [this](const asio::error_code& ec2, const tcp::endpoint&) {
                                        if (ec2) return ConnectFailed(ec2);
                                        Connected();
                                    });
            });
        thread = std::thread([self = shared_from_this()] {
            self->ioThread = std::this_thread::get_id();
            try {
                self->io.run();
            } catch (const std::exception& e) {
                Log::Error(std::string("TCP I/O thread stopped: ") + e.what());
            } catch (...) {
                Log::Error("TCP I/O thread stopped");
            }
        });
    }

    // Each settles the state once; Stop may have settled it already.
    bool Move(State from, State to) { return state.compare_exchange_strong(from, to); }

    void ConnectFailed(const asio::error_code& ec) {
        if (!Move(State::Connecting, State::Closed)) return;
        asio::error_code ignored;
        timer.cancel();
        socket.close(ignored);
        std::string text = timedOut ? std::string("connection timed out") : ec.message();
        Emit([this, text] {
            if (handlers.failed) handlers.failed(text);
        });
    }

    void Connected() {
        if (!Move(State::Connecting, State::Connected)) return;
        timer.cancel();
        asio::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        Emit([this] {
            if (handlers.connected) handlers.connected();
        });
        Read();
    }

    void Read() {
        socket.async_read_some(asio::buffer(buffer), [this](const asio::error_code& ec, size_t n) {
            if (ec) {
                return Broke(ec == asio::error::eof ? std::string("connection closed by the peer")
                                                    : ec.message());
            }
            // Copied: with main-thread delivery the bytes outlive the buffer.
            auto bytes = std::make_shared<std::string>(buffer.data(), n);
            Emit([this, bytes] {
                if (handlers.data) handlers.data(*bytes);
            });
            if (state == State::Connected) Read();
        });
    }

    void Write() {
        asio::async_write(socket, asio::buffer(writes.front()),
                          [this](const asio::error_code& ec, size_t) {
                              if (ec) return Broke(ec.message());
                              writes.pop_front();
                              if (!writes.empty() && state == State::Connected) Write();
                          });
    }

    void Broke(const std::string& reason) {
        if (!Move(State::Connected, State::Closed)) return;
        asio::error_code ignored;
        socket.close(ignored);
        // The queue stays: a write in flight still reads its front, and its completion (maybe
        // already queued, successful) pops it. Nothing is written once the state is Closed.
        Emit([this, reason] {
            if (handlers.closed) handlers.closed(reason);
        });
    }

    void Emit(std::function<void()> fn) {
        if (stopped) return;
        if (delivery == Delivery::MainThread) {
            MainThread::Post([self = shared_from_this(), fn = std::move(fn)] {
                if (!self->stopped) self->Call(fn);
            });
            return;
        }
        std::lock_guard lock(callMutex);
        if (!stopped) Call(fn);
    }

    void Call(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("a TCP handler failed: ") + e.what());
        } catch (...) {
            Log::Error("a TCP handler failed");
        }
    }

    bool Send(std::string_view bytes) {
        if (state != State::Connected) return false;
        asio::post(io, [this, data = std::string(bytes)]() mutable {
            if (state != State::Connected) return;
            writes.push_back(std::move(data));
            if (writes.size() == 1) Write();
        });
        return true;
    }

    // Silences the connection and ends the I/O thread.
    void Stop() {
        bool onIoThread = std::this_thread::get_id() == ioThread.load();
        if (onIoThread) {
            stopped = true;  // the handler running now holds callMutex
        } else {
            std::lock_guard lock(callMutex);
            stopped = true;
        }
        state = State::Closed;
        auto shut = [this] {
            asio::error_code ignored;
            resolver.cancel();
            timer.cancel();
            socket.shutdown(tcp::socket::shutdown_both, ignored);
            socket.close(ignored);
        };
        if (onIoThread) {
            shut();
            if (thread.joinable()) thread.detach();
            return;
        }
        asio::post(io, shut);
        if (thread.joinable()) thread.join();
        shut();  // when the loop had already ended, the posted one never ran
    }

    Handlers handlers;
    Delivery delivery;
    asio::io_context io;
    tcp::resolver resolver{io};
    tcp::socket socket{io};
    asio::steady_timer timer{io};
    std::thread thread;
    std::atomic<std::thread::id> ioThread{};
    std::atomic<State> state{State::Connecting};
    std::atomic<bool> stopped{false};
    std::mutex callMutex;
    bool timedOut = false;             // I/O thread
    std::deque<std::string> writes;    // I/O thread
    std::array<char, 16384> buffer{};  // I/O thread
};

TcpClient::TcpClient(Handlers handlers, Delivery delivery)
    : handlers_(std::move(handlers)), delivery_(delivery) {}

TcpClient::~TcpClient() {
    Close();
}

bool TcpClient::Connect(const std::string& host, uint16_t port, double timeoutSeconds) {
    std::shared_ptr<Impl> old, fresh;
    {
        std::lock_guard lock(mutex_);
        if (impl_ && (impl_->state == State::Connecting || impl_->state == State::Connected))
            return false;
        old = std::move(impl_);
        fresh = std::make_shared<Impl>(handlers_, delivery_);
        impl_ = fresh;
    }
    if (old) old->Stop();
    fresh->Begin(host, port, timeoutSeconds);
    return true;
}

bool TcpClient::Send(std::string_view bytes) {
    std::shared_ptr<Impl> impl;
    {
        std::lock_guard lock(mutex_);
        impl = impl_;
    }
    return impl && impl->Send(bytes);
}

void TcpClient::Close() {
    std::shared_ptr<Impl> old;
    {
        std::lock_guard lock(mutex_);
        old = std::move(impl_);
    }
    if (old) old->Stop();
}

TcpClient::State TcpClient::state() const {
    std::lock_guard lock(mutex_);
    return impl_ ? impl_->state.load() : State::Idle;
}

}  // namespace engine::net
