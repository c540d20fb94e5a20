/* Kills the application at an exact moment of its work, for the crash-safety
   test: loaded with LD_PRELOAD, it watches the application's calls (and those
   of the processes it starts, which inherit it) and, right after the Nth call
   of a kind on a path that contains a given text, kills the application with
   SIGKILL, as a crash or a power cut would stop it.

   QUENLOR_KILL_CALL   rename, remove (files and folders, unlinkat too) or
                       mkdir (mkdirat too); for the calls inside an open
                       folder, the path is the folder's path and the name
   QUENLOR_KILL_PATH   text that the path (either path of a rename) contains
   QUENLOR_KILL_COUNT  which matching call, from 1 (counted per process)
   QUENLOR_KILL_HIT    a file written just before the kill, to tell a hit
                       from a moment that never came
   QUENLOR_KILL_UNSYNCED  optional: a file to which, at the kill, the
                       identities ("DEVICE INODE", a line each) of the files
                       written since they were last synced (on their own,
                       or with their whole file system) are written, as
                       the files whose data a power cut at that moment could
                       have lost (writes of the application's own process) */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/uio.h>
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

/* The files written and not synced since, by identity. */
#define MOST_UNSYNCED 65536
static struct { dev_t device; ino_t inode; } unsynced[MOST_UNSYNCED];
static int unsynced_count;
static pthread_mutex_t unsynced_lock = PTHREAD_MUTEX_INITIALIZER;

static int tracking_unsynced(void)
{
    return getenv("QUENLOR_KILL_UNSYNCED") != NULL;
}

static void mark(const struct stat *info, int written)
{
    int i;

    if (!S_ISREG(info->st_mode))
        return;

    pthread_mutex_lock(&unsynced_lock);
    for (i = 0; i < unsynced_count; ++i)
        if (unsynced[i].device == info->st_dev && unsynced[i].inode == info->st_ino)
            break;
    if (written && i == unsynced_count && unsynced_count < MOST_UNSYNCED) {
        unsynced[i].device = info->st_dev;
        unsynced[i].inode = info->st_ino;
        ++unsynced_count;
    } else if (!written && i < unsynced_count) {
        unsynced[i] = unsynced[--unsynced_count];
    }
    pthread_mutex_unlock(&unsynced_lock);
}

static void mark_descriptor(int fd, int written)
{
    struct stat info;
    if (tracking_unsynced() && fstat(fd, &info) == 0)
        mark(&info, written);
}

/* A file deleted is no longer at risk, and its inode may be reused. */
static void forget_path(const char *path)
{
    struct stat info;
    if (tracking_unsynced() && lstat(path, &info) == 0)
        mark(&info, 0);
}

static void write_unsynced(void)
{
    const char *list = getenv("QUENLOR_KILL_UNSYNCED");
    FILE *out;
    int i;

    if (list == NULL || (out = fopen(list, "w")) == NULL)
        return;

    pthread_mutex_lock(&unsynced_lock);
    for (i = 0; i < unsynced_count; ++i)
        fprintf(out, "%llu %llu\n", (unsigned long long) unsynced[i].device, (unsigned long long) unsynced[i].inode);
    pthread_mutex_unlock(&unsynced_lock);
    fclose(out);
}

static void kill_application(void)
{
    const char *hit = getenv("QUENLOR_KILL_HIT");
    const char *target = getenv("QUENLOR_KILL_TARGET");

    write_unsynced();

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
        forget_path(path);                               \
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

/* A name inside an open folder, as its whole path: the system names the open
   folder, as the folder removal and the unpacker work through open folders. */
static void path_in(int folder, const char *name, char *path, size_t size)
{
    char link[64];
    ssize_t length;

    snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    length = name[0] == '/' ? -1 : readlink(link, path, size - 1);

    if (length < 0)
        snprintf(path, size, "%s", name);
    else
        snprintf(path + length, size - (size_t) length, "/%s", name);
}

int mkdirat(int folder, const char *name, mode_t mode)
{
    int result = REAL(mkdirat)(folder, name, mode);
    char path[8192];

    path_in(folder, name, path, sizeof path);
    if (matches("mkdir", path, NULL))
        kill_application();
    return result;
}

int unlinkat(int folder, const char *name, int flags)
{
    char path[8192];
    int result;

    path_in(folder, name, path, sizeof path);
    forget_path(path);
    result = REAL(unlinkat)(folder, name, flags);
    if (matches("remove", path, NULL))
        kill_application();
    return result;
}

/* The writes that leave a file's data unsynced, and the syncs that end that. */
#define WRITING(type, name, params, args, fd)            \
    type name params                                     \
    {                                                    \
        type result = REAL(name) args;                   \
        if (result > 0)                                  \
            mark_descriptor(fd, 1);                      \
        return result;                                   \
    }

WRITING(ssize_t, write, (int fd, const void *data, size_t size), (fd, data, size), fd)
WRITING(ssize_t, pwrite, (int fd, const void *data, size_t size, off_t at), (fd, data, size, at), fd)
WRITING(ssize_t, pwrite64, (int fd, const void *data, size_t size, off64_t at), (fd, data, size, at), fd)
WRITING(ssize_t, writev, (int fd, const struct iovec *parts, int count), (fd, parts, count), fd)
WRITING(ssize_t, sendfile, (int out, int in, off_t *at, size_t size), (out, in, at, size), out)
WRITING(ssize_t, copy_file_range, (int in, off64_t *from, int out, off64_t *to, size_t size, unsigned int flags),
        (in, from, out, to, size, flags), out)

#define SYNCING(name)                                    \
    int name(int fd)                                     \
    {                                                    \
        int result = REAL(name)(fd);                     \
        if (result == 0)                                 \
            mark_descriptor(fd, 0);                      \
        return result;                                   \
    }

SYNCING(fsync)
SYNCING(fdatasync)

/* A flush of a whole file system ends the risk for every file on it. */
static void forget_device(dev_t device)
{
    int i = 0;

    pthread_mutex_lock(&unsynced_lock);
    while (i < unsynced_count) {
        if (unsynced[i].device == device)
            unsynced[i] = unsynced[--unsynced_count];
        else
            ++i;
    }
    pthread_mutex_unlock(&unsynced_lock);
}

int syncfs(int fd)
{
    struct stat info;
    int result = REAL(syncfs)(fd);

    if (result == 0 && tracking_unsynced() && fstat(fd, &info) == 0)
        forget_device(info.st_dev);
    return result;
}
