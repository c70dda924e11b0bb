/*
 * Gives a coroutine a movable owner and a way to tell its scheduler what it is waiting for. Each
 * wait type writes its kind, and any time or condition, into the promise as the coroutine
 * suspends; whoever holds the handle reads them and decides when to resume. The frame belongs to
 * one Co at a time, until release hands it over.
 */
#pragma once
// Coroutines for timed sequences: `co_await WaitForSeconds{1.5f};` inside a method returning Co.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace rescate {

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, Until };

class Co {
public:
    struct promise_type {
        WaitKind kind = WaitKind::None;
        float seconds = 0;
        std::function<bool()> until;
        Co get_return_object() { return Co(std::coroutine_handle<promise_type>::from_promise(*this)); }
        // The body doesn't run until the first resume, so an owner can be set up before it.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Staying suspended at the end keeps the frame valid, so done() can be asked; it must then
        // be destroyed explicitly.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Co() = default;
    explicit Co(Handle h) : h_(h) {}
    Co(Co&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Co& operator=(Co&& o) noexcept {
        // Moving onto itself would otherwise destroy the frame and keep its dangling handle.
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Co(const Co&) = delete;
    Co& operator=(const Co&) = delete;
    ~Co() {
        if (h_) h_.destroy();
    }
    // The caller must destroy the returned handle; this Co is left empty.
    Handle release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

private:
    Handle h_;
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::Handle h) const noexcept {
        h.promise().kind = WaitKind::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::Handle h) const noexcept {
        h.promise().kind = WaitKind::RealSeconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Co::Handle h) const noexcept { h.promise().kind = WaitKind::NextFrame; }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    // A condition that already holds costs no suspension.
    bool await_ready() const { return condition(); }
    void await_suspend(Co::Handle h) {
        h.promise().kind = WaitKind::Until;
        h.promise().until = std::move(condition);
    }
    void await_resume() const noexcept {}
};

}  // namespace rescate
