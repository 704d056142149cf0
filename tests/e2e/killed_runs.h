// Runs of the binary that a test starts, overlaps and kills itself, on a board in a directory
// of its own (drive C: mapped to it); their output is thrown away. POSIX host only.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

#include "file_tree.h"
#include "harness.h"

namespace e2e {

enum class RunEnd { killed, finished };

// Starts the product in `dir` (TMPDIR and the sanitizers' options passed on); returns at once
// with its process id.
pid_t start_run(const std::filesystem::path& dir, const std::vector<std::string>& args);

// Waits for the run to end; throws unless SIGKILL ended it or it exited with 0.
RunEnd wait_run(pid_t pid);

// Runs the product in `dir`, killing it with SIGKILL after `delay` unless it has ended by then;
// a negative delay lets it run to its end.
RunEnd run_and_kill(const std::filesystem::path& dir, const std::vector<std::string>& args,
                    std::chrono::microseconds delay);

// Runs to the end and tells how long that took.
std::chrono::microseconds full_run(const std::filesystem::path& dir,
                                   const std::vector<std::string>& args);

}  // namespace e2e
