#include "QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The socket's end that the handler writes to; set before the handler is installed.
int noticeEnd = -1;

extern "C" void noteSignal(int number)
{
    const int savedErrno = errno;
    const char byte = char(number);
    // Never blocks: when the socket is full, enough signals are waiting to be read already.
    [[maybe_unused]] const ssize_t written = ::write(noticeEnd, &byte, 1);
    errno = savedErrno;
}

// Both ends stay out of the booking scripts, and neither read nor write may ever block.
bool prepare(int end)
{
    const int flags = ::fcntl(end, F_GETFL);
    return ::fcntl(end, F_SETFD, FD_CLOEXEC) == 0 && flags >= 0 &&
           ::fcntl(end, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

void quitOnSignals(QCoreApplication& app)
{
    std::array<int, 2> ends{};
    // Without the socket, a signal ends the program as it would anyway.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends.data()) != 0)
        return;
    if (!prepare(ends[0]) || !prepare(ends[1])) {
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    noticeEnd = ends[1];

    auto* notifier = new QSocketNotifier(qintptr(ends[0]), QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app,
                     [readEnd = ends[0], received = 0]() mutable {
                         std::array<char, 64> numbers{};
                         ssize_t count = 0;
                         while ((count = ::read(readEnd, numbers.data(), numbers.size())) > 0)
                             received += int(count);
                         // Qt's quit command closes every window, which stops a send first.
                         if (received == 1)
                             QCoreApplication::quit();
                         else if (received > 1)
                             QCoreApplication::exit(0);
                     });

    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}
