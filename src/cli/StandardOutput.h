// The end of the program's standard output.
//
// SIGPIPE is ignored (main.cpp), so a reader that goes away early, as in
// `lockwell ls DB | head -1`, makes the writes fail with EPIPE instead of
// killing the program with its database still open.  Writers stop at the
// first failed write; this is where the failure becomes the exit status.
#pragma once

namespace lockwell {

// Flushes standard output.  When any of it could not be written, a
// successful `status` becomes kExitFailure (another status stays); the
// failure is reported on standard error unless the reader went away, which
// is how `| head` ends a listing on purpose.  Returns the status.
int FinishStandardOutput(int status);

}  // namespace lockwell
