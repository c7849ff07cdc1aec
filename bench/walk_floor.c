// A floor for the gathering benchmarks: one thread walks a folder tree (openat, readdir, the
// entry types readdir gives), keeps the full path of every file whose extension is one of those
// named (ASCII letters in any case), sorts them with qsort and strcasecmp and prints one a line.
// Links are not followed; folders that cannot be read are passed by.
//
//   walk_floor DIR [EXT...]      (EXT defaults to mp3 mp4)
//
// Built and run by bench/gather-vs-find.
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

static char** paths;
static size_t count, capacity;
static char** extensions;
static int extension_count;

static int chosen(const char* name) {
  const char* dot = strrchr(name, '.');
  if (!dot) return 0;
  for (int i = 0; i < extension_count; i++) {
    if (strcasecmp(dot + 1, extensions[i]) == 0) return 1;
  }
  return 0;
}

static void keep(const char* path, size_t length, const char* name) {
  if (count == capacity) {
    capacity = capacity ? capacity * 2 : 4096;
    paths = realloc(paths, capacity * sizeof *paths);
    if (!paths) exit(1);
  }
  const size_t size = strlen(name);
  char* full = malloc(length + 1 + size + 1);
  if (!full) exit(1);
  memcpy(full, path, length);
  full[length] = '/';
  memcpy(full + length + 1, name, size + 1);
  paths[count++] = full;
}

// Walks the open folder `fd`, whose path is path[0, length).
static void walk(int fd, char* path, size_t length) {
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  struct dirent* entry;
  while ((entry = readdir(dir)) != NULL) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) {
      const size_t size = strlen(name);
      if (length + 1 + size + 1 > 4096) continue;
      const int child = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (child < 0) continue;
      path[length] = '/';
      memcpy(path + length + 1, name, size + 1);
      walk(child, path, length + 1 + size);
      path[length] = '\0';
    } else if (type == DT_REG && chosen(name)) {
      keep(path, length, name);
    }
  }
  closedir(dir);
}

static int compare(const void* a, const void* b) {
  return strcasecmp(*(char* const*)a, *(char* const*)b);
}

int main(int argc, char** argv) {
  static char* fallback[] = {"mp3", "mp4"};
  if (argc < 2) {
    fprintf(stderr, "usage: walk_floor DIR [EXT...]\n");
    return 2;
  }
  extensions = argc > 2 ? argv + 2 : fallback;
  extension_count = argc > 2 ? argc - 2 : 2;
  static char path[4096];
  size_t length = strlen(argv[1]);
  while (length > 1 && argv[1][length - 1] == '/') length--;
  if (length >= sizeof path) return 1;
  memcpy(path, argv[1], length);
  const int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    perror(argv[1]);
    return 1;
  }
  walk(fd, path, length);
  qsort(paths, count, sizeof *paths, compare);
  for (size_t i = 0; i < count; i++) {
    fputs(paths[i], stdout);
    putc('\n', stdout);
  }
  return 0;
}
