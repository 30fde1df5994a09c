// Runs the kbkey binary that this build made, with the given arguments, and hands back what it
// printed and how it exited.
#pragma once

#include "tests/support/temp_files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// What one run of kbkey left behind. status is the exit status, or 128 + the signal that ended it,
// or -1 when it could not be started.
struct KbkeyRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The program run with the arguments, with standard output and standard error caught in files of
// their own.
inline KbkeyRun RunProgram(std::vector<std::string> words) {
    TempFolder folder;
    const std::string outPath = folder.PathOf("stdout");
    const std::string errPath = folder.PathOf("stderr");

    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    KbkeyRun run;
    if (spawned != 0) return run;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return run;
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.status = 128 + WTERMSIG(status);
    run.out = ReadWholeFile(outPath);
    run.err = ReadWholeFile(errPath);
    return run;
}

// kbkey ARGS..., with standard output and standard error caught in files of their own.
inline KbkeyRun RunKbkey(const std::vector<std::string>& args) {
    std::vector<std::string> words{KBKEY_PATH};
    words.insert(words.end(), args.begin(), args.end());
    return RunProgram(words);
}

// kbkey ARGS... in a process that may hold no more than kilobytes of memory (its address space, as
// the shell's ulimit -v sets it): a 32-bit program's lot, in small.
inline KbkeyRun RunKbkeyWithin(unsigned long kilobytes, const std::vector<std::string>& args) {
    std::vector<std::string> words{"/bin/sh", "-c", "ulimit -v " + std::to_string(kilobytes) + " && exec \"$0\" \"$@\"",
                                   KBKEY_PATH};
    words.insert(words.end(), args.begin(), args.end());
    return RunProgram(words);
}

// kbkey OPTIONS... SUBCOMMAND FILE, FILE a file of its own holding bytes.
inline KbkeyRun RunKbkeyOnFile(const std::vector<std::string>& options, const std::string& subcommand,
                               const std::string& bytes) {
    TempFile file(bytes);
    std::vector<std::string> args = options;
    args.push_back(subcommand);
    args.push_back(file.Path());
    return RunKbkey(args);
}
