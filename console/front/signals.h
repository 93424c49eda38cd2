// The signals the terminal front end answers: those that end the suite
// (Ctrl-C's SIGINT, SIGTERM, SIGHUP, SIGQUIT), the job-control ones (SIGTSTP,
// SIGCONT), the resize (SIGWINCH) and the fatal faults. Handlers only set a
// flag, which the key reader takes, except the fatal ones, which restore the
// terminal with one write() and tcsetattr before dying as they would have.
#pragma once

#include <poll.h>
#include <termios.h>

namespace volan {

// Holds back the signals that end, stop or resize the program. Across a
// program switch they wait, since a blocked signal stays pending through
// exec; the program switched to unblocks them once its handlers are in
// place and it has taken the terminal over, so it can restore it.
void block_signals();
void unblock_signals();

// Puts the handlers in place; a fatal fault writes `leave` to `fd` and gives
// it `original` back, while armed.
void install_signal_handlers(int fd, const termios* original, const char* leave);
void disarm_fatal_restore();

// What arrived since last asked: the signal that asks the program to end
// (0 for none), a resize, a stop, a continue after a stop.
int take_ending_signal();
bool take_resize();
bool take_stop();
bool take_continue();

// Waits as poll() does for `p`, up to `timeout_ms` (-1: without end), unless
// one of the signals above has come and not been taken: then -1 with EINTR,
// as when one comes during the wait. They are held back from the look at
// their flags until the wait has begun (ppoll), so one that comes in between
// still ends the wait instead of waiting for the next key.
int wait_unless_signalled(pollfd& p, int timeout_ms);

// Stops the program and the rest of its process group (a script waiting for
// it) as Ctrl-Z does, until SIGCONT.
void stop_now();

}  // namespace volan
