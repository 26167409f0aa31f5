#pragma once

// While it lives, macOS keeps the program out of App Nap, which would slow the timers and the
// event loop that wait for a booking script while Umbuchar lies behind Saldora's window: a
// user-initiated activity in Apple's terms (NSProcessInfo beginActivityWithOptions:reason:). The
// Mac may still sleep when idle. Elsewhere it does nothing.
class KeepAwake
{
public:
    KeepAwake();
    ~KeepAwake();
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;

private:
    void* m_activity = nullptr; // the activity's token, owned (macOS)
};
