/* Fails every connection a program tries, for the tests of what must work
   without the network: loaded with LD_PRELOAD, it refuses each connect()
   (any address: loopback, another machine, a local socket) and each
   datagram sent to an address, and notes it, one line per attempt, in the
   file that QUENLOR_CONNECT_TRAP names. The processes the program starts
   inherit it.

   A test fails when that file holds a line. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

static void note(const char *call, const struct sockaddr *address)
{
    const char *trap = getenv("QUENLOR_CONNECT_TRAP");
    char line[512], where[INET6_ADDRSTRLEN + 16] = "?";
    int fd;

    if (address != NULL && address->sa_family == AF_INET) {
        const struct sockaddr_in *in = (const struct sockaddr_in *) address;
        inet_ntop(AF_INET, &in->sin_addr, where, sizeof where);
        snprintf(where + strlen(where), sizeof where - strlen(where), ":%d", ntohs(in->sin_port));
    } else if (address != NULL && address->sa_family == AF_INET6) {
        const struct sockaddr_in6 *in6 = (const struct sockaddr_in6 *) address;
        inet_ntop(AF_INET6, &in6->sin6_addr, where, sizeof where);
        snprintf(where + strlen(where), sizeof where - strlen(where), ":%d", ntohs(in6->sin6_port));
    } else if (address != NULL && address->sa_family == AF_UNIX) {
        snprintf(where, sizeof where, "unix:%.40s", ((const struct sockaddr_un *) address)->sun_path);
    }

    if (trap == NULL || (fd = open(trap, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) < 0)
        return;

    snprintf(line, sizeof line, "%s %s (process %d)\n", call, where, (int) getpid());
    (void) !write(fd, line, strlen(line));
    close(fd);
}

int connect(int fd, const struct sockaddr *address, socklen_t length)
{
    (void) fd; (void) length;
    note("connect", address);
    errno = ECONNREFUSED;
    return -1;
}

/* A socket made connected in pairs (socketpair) sends without an address:
   that stays inside the process. */
ssize_t sendto(int fd, const void *bytes, size_t size, int flags, const struct sockaddr *address, socklen_t length)
{
    if (address == NULL) {
        ssize_t (*real)(int, const void *, size_t, int, const struct sockaddr *, socklen_t) =
            (ssize_t (*)(int, const void *, size_t, int, const struct sockaddr *, socklen_t)) dlsym(RTLD_NEXT, "sendto");
        return real(fd, bytes, size, flags, address, length);
    }

    note("sendto", address);
    errno = ENETUNREACH;
    return -1;
}
