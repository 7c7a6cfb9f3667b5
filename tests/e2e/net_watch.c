/* A preloaded library for the tests that prove the game stays off the network: every host name
 * lookup and every connection to an internet address is written as one line to the file named by
 * VRIK_NET_LOG and refused, so a lookup in a test never reaches a resolver and a connection never
 * leaves the machine. Local (Unix) sockets, such as the X server's, pass untouched.
 * Usage: LD_PRELOAD=libnet_watch.so VRIK_NET_LOG=<file> <program>
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static void note(const char* what, const char* detail)
{
    const char* path = getenv("VRIK_NET_LOG");
    if (!path || !*path)
        return;
    char line[512];
    const int n = snprintf(line, sizeof line, "%s %s\n", what, detail ? detail : "(null)");
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (n > 0)
        write(fd, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
    close(fd);
}

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                struct addrinfo** res)
{
    (void)service;
    (void)hints;
    if (res)
        *res = NULL;
    note("lookup", node);
    return EAI_FAIL;
}

struct hostent* gethostbyname(const char* name)
{
    note("lookup", name);
    h_errno = NO_RECOVERY;
    return NULL;
}

struct hostent* gethostbyname2(const char* name, int af)
{
    (void)af;
    note("lookup", name);
    h_errno = NO_RECOVERY;
    return NULL;
}

int gethostbyname_r(const char* name, struct hostent* ret, char* buf, size_t buflen,
                    struct hostent** result, int* err)
{
    (void)ret;
    (void)buf;
    (void)buflen;
    note("lookup", name);
    *result = NULL;
    *err = NO_RECOVERY;
    return ENOENT;
}

int gethostbyname2_r(const char* name, int af, struct hostent* ret, char* buf, size_t buflen,
                     struct hostent** result, int* err)
{
    (void)af;
    return gethostbyname_r(name, ret, buf, buflen, result, err);
}

int connect(int fd, const struct sockaddr* addr, socklen_t len)
{
    static int (*real)(int, const struct sockaddr*, socklen_t);
    if (!real)
        real = (int (*)(int, const struct sockaddr*, socklen_t))dlsym(RTLD_NEXT, "connect");
    if (addr && (addr->sa_family == AF_INET || addr->sa_family == AF_INET6))
    {
        char text[INET6_ADDRSTRLEN] = "?";
        if (addr->sa_family == AF_INET)
            inet_ntop(AF_INET, &((const struct sockaddr_in*)addr)->sin_addr, text, sizeof text);
        else
            inet_ntop(AF_INET6, &((const struct sockaddr_in6*)addr)->sin6_addr, text, sizeof text);
        note("connect", text);
        errno = ECONNREFUSED;
        return -1;
    }
    return real(fd, addr, len);
}
