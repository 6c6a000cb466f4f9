// Interrupt requests to the `lockwell` program.
//
// SIGINT (Ctrl-C), SIGTERM and SIGHUP do not end the process on the spot:
// their handler only notes the signal, so that a command still closes its
// database through its scope exit (no recover copy is left behind) and a
// prompt puts the terminal's echo back before the program ends.  RunCli
// then exits with kExitInterrupted + the signal's number.
//
// The handlers are installed without SA_RESTART, so a blocking call the
// signal meets returns EINTR; a long loop polls InterruptRequested() and
// stops.  A signal the program was started with ignored (nohup, a
// background job) stays ignored.
//
// Threads: the flag is set by the handler and read by the program's one
// thread.
#pragma once

namespace lockwell {

// Installs the handlers; once, at start-up.
void InstallInterruptHandlers();

// Whether one of the signals has arrived.
bool InterruptRequested();
// The first of them that arrived; 0 while none has.
int InterruptSignal();

// Waits until `fd` can be read without blocking (data, its end, or an
// error the read will report), or until an interrupt is requested.  On an
// interrupt returns false with errno EINTR, also for a signal that arrived
// just before the wait, which a plain blocking read would sleep through.
bool WaitReadable(int fd);

// Sleeps `seconds`, or until an interrupt is requested (also one that
// arrived just before); false then.
bool SleepUnlessInterrupted(unsigned seconds);

}  // namespace lockwell
