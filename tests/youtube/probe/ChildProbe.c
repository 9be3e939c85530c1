/* Reports what a child process was given: its environment, working folder and open descriptors. */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

extern char** environ;

int main(void) {
    for (char** e = environ; *e; ++e) printf("ENV %s\n", *e);
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) printf("CWD %s\n", cwd);
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return 1;
    struct dirent* entry;
    while ((entry = readdir(dir))) {
        if (entry->d_name[0] == '.') continue;
        int fd = atoi(entry->d_name);
        if (fd != dirfd(dir)) printf("FD %d\n", fd);
    }
    closedir(dir);
    return 0;
}
