#pragma once
// The toolkit of the benchmarks that show windows.
#include <functional>

// Starts the toolkit (none of the benchmark's arguments are its), runs the
// benchmark and cleans the toolkit up. A failure the run throws is written to
// standard error after the program's name. The run's result; 1 when the
// toolkit did not start (no display) or the run threw.
int RunWithToolkit(const char* program, char** argv, const std::function<int()>& run);
