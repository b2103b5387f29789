/* Preloaded into one launcher process, this library makes one chosen call
 * fail (or raises SIGINT right after it) so that paths a healthy machine
 * never takes can be driven in the real binary.
 *
 * Configuration, read once when main starts:
 *   FAULT_PID     only the process with this pid is affected; the test sets it
 *                 to the pid it execs the launcher as, so tar, the install
 *                 script and forked children are left alone
 *   FAULT_CALL    alloc (malloc, calloc), fork, pipe (pipe, pipe2), getcwd,
 *                 write, mkdir, chdir, unlink (unlink, unlinkat), rmdir, waitpid,
 *                 stat (lstat, fstatat), getrandom (fails with ENOSYS, as on
 *                 kernels before 3.17)
 *   FAULT_NTH     the first matching call to act on, counted from 1 (default 1)
 *   FAULT_TIMES   how many matching calls in a row to act on (default 1)
 *   FAULT_SIZE    alloc only: count only requests of exactly this many bytes
 *   FAULT_NAME    stat only: count only calls whose path ends in this name
 *   FAULT_AFTER   count only calls made after the first successful call of
 *                 this kind (fork: in the parent)
 *   FAULT_ACTION  fail (default): the call is not made and reports failure
 *                 with a fitting errno; sigint: the call is made, then SIGINT
 *                 is sent to the process; cwd: the call is made, and the log
 *                 line names the working directory at that moment; swap (stat
 *                 only): the call is made, and when it found a directory, that
 *                 directory is renamed to <name>.moved and a symbolic link to
 *                 FAULT_LINK put in its place, as a process racing the caller
 *                 would between its look at an entry and its use of it
 *   FAULT_ERRNO   the errno a failing call reports, as a number, in place of
 *                 the fitting one (EEXIST for mkdir, EPERM for getrandom, ...)
 *   FAULT_MISSING a path that open and openat report missing (ENOENT) every
 *                 time, besides what FAULT_CALL does; logged as "open"
 *   FAULT_EMPTY   a path that open and openat open as /dev/null every time,
 *                 so that reading it gives nothing; logged as "open"
 *   FAULT_LOG     file to which one line is appended each time the shim acts
 * Only calls made after main has started are counted: the C runtime's own
 * start-up allocations vary between builds and would make counts drift. */
/* Both names of the calls that have a 64-bit-offset variant are hooked, so
 * the shim is built without 64-bit offsets itself: a launcher built with them
 * calls open64, openat64, fstatat64 and lstat64. */
#undef _FILE_OFFSET_BITS
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

enum kind {
  K_NONE,
  K_ALLOC,
  K_FORK,
  K_PIPE,
  K_GETCWD,
  K_WRITE,
  K_MKDIR,
  K_CHDIR,
  K_UNLINK,
  K_RMDIR,
  K_WAITPID,
  K_STAT,
  K_GETRANDOM,
  K_OPEN
};

static const char* const kKindNames[] = {"",        "alloc", "fork",      "pipe",   "getcwd",
                                         "write",   "mkdir", "chdir",     "unlink", "rmdir",
                                         "waitpid", "stat",  "getrandom", "open"};

static struct {
  int armed;
  pid_t pid;
  enum kind call;
  enum kind after;
  int after_seen;
  long nth;
  long times;
  long size; /* -1: any */
  int err;   /* 0: the call's fitting errno */
  enum { FAIL, RAISE_SIGINT, NOTE_CWD, SWAP } action;
  long seen;
  char log[1024];
  char name[256];
  char link[1024];
  char missing[1024];
  char empty[1024];
} g;

static enum kind kind_named(const char* name) {
  if (name == NULL) return K_NONE;
  for (size_t i = 1; i < sizeof kKindNames / sizeof kKindNames[0]; ++i)
    if (strcmp(name, kKindNames[i]) == 0) return (enum kind)i;
  return K_NONE;
}

static long number_from_env(const char* name, long fallback) {
  const char* v = getenv(name);
  return v != NULL && *v != '\0' ? strtol(v, NULL, 10) : fallback;
}

static void configure(void) {
  const char* log = getenv("FAULT_LOG");
  const char* name = getenv("FAULT_NAME");
  const char* link = getenv("FAULT_LINK");
  const char* missing = getenv("FAULT_MISSING");
  const char* empty = getenv("FAULT_EMPTY");
  g.pid = (pid_t)number_from_env("FAULT_PID", -1);
  g.call = kind_named(getenv("FAULT_CALL"));
  g.after = kind_named(getenv("FAULT_AFTER"));
  g.nth = number_from_env("FAULT_NTH", 1);
  g.times = number_from_env("FAULT_TIMES", 1);
  g.size = number_from_env("FAULT_SIZE", -1);
  g.err = (int)number_from_env("FAULT_ERRNO", 0);
  const char* action = getenv("FAULT_ACTION");
  g.action = action == NULL                  ? FAIL
             : strcmp(action, "sigint") == 0 ? RAISE_SIGINT
             : strcmp(action, "cwd") == 0    ? NOTE_CWD
             : strcmp(action, "swap") == 0   ? SWAP
                                             : FAIL;
  if (log != NULL) snprintf(g.log, sizeof g.log, "%s", log);
  if (name != NULL) snprintf(g.name, sizeof g.name, "%s", name);
  if (link != NULL) snprintf(g.link, sizeof g.link, "%s", link);
  if (missing != NULL && g.pid == getpid()) snprintf(g.missing, sizeof g.missing, "%s", missing);
  if (empty != NULL && g.pid == getpid()) snprintf(g.empty, sizeof g.empty, "%s", empty);
  g.armed = g.call != K_NONE && g.pid == getpid();
  /* The launcher's children are left alone: those of another architecture
   * than the launcher's could not even load the shim, and would say so. */
  if (g.pid == getpid()) unsetenv("LD_PRELOAD");
}

/* Raw system calls, so that logging never re-enters the hooks. */
static void note(enum kind k, long detail) {
  if (g.log[0] == '\0') return;
  static const char* const kActionNames[] = {"failed", "sigint", "cwd", "swap"};
  char cwd[1024] = "";
  if (g.action == NOTE_CWD) {
    long n = syscall(SYS_readlinkat, AT_FDCWD, "/proc/self/cwd", cwd, sizeof cwd - 1);
    cwd[n > 0 ? n : 0] = '\0';
  }
  char line[1200];
  int n = snprintf(line, sizeof line, "%s %s %ld %s\n", kActionNames[g.action], kKindNames[k],
                   detail, cwd);
  long fd = syscall(SYS_openat, AT_FDCWD, g.log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return;
  (void)syscall(SYS_write, fd, line, (size_t)n);
  (void)syscall(SYS_close, fd);
}

/* 1 when this call is the one to act on. */
static int chosen(enum kind k, long size) {
  if (!g.armed || k != g.call || getpid() != g.pid) return 0;
  if (g.after != K_NONE && !g.after_seen) return 0;
  if (k == K_ALLOC && g.size >= 0 && size != g.size) return 0;
  ++g.seen;
  if (g.seen < g.nth || g.seen >= g.nth + g.times) return 0;
  note(k, k == K_ALLOC ? size : g.seen);
  return 1;
}

static void succeeded(enum kind k) {
  if (g.armed && k == g.after && getpid() == g.pid) g.after_seen = 1;
}

/* A chosen call either fails at once (returns 1 with errno set) or goes ahead
 * and has SIGINT follow it (returns 0; finish() raises). */
static int fail_now(int chosen_call, int err) {
  if (chosen_call && g.action == FAIL) {
    errno = g.err != 0 ? g.err : err;
    return 1;
  }
  return 0;
}

static void finish(int chosen_call) {
  if (chosen_call && g.action == RAISE_SIGINT) {
    int saved = errno;
    (void)kill(getpid(), SIGINT);
    errno = saved;
  }
}

#define REAL(name)                      \
  static __typeof__(&name) real_##name; \
  if (real_##name == NULL) real_##name = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

/* --- allocation ---------------------------------------------------------
 * dlsym may allocate while the real allocator is being looked up; those few
 * early requests are served from a static arena that free() recognises. */
static _Alignas(16) unsigned char arena[8192];
static size_t arena_used;
static int resolving;
static void* (*real_malloc)(size_t);
static void* (*real_calloc)(size_t, size_t);
static void* (*real_realloc)(void*, size_t);
static void (*real_free)(void*);

static int in_arena(const void* p) {
  return (const unsigned char*)p >= arena && (const unsigned char*)p < arena + sizeof arena;
}

static void* arena_alloc(size_t n) {
  size_t start = (arena_used + 15u) & ~(size_t)15u;
  if (start + n > sizeof arena) return NULL;
  arena_used = start + n;
  return arena + start;
}

static int resolve_allocator(void) {
  if (real_malloc != NULL) return 1;
  if (resolving) return 0;
  resolving = 1;
  real_malloc = (void* (*)(size_t))dlsym(RTLD_NEXT, "malloc");
  real_calloc = (void* (*)(size_t, size_t))dlsym(RTLD_NEXT, "calloc");
  real_realloc = (void* (*)(void*, size_t))dlsym(RTLD_NEXT, "realloc");
  real_free = (void (*)(void*))dlsym(RTLD_NEXT, "free");
  resolving = 0;
  return real_malloc != NULL;
}

void* malloc(size_t n) {
  if (!resolve_allocator()) return arena_alloc(n);
  int c = chosen(K_ALLOC, (long)n);
  if (fail_now(c, ENOMEM)) return NULL;
  void* p = real_malloc(n);
  finish(c);
  return p;
}

void* calloc(size_t count, size_t n) {
  if (!resolve_allocator()) return arena_alloc(count * n); /* static: already zero */
  int c = chosen(K_ALLOC, (long)(count * n));
  if (fail_now(c, ENOMEM)) return NULL;
  void* p = real_calloc(count, n);
  finish(c);
  return p;
}

void* realloc(void* p, size_t n) {
  if (in_arena(p)) {
    void* q = malloc(n);
    if (q != NULL) {
      size_t left = (size_t)(arena + sizeof arena - (unsigned char*)p);
      memcpy(q, p, n < left ? n : left);
    }
    return q;
  }
  if (!resolve_allocator()) return arena_alloc(n);
  return real_realloc(p, n);
}

void free(void* p) {
  if (p == NULL || in_arena(p)) return;
  if (resolve_allocator()) real_free(p);
}

/* --- processes, descriptors, files ------------------------------------- */
/* A call that, chosen to fail, gives `failed`; `ok` tells its success from
 * its result r. */
#define HOOK(type, name, kind, err, failed, ok, params, args) \
  type name params {                                          \
    REAL(name);                                               \
    int c = chosen(kind, 0);                                  \
    if (fail_now(c, err)) return failed;                      \
    type r = real_##name args;                                \
    if (ok) succeeded(kind);                                  \
    finish(c);                                                \
    return r;                                                 \
  }

HOOK(int, pipe, K_PIPE, EMFILE, -1, r == 0, (int fds[2]), (fds))
HOOK(int, pipe2, K_PIPE, EMFILE, -1, r == 0, (int fds[2], int flags), (fds, flags))
HOOK(int, mkdir, K_MKDIR, EACCES, -1, r == 0, (const char* path, mode_t mode), (path, mode))
HOOK(int, chdir, K_CHDIR, EACCES, -1, r == 0, (const char* path), (path))
HOOK(int, unlink, K_UNLINK, EACCES, -1, r == 0, (const char* path), (path))
HOOK(int, rmdir, K_RMDIR, EACCES, -1, r == 0, (const char* path), (path))
HOOK(char*, getcwd, K_GETCWD, ENAMETOOLONG, NULL, r != NULL, (char* buf, size_t size), (buf, size))
HOOK(ssize_t, write, K_WRITE, EIO, -1, r >= 0, (int fd, const void* buf, size_t n), (fd, buf, n))
HOOK(pid_t, waitpid, K_WAITPID, ECHILD, -1, r > 0, (pid_t pid, int* status, int options),
     (pid, status, options))
HOOK(ssize_t, getrandom, K_GETRANDOM, ENOSYS, -1, r >= 0, (void* buf, size_t n, unsigned flags),
     (buf, n, flags))

/* Success is counted, and SIGINT raised, in the parent only. */
pid_t fork(void) {
  REAL(fork);
  int c = chosen(K_FORK, 0);
  if (fail_now(c, EAGAIN)) return -1;
  pid_t pid = real_fork();
  if (pid > 0) {
    succeeded(K_FORK);
    finish(c);
  }
  return pid;
}

/* The kind depends on the flags. */
int unlinkat(int dirfd, const char* path, int flags) {
  REAL(unlinkat);
  enum kind k = (flags & AT_REMOVEDIR) ? K_RMDIR : K_UNLINK;
  int c = chosen(k, 0);
  if (fail_now(c, EACCES)) return -1;
  int r = real_unlinkat(dirfd, path, flags);
  if (r == 0) succeeded(k);
  finish(c);
  return r;
}

/* --- entry status ---------------------------------------------------- */
static int named(const char* path) {
  if (g.name[0] == '\0') return 1;
  const char* slash = strrchr(path, '/');
  return strcmp(slash != NULL ? slash + 1 : path, g.name) == 0;
}

static void swap_for_link(int chosen_call, int dirfd, const char* path, int r, mode_t mode) {
  if (!chosen_call || g.action != SWAP || r != 0 || !S_ISDIR(mode)) return;
  char moved[4096];
  snprintf(moved, sizeof moved, "%s.moved", path);
  int saved = errno;
  if (renameat(dirfd, path, dirfd, moved) == 0) (void)symlinkat(g.link, dirfd, path);
  errno = saved;
}

#define STAT_HOOKS(fstatat_name, lstat_name, stat_type)                     \
  int fstatat_name(int dirfd, const char* path, stat_type* st, int flags) { \
    REAL(fstatat_name);                                                     \
    int c = named(path) && chosen(K_STAT, 0);                               \
    if (fail_now(c, EIO)) return -1;                                        \
    int r = real_##fstatat_name(dirfd, path, st, flags);                    \
    swap_for_link(c, dirfd, path, r, r == 0 ? st->st_mode : 0);             \
    finish(c);                                                              \
    return r;                                                               \
  }                                                                         \
  int lstat_name(const char* path, stat_type* st) {                         \
    return fstatat_name(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);           \
  }

STAT_HOOKS(fstatat, lstat, struct stat)
STAT_HOOKS(fstatat64, lstat64, struct stat64)

/* 1 when `path` is FAULT_MISSING's, with errno set as for a missing file. */
static int hidden(const char* path) {
  if (g.missing[0] == '\0' || strcmp(path, g.missing) != 0 || getpid() != g.pid) return 0;
  note(K_OPEN, 0);
  errno = ENOENT;
  return 1;
}

/* FAULT_EMPTY's path, when `path` is it: /dev/null instead. */
static const char* emptied(const char* path) {
  if (g.empty[0] == '\0' || strcmp(path, g.empty) != 0 || getpid() != g.pid) return path;
  note(K_OPEN, 0);
  return "/dev/null";
}

/* An open of FAULT_MISSING's path fails, one of FAULT_EMPTY's opens /dev/null;
 * any other goes ahead, with the mode that is passed only when the flags ask
 * to create. */
#define OPEN_HOOK(name, params, args)    \
  int name params {                      \
    REAL(name);                          \
    if (hidden(path)) return -1;         \
    path = emptied(path);                \
    mode_t mode = 0;                     \
    if (flags & (O_CREAT | O_TMPFILE)) { \
      va_list ap;                        \
      va_start(ap, flags);               \
      mode = va_arg(ap, mode_t);         \
      va_end(ap);                        \
    }                                    \
    return real_##name args;             \
  }

OPEN_HOOK(open, (const char* path, int flags, ...), (path, flags, mode))
OPEN_HOOK(openat, (int dirfd, const char* path, int flags, ...), (dirfd, path, flags, mode))
OPEN_HOOK(open64, (const char* path, int flags, ...), (path, flags, mode))
OPEN_HOOK(openat64, (int dirfd, const char* path, int flags, ...), (dirfd, path, flags, mode))

/* --- the start of main -------------------------------------------------- */
typedef int (*main_fn)(int, char**, char**);
static main_fn real_main;

static int main_with_faults(int argc, char** argv, char** envp) {
  configure();
  return real_main(argc, argv, envp);
}

int __libc_start_main(main_fn main_function, int argc, char** argv, void (*init)(void),
                      void (*fini)(void), void (*rtld_fini)(void), void* stack_end) {
  typedef int (*start_fn)(main_fn, int, char**, void (*)(void), void (*)(void), void (*)(void),
                          void*);
  start_fn real_start = (start_fn)dlsym(RTLD_NEXT, "__libc_start_main");
  real_main = main_function;
  return real_start(main_with_faults, argc, argv, init, fini, rtld_fini, stack_end);
}
