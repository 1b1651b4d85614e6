// Runs another program (ffprobe, ffmpeg) with an argument vector, never a
// shell, and gives back what it wrote to standard output. A program that
// is still running after the time limit is killed.
#pragma once

#include <string>
#include <vector>

namespace travik::test {

struct ProgramOutput {
    bool started = false;  // false: the program was not found
    int status = -1;       // exit status; -1 when killed or not started
    std::string out;
};

ProgramOutput RunProgram(const std::vector<std::string>& argv, int timeLimitMs = 30000);

// Whether `name` is found on the PATH.
bool HaveProgram(const std::string& name);

}  // namespace travik::test
