// A read-only view of a folder as a slow network share shows it: every lookup of a name (and
// every attribute request) and every reading of a folder waits DELAY_US microseconds (default
// 1000), and the kernel keeps nothing between requests (no entry, attribute or page cache), so
// that each path resolved asks the share again for every name on it. Inode numbers are those of
// the folder shown.
//
//   slow_share_view SOURCE MOUNTPOINT [-f] [other fuse options]     (DELAY_US from the environment)
//
// Built and mounted by bench/slow-share (libfuse3-dev).
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

static int source = -1;
static long delay_us = 1000;

static void wait_like_a_network(void) {
  struct timespec t = {delay_us / 1000000, (delay_us % 1000000) * 1000};
  while (nanosleep(&t, &t) == -1 && errno == EINTR) {
  }
}

// The path inside the source folder: "/" is ".", "/a/b" is "a/b".
static const char* inside(const char* path) { return path[1] == '\0' ? "." : path + 1; }

static void* view_init(struct fuse_conn_info* conn, struct fuse_config* cfg) {
  cfg->use_ino = 1;
  cfg->entry_timeout = 0;
  cfg->attr_timeout = 0;
  cfg->negative_timeout = 0;
  cfg->kernel_cache = 0;
  cfg->direct_io = 1;
  conn->want &= ~FUSE_CAP_READDIRPLUS;
  return NULL;
}

static int view_getattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
  (void)fi;
  wait_like_a_network();
  return fstatat(source, inside(path), st, AT_SYMLINK_NOFOLLOW) == -1 ? -errno : 0;
}

static int view_readlink(const char* path, char* buffer, size_t size) {
  const ssize_t n = readlinkat(source, inside(path), buffer, size - 1);
  if (n == -1) return -errno;
  buffer[n] = '\0';
  return 0;
}

static int view_opendir(const char* path, struct fuse_file_info* fi) {
  const int fd = openat(source, inside(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd == -1) return -errno;
  DIR* dir = fdopendir(fd);
  if (dir == NULL) {
    close(fd);
    return -errno;
  }
  fi->fh = (uint64_t)(uintptr_t)dir;
  return 0;
}

static int view_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                        struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
  (void)path;
  (void)offset;
  (void)flags;
  wait_like_a_network();
  DIR* dir = (DIR*)(uintptr_t)fi->fh;
  rewinddir(dir);
  struct dirent* entry;
  while ((entry = readdir(dir)) != NULL) {
    struct stat st = {0};
    st.st_ino = entry->d_ino;
    st.st_mode = (mode_t)DTTOIF(entry->d_type);
    if (fill(buffer, entry->d_name, &st, 0, 0) != 0) break;
  }
  return 0;
}

static int view_releasedir(const char* path, struct fuse_file_info* fi) {
  (void)path;
  closedir((DIR*)(uintptr_t)fi->fh);
  return 0;
}

static int view_open(const char* path, struct fuse_file_info* fi) {
  if ((fi->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  const int fd = openat(source, inside(path), O_RDONLY | O_CLOEXEC);
  if (fd == -1) return -errno;
  fi->fh = (uint64_t)fd;
  return 0;
}

static int view_read(const char* path, char* buffer, size_t size, off_t offset,
                     struct fuse_file_info* fi) {
  (void)path;
  const ssize_t n = pread((int)fi->fh, buffer, size, offset);
  return n == -1 ? -errno : (int)n;
}

static int view_release(const char* path, struct fuse_file_info* fi) {
  (void)path;
  close((int)fi->fh);
  return 0;
}

static int view_statfs(const char* path, struct statvfs* st) {
  (void)path;
  return fstatvfs(source, st) == -1 ? -errno : 0;
}

static const struct fuse_operations operations = {
    .init = view_init,
    .getattr = view_getattr,
    .readlink = view_readlink,
    .opendir = view_opendir,
    .readdir = view_readdir,
    .releasedir = view_releasedir,
    .open = view_open,
    .read = view_read,
    .release = view_release,
    .statfs = view_statfs,
};

int main(int argc, char* argv[]) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s SOURCE MOUNTPOINT [fuse options]\n", argv[0]);
    return 2;
  }
  source = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (source == -1) {
    perror(argv[1]);
    return 1;
  }
  const char* delay = getenv("DELAY_US");
  if (delay != NULL) delay_us = atol(delay);
  // The source is not an argument of fuse_main.
  argv[1] = argv[0];
  return fuse_main(argc - 1, argv + 1, &operations, NULL);
}
