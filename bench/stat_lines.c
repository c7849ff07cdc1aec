// A floor for reading a playlist: the file that each line of a playlist names (relative to the
// playlist's folder unless it begins with "/"; empty lines and lines beginning with "#" left
// out) is asked for with stat, on THREADS threads (default: the processors this process may run
// on), each taking every THREADS-th line; prints how many name a file.
//
//   stat_lines PLAYLIST [THREADS]
//
// Built and run by bench/gather-vs-find.
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char** lines;
static size_t count;
static int folder = AT_FDCWD;
static int threads;

typedef struct {
  int index;
  size_t found;
} Part;

static void* stat_part(void* arg) {
  Part* part = arg;
  struct stat st;
  for (size_t i = (size_t)part->index; i < count; i += (size_t)threads) {
    if (fstatat(folder, lines[i], &st, 0) == 0 && !S_ISDIR(st.st_mode)) part->found++;
  }
  return NULL;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: stat_lines PLAYLIST [THREADS]\n");
    return 2;
  }
  cpu_set_t set;
  threads = argc > 2                                      ? atoi(argv[2])
            : sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                          : 1;
  if (threads < 1 || threads > 1024) threads = 1;
  FILE* file = fopen(argv[1], "r");
  if (!file) {
    perror(argv[1]);
    return 1;
  }
  char* slash = strrchr(argv[1], '/');
  if (slash) {
    *slash = '\0';
    folder = open(slash == argv[1] ? "/" : argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return 1;
  }
  size_t capacity = 0, size = 0;
  char* line = NULL;
  ssize_t length;
  while ((length = getline(&line, &size, file)) >= 0) {
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = 0;
    if (length == 0 || line[0] == '#') continue;
    if (count == capacity) {
      capacity = capacity ? capacity * 2 : 4096;
      lines = realloc(lines, capacity * sizeof *lines);
      if (!lines) return 1;
    }
    lines[count++] = strdup(line);
  }
  Part* parts = calloc((size_t)threads, sizeof *parts);
  pthread_t* ids = calloc((size_t)threads, sizeof *ids);
  for (int t = 0; t < threads; t++) {
    parts[t].index = t;
    if (t > 0) pthread_create(&ids[t], NULL, stat_part, &parts[t]);
  }
  stat_part(&parts[0]);
  size_t found = parts[0].found;
  for (int t = 1; t < threads; t++) {
    pthread_join(ids[t], NULL);
    found += parts[t].found;
  }
  printf("%zu of %zu lines name a file\n", found, count);
  return 0;
}
