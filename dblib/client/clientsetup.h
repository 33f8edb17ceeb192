#pragma once
// The client library's own process-wide set-up.

// Makes the client library run its once-per-process set-up now instead of at
// the first attachment. That set-up installs the library's own handlers of
// SIGINT and SIGTERM (replacing, and chaining to, any handler installed
// before it); a program that handles these signals itself calls this first
// and installs its handlers afterwards, so that no later attachment replaces
// them. Needs no server, touches no file and never throws.
void PrepareClientLibrary();
