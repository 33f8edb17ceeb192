#pragma once
// The program's answer to SIGTERM and SIGINT. The first of them closes the
// application's top window as a close that cannot be vetoed does (no
// questions, open changes rolled back), so that the main loop and then main
// return as on any normal end; a second one ends the process at once with the
// signal's default action.

// Lets the database client set itself up first (it installs handlers of its
// own at its first attachment), then installs the program's handlers and
// watches for them in the toolkit's event loop. The handlers only count the
// signal and write to a pipe; the event loop reads the pipe and closes the
// top window with force, once no modal dialog is open and no long operation
// is running. False when the pipe or a handler could not be set up: the
// default actions then stay.
bool StartTerminationWatch();

// Restores the actions that were in place before the watch started and stops
// watching; nothing when no watch runs.
void StopTerminationWatch();
