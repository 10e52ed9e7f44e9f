/* Preloaded into a writer: the process ends at the moment it would remove its
   journal, as a crash at the end of its last transaction leaves it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

enum { kExitStatus = 9 };

int unlink(const char* path) {
    if (strstr(path, "-journal")) _exit(kExitStatus);
    int (*next)(const char*) = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
    return next(path);
}
