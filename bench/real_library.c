// Makes a music library shaped like a real collection: Genre/Artist/Album[/Disc]/NN Title.ext,
// 6 to 16 tracks an album (about 11), one to five albums an artist, one album in sixteen on two
// or three discs, a cover.jpg in every album and a .cue and a .log (a rip's) in one album in
// four. Albums are mp3 (.MP3 in one in fifty) or, one in sixteen, mp4; every tenth artist has a
// Japanese name. Every file is empty. The same seed and count make the same tree; its files are
// made on 8 threads.
//
//   real_library DIR FILES [SEED]      (SEED defaults to 1; DIR must not exist)
//
// Built and run by bench/make-real-library.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Every artist draws from a stream of its own, so that the artists can be made on several
// threads and the tree still depends on nothing but the seed.
typedef struct {
  uint64_t state;
} Random;

static uint64_t next_random(Random* r) {  // splitmix64
  uint64_t z = (r->state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

static int below(Random* r, int n) { return (int)(next_random(r) % (uint64_t)n); }

static const char* const genres[] = {
    "Rock",  "Pop",   "Jazz",  "Classical", "Electronic", "Hip-Hop", "Soundtrack",
    "Folk",  "Blues", "Metal", "Reggae",    "Country",    "Ambient", "Soul",
    "Latin", "World", "Punk",  "R&B",       "J-Pop",      "アニメ",
};
static const char* const words[] = {
    "Blue",      "Night",   "River",   "Stone",   "Light",   "Echo",     "Summer",   "Winter",
    "Heart",     "Fire",    "Rain",    "Golden",  "Silent",  "Wild",     "Lost",     "Road",
    "Dream",     "Shadow",  "Glass",   "Ocean",   "Morning", "City",     "Paper",    "Velvet",
    "Iron",      "Sky",     "Empty",   "Little",  "Broken",  "Northern", "Electric", "Garden",
    "Moon",      "Sugar",   "Thunder", "Candle",  "Mirror",  "Honey",    "Storm",    "Dust",
    "Silver",    "Crystal", "Secret",  "Distant", "Burning", "Falling",  "Howl",     "Letters",
    "Satellite", "Harbor",  "Orchard", "Lantern", "Machine", "Static",   "Cloud",    "Wolves",
    "Don't",     "Love's",  "Café",    "Señor",   "Naïve",   "Über",     "Mañana",   "Déjà",
};
static const char* const japanese[] = {
    "夜明け", "青空", "さくら", "東京", "星屑", "風の歌", "ひかり", "海辺",
    "月光",   "雪",   "花火",   "夢",   "約束", "旅人",   "ｶﾞｰﾙｽﾞ", "ﾒﾛﾃﾞｨ",
};

#define COUNT(a) ((int)(sizeof(a) / sizeof((a)[0])))

// Words chosen at random, `min` to `max` of them, separated by blanks.
static void phrase(Random* r, char* out, size_t size, int min, int max, int in_japanese) {
  int n = min + below(r, max - min + 1);
  size_t used = 0;
  out[0] = '\0';
  for (int i = 0; i < n && used < size; i++) {
    const char* w =
        in_japanese ? japanese[below(r, COUNT(japanese))] : words[below(r, COUNT(words))];
    used += (size_t)snprintf(out + used, size - used, "%s%s", i && !in_japanese ? " " : "", w);
  }
}

static void fail(const char* what, const char* name) {
  fprintf(stderr, "real_library: %s %s: %s\n", what, name, strerror(errno));
  exit(1);
}

// Makes the folder `name` in `parent`, with " (2)", " (3)"... after it where it exists (the name
// made is left in `unique`), and opens it.
static int make_unique_folder(int parent, const char* name, char unique[512]) {
  snprintf(unique, 512, "%s", name);
  for (int n = 2; mkdirat(parent, unique, 0755) != 0; n++) {
    if (errno != EEXIST) fail("cannot make", unique);
    snprintf(unique, 512, "%s (%d)", name, n);
  }
  int fd = openat(parent, unique, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) fail("cannot open", unique);
  return fd;
}

static int make_folder(int parent, const char* name) {
  char unique[512];
  return make_unique_folder(parent, name, unique);
}

static void make_file(int folder, const char* name) {
  int fd = openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot make", name);
  close(fd);
}

typedef struct {
  uint64_t seed;  // of the artist's albums
  int genre;
  char* name;   // of the artist's folder
  int folder;   // the artist's folder while its albums are made
  long tracks;  // the music files to make, at most
  long made_tracks, made_others, made_folders;
} Artist;

// The albums of an artist, or (folder < 0) only the count of their music files.
static long albums_of(Artist* artist, int in_japanese) {
  Random r = {artist->seed};
  const int make = artist->folder >= 0;
  char name[512], title[256];
  long music = 0, others = 0, folders = 0;
  const int albums = 1 + below(&r, 2) + below(&r, 3);  // 1 to 4, about 2.5
  int year = 1960 + below(&r, 55);
  for (int a = 0; a < albums && music < artist->tracks; a++, year += 1 + below(&r, 3)) {
    phrase(&r, title, sizeof title, 1, 4, in_japanese);
    snprintf(name, sizeof name, "%d - %s", year, title);  // the year keeps it unique
    const int album = make ? make_folder(artist->folder, name) : -1;
    folders++;
    if (make) make_file(album, "cover.jpg");
    others++;
    if (below(&r, 4) == 0) {
      for (int i = 0; i < 2 && make; i++) {
        snprintf(name, sizeof name, "%s.%s", title, i ? "log" : "cue");
        make_file(album, name);
      }
      others += 2;
    }
    const int kind = below(&r, 50);
    const char* ext = kind == 0 ? "MP3" : kind < 4 ? "mp4" : "mp3";
    const int discs = below(&r, 12) == 0 ? 2 + below(&r, 2) : 1;
    for (int d = 1; d <= discs && music < artist->tracks; d++) {
      int disc = album;
      if (discs > 1) {
        snprintf(name, sizeof name, "Disc %d", d);
        if (make) disc = make_folder(album, name);
        folders++;
      }
      const int tracks = 6 + below(&r, 5) + below(&r, 6);  // 6 to 15, about 10.5
      for (int t = 1; t <= tracks && music < artist->tracks; t++, music++) {
        phrase(&r, title, sizeof title, 1, 5, in_japanese);
        snprintf(name, sizeof name, "%02d %s.%s", t, title, ext);
        if (make) make_file(disc, name);
      }
      if (make && disc != album) close(disc);
    }
    if (make) close(album);
  }
  artist->made_tracks = music;
  artist->made_others = others;
  artist->made_folders = folders;
  return music;
}

static int genre_folders[COUNT(genres)];
static Artist* artists;
static long artist_count;
static long next_artist;
static pthread_mutex_t next_lock = PTHREAD_MUTEX_INITIALIZER;

static void* make_albums(void* unused) {
  (void)unused;
  for (;;) {
    pthread_mutex_lock(&next_lock);
    const long i = next_artist++;
    pthread_mutex_unlock(&next_lock);
    if (i >= artist_count) return NULL;
    Artist* artist = &artists[i];
    artist->folder = openat(genre_folders[artist->genre], artist->name, O_RDONLY | O_DIRECTORY);
    if (artist->folder < 0) fail("cannot open", artist->name);
    albums_of(artist, i % 10 == 0);
    close(artist->folder);
  }
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: real_library DIR FILES [SEED]\n");
    return 2;
  }
  const long files = atol(argv[2]);
  Random r = {argc > 3 ? strtoull(argv[3], NULL, 10) : 1};
  if (mkdir(argv[1], 0755) != 0) fail("cannot make", argv[1]);
  int root = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) fail("cannot open", argv[1]);

  // The artists' folders, made here in turn (their names may repeat); their albums after, on
  // several threads.
  for (int g = 0; g < COUNT(genres); g++) genre_folders[g] = make_folder(root, genres[g]);
  long capacity = 1024, music = 0;
  artists = malloc(sizeof *artists * (size_t)capacity);
  char name[512], part[256], unique[512];
  while (music < files) {
    if (artist_count == capacity)
      artists = realloc(artists, sizeof *artists * (size_t)(capacity *= 2));
    if (!artists) fail("out of memory", "");
    Artist* artist = &artists[artist_count];
    const int in_japanese = artist_count % 10 == 0;
    const int g = below(&r, COUNT(genres));
    if (in_japanese) {
      phrase(&r, name, sizeof name, 1, 2, 1);
    } else {
      phrase(&r, part, sizeof part, 1, 3, 0);
      snprintf(name, sizeof name, "%s%s", below(&r, 4) == 0 ? "The " : "", part);
    }
    *artist = (Artist){next_random(&r), g, NULL, -1, files - music, 0, 0, 0};
    music += albums_of(artist, in_japanese);
    close(make_unique_folder(genre_folders[g], name, unique));
    artist->name = strdup(unique);
    artist_count++;
  }

  enum { kThreads = 8 };
  pthread_t threads[kThreads];  // more gain little on ext4
  for (int t = 0; t < kThreads; t++) pthread_create(&threads[t], NULL, make_albums, NULL);
  for (int t = 0; t < kThreads; t++) pthread_join(threads[t], NULL);
  long others = 0, folders = COUNT(genres) + artist_count;
  for (long i = 0; i < artist_count; i++) {
    others += artists[i].made_others;
    folders += artists[i].made_folders;
  }
  printf("%ld music files, %ld other files in %ld folders under %s\n", music, others, folders,
         argv[1]);
  return 0;
}
