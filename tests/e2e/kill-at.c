/* Kills the application at an exact moment of its work, for the crash-safety
   test: loaded with LD_PRELOAD, it watches the application's calls (and those
   of the processes it starts, which inherit it) and, right after the Nth call
   of a kind on a path that contains a given text, kills the application with
   SIGKILL, as a crash or a power cut would stop it.

   QUENLOR_KILL_CALL   rename, remove (files and folders) or mkdir (mkdirat
                       too, its path being the folder's path and the name)
   QUENLOR_KILL_PATH   text that the path (either path of a rename) contains
   QUENLOR_KILL_COUNT  which matching call, from 1 (counted per process)
   QUENLOR_KILL_HIT    a file written just before the kill, to tell a hit
                       from a moment that never came */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int seen;

/* The first process to load this is the application; the processes it
   starts inherit its number and kill it, not themselves. */
__attribute__((constructor)) static void remember_application(void)
{
    if (getenv("QUENLOR_KILL_TARGET") == NULL) {
        char pid[32];
        snprintf(pid, sizeof pid, "%d", (int) getpid());
        setenv("QUENLOR_KILL_TARGET", pid, 1);
    }
}

static int matches(const char *call, const char *a, const char *b)
{
    const char *wanted = getenv("QUENLOR_KILL_CALL");
    const char *text = getenv("QUENLOR_KILL_PATH");
    const char *count = getenv("QUENLOR_KILL_COUNT");

    if (wanted == NULL || text == NULL || count == NULL || strcmp(wanted, call) != 0)
        return 0;

    if (!((a != NULL && strstr(a, text) != NULL) || (b != NULL && strstr(b, text) != NULL)))
        return 0;

    return __atomic_add_fetch(&seen, 1, __ATOMIC_SEQ_CST) == atoi(count);
}

static void kill_application(void)
{
    const char *hit = getenv("QUENLOR_KILL_HIT");
    const char *target = getenv("QUENLOR_KILL_TARGET");

    if (hit != NULL) {
        int fd = open(hit, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0)
            close(fd);
    }

    kill(target != NULL ? (pid_t) atoi(target) : getpid(), SIGKILL);
}

#define REAL(name) ((__typeof__(&name)) dlsym(RTLD_NEXT, #name))

int rename(const char *from, const char *to)
{
    int result = REAL(rename)(from, to);
    if (matches("rename", from, to))
        kill_application();
    return result;
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    int result = REAL(renameat)(fromFolder, from, toFolder, to);
    if (matches("rename", from, to))
        kill_application();
    return result;
}

/* The calls that take one path: each passes on to the real one, then counts. */
#define WATCHED(name, kind)                              \
    int name(const char *path)                           \
    {                                                    \
        int result = REAL(name)(path);                   \
        if (matches(kind, path, NULL))                   \
            kill_application();                          \
        return result;                                   \
    }

WATCHED(remove, "remove")
WATCHED(unlink, "remove")
WATCHED(rmdir, "remove")

int mkdir(const char *path, mode_t mode)
{
    int result = REAL(mkdir)(path, mode);
    if (matches("mkdir", path, NULL))
        kill_application();
    return result;
}

/* A folder made inside an open folder is matched by its whole path, as the
   system names the open folder. */
int mkdirat(int folder, const char *name, mode_t mode)
{
    int result = REAL(mkdirat)(folder, name, mode);
    char link[64], path[8192];
    ssize_t length;

    snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    length = name[0] == '/' ? -1 : readlink(link, path, sizeof path - 1);

    if (length < 0)
        snprintf(path, sizeof path, "%s", name);
    else
        snprintf(path + length, sizeof path - (size_t) length, "/%s", name);

    if (matches("mkdir", path, NULL))
        kill_application();
    return result;
}
