#include "install/Subprocess.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    // Both ends are closed on exec from the moment they exist, so that no
    // other child started meanwhile, by any thread, keeps the pipe open; the
    // child gets the write end again through dup2.
    bool makePipe (int ends[2])
    {
       #if QUENLOR_HAVE_PIPE2
        return ::pipe2 (ends, O_CLOEXEC) == 0;
       #else
        // Where pipe2 is missing, the spawn below closes every other
        // descriptor in the child anyway.
        if (::pipe (ends) != 0)
            return false;

        for (auto i : { 0, 1 })
            ::fcntl (ends[i], F_SETFD, FD_CLOEXEC);

        return true;
       #endif
    }

    // The child reads nothing of ours and inherits no descriptor but its
    // three standard ones: nothing from /dev/null, output and errors into
    // the pipe.
    void prepareDescriptors (posix_spawn_file_actions_t& actions, posix_spawnattr_t& attributes, int output)
    {
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2 (&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, output, STDERR_FILENO);

       #if defined (POSIX_SPAWN_CLOEXEC_DEFAULT)
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_CLOEXEC_DEFAULT);
       #else
        juce::ignoreUnused (attributes);
        posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);
       #endif
    }
}

Subprocess::~Subprocess()
{
    if (pid > 0)
    {
        kill();
        reap();
    }

    if (output >= 0)
        ::close (output);
}

bool Subprocess::start (const juce::StringArray& command)
{
    int ends[2];

    if (command.isEmpty() || ! makePipe (ends))
        return false;

    std::vector<std::string> arguments;

    for (const auto& argument : command)
        arguments.emplace_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init (&actions);
    posix_spawnattr_init (&attributes);
    prepareDescriptors (actions, attributes, ends[1]);

    pid_t child = 0;
    const auto spawned = ::posix_spawnp (&child, argv[0], &actions, &attributes, argv.data(), environ) == 0;
    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    ::close (ends[1]);

    if (! spawned)
    {
        ::close (ends[0]);
        return false;
    }

    const std::lock_guard<std::mutex> guard (lock);
    pid = child;
    output = ends[0];
    return true;
}

juce::String Subprocess::readAllOutput (size_t mostBytesKept)
{
    juce::MemoryOutputStream text;
    char buffer[4096];

    for (;;)
    {
        const auto count = ::read (output, buffer, sizeof (buffer));

        if (count > 0)
            text.write (buffer, juce::jmin (static_cast<size_t> (count), mostBytesKept - juce::jmin (mostBytesKept, text.getDataSize())));
        else if (count == 0 || errno != EINTR)
            break;
    }

    return text.toString();
}

void Subprocess::kill()
{
    // Once reaped, the process number may already belong to another process.
    const std::lock_guard<std::mutex> guard (lock);

    if (pid > 0 && ! reaped)
        ::kill (pid, SIGKILL);
}

bool Subprocess::waitForCleanExit()
{
    reap();
    return status.has_value() && WIFEXITED (*status) && WEXITSTATUS (*status) == 0;
}

juce::String Subprocess::howItEnded() const
{
    if (! status.has_value())
        return "could not be followed to its end";

    if (WIFSIGNALED (*status))
        return "was stopped by signal " + juce::String (WTERMSIG (*status));

    return "ended with code " + juce::String (WEXITSTATUS (*status));
}

// Waits without reaping first, so that kill() never reaches a process number
// that has been handed on.
void Subprocess::reap()
{
    if (pid <= 0 || reaped)
        return;

    siginfo_t info {};

    while (::waitid (P_PID, static_cast<id_t> (pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {}

    const std::lock_guard<std::mutex> guard (lock);

    int ending = 0;
    pid_t waited = -1;

    while ((waited = ::waitpid (pid, &ending, 0)) < 0 && errno == EINTR) {}

    // Without a status from the system the process counts as failed.
    if (waited == pid)
        status = ending;

    reaped = true;
}
