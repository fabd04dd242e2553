/* The load of the server benchmark, in C on one epoll thread, so that what
 * it measures is the server's time and not its own: PLAYERS games opened at
 * RATE connections a second (not one after another), SPECTATORS watchers of
 * each opened the same way, then every player typing the key script of a
 * game start and moves, a key every 250 to 450 ms, for SECONDS. The schedule
 * comes from a fixed seed, so every server gets the same keys at the same
 * times. Optionally STARTS more games are opened one after another while the
 * others type, each once the one before has shown its first bytes.
 *
 * Latency is from a key's write to the first bytes of the next binary
 * message at the player and at each spectator. CPU is read from /proc for
 * the server process and its helpers and for the games (its descendants
 * that run vimba), memory as PSS from
 * /proc/PID/smaps_rollup (a game's own share of the pages it shares with
 * the others). Prints one JSON object. Loopback only; bounded in count and
 * time.
 *
 * Usage: load_driver PORT SERVER_PID PLAYERS SPECTATORS SECONDS RATE [STARTS] */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dirent.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum { kPlayer, kSpectator, kStarter, kWarmUp };
enum { kConnecting, kUpgrading, kJoining, kOpen, kClosed };

typedef struct {
    double* v;
    size_t n, cap;
} Samples;

typedef struct Conn {
    int fd, role, game, state;
    double opened;      /* when the connect began */
    double joinedAt;    /* when "joined" came, 0 before */
    double pending;     /* the key this waits a frame for, 0 when none */
    char header[256];   /* the HTTP answer so far */
    size_t headerLen;
    unsigned char frame[14]; /* a frame's header so far */
    size_t frameLen;
    uint64_t left;      /* payload bytes of the current frame still to come */
    int opcode;         /* of the current message (continuations keep it) */
    int control;        /* the current frame is a control frame */
    int inPayload;      /* its header is whole, its payload comes */
    char text[512];     /* a text message's first bytes, or a ping's */
    size_t textLen;
    char* out;          /* bytes the socket did not take yet */
    size_t outLen, outCap;
} Conn;

typedef struct {
    Conn* player;
    Conn** spectators;
    char id[64];
    double due;
    int keys;
    uint32_t random;
} Game;

static int port, players, perGame, seconds, rate, starts;
static int epollFd;
static Game* games;
static Samples playerLatency, spectatorLatency, setUp, spectatorSetUp, startReady;
static Samples* perSecond;  /* player latencies of each second of typing */
static double typingStartTime;
static int failures, closedEarly, tones;
static uint32_t masks = 0x9e3779b9u;

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* xorshift32, a state of each game's own: the same schedule every run */
static uint32_t nextRandom(uint32_t* state) {
    *state ^= *state << 13;
    *state ^= *state >> 17;
    *state ^= *state << 5;
    return *state;
}

static double uniform(uint32_t* state) { return (double)nextRandom(state) / 4294967296.0; }

static void add(Samples* s, double x) {
    if (s->n == s->cap) {
        s->cap = s->cap ? s->cap * 2 : 1024;
        s->v = realloc(s->v, s->cap * sizeof *s->v);
        if (!s->v) abort();
    }
    s->v[s->n++] = x;
}

static int byValue(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

/* The q quantile in ms, the way the Node load took it; -1 when empty. */
static double quantile(Samples* s, double q) {
    if (!s->n) return -1;
    qsort(s->v, s->n, sizeof *s->v, byValue);
    size_t i = (size_t)(q * (double)s->n);
    if (i >= s->n) i = s->n - 1;
    return s->v[i] * 1000;
}

static void watch(Conn* c, unsigned events, int op) {
    struct epoll_event e = {.events = events, .data.ptr = c};
    if (epoll_ctl(epollFd, op, c->fd, &e) != 0) {
        perror("epoll_ctl");
        exit(1);
    }
}

static void closeConn(Conn* c) {
    if (c->state == kClosed) return;
    struct linger off = {1, 0}; /* a reset, no TIME_WAIT left for the next round */
    setsockopt(c->fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    close(c->fd);
    c->state = kClosed;
}

static void flushOut(Conn* c) {
    while (c->outLen) {
        const ssize_t n = write(c->fd, c->out, c->outLen);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
        if (n <= 0) {
            closeConn(c);
            closedEarly++;
            return;
        }
        memmove(c->out, c->out + n, c->outLen - (size_t)n);
        c->outLen -= (size_t)n;
    }
    if (c->state != kClosed) watch(c, EPOLLIN | (c->outLen ? EPOLLOUT : 0), EPOLL_CTL_MOD);
}

static void queueBytes(Conn* c, const void* bytes, size_t n) {
    if (c->state == kClosed) return;
    if (!c->outLen) {
        const ssize_t w = write(c->fd, bytes, n);
        if (w == (ssize_t)n) return;
        if (w < 0 && errno != EAGAIN && errno != EINTR) {
            closeConn(c);
            closedEarly++;
            return;
        }
        if (w > 0) bytes = (const char*)bytes + w, n -= (size_t)w;
    }
    if (c->outLen + n > c->outCap) {
        c->outCap = (c->outLen + n) * 2;
        c->out = realloc(c->out, c->outCap);
        if (!c->out) abort();
    }
    memcpy(c->out + c->outLen, bytes, n);
    c->outLen += n;
    watch(c, EPOLLIN | EPOLLOUT, EPOLL_CTL_MOD);
}

/* One masked client frame. */
static void sendFrame(Conn* c, int opcode, const char* payload, size_t n) {
    unsigned char f[8 + 4096];
    if (n > 4096) abort();
    size_t h = 0;
    f[h++] = (unsigned char)(0x80 | opcode);
    if (n < 126) {
        f[h++] = (unsigned char)(0x80 | n);
    } else {
        f[h++] = 0x80 | 126;
        f[h++] = (unsigned char)(n >> 8);
        f[h++] = (unsigned char)n;
    }
    const uint32_t mask = nextRandom(&masks);
    unsigned char m[4] = {(unsigned char)(mask >> 24), (unsigned char)(mask >> 16), (unsigned char)(mask >> 8),
                          (unsigned char)mask};
    memcpy(f + h, m, 4);
    h += 4;
    for (size_t i = 0; i < n; i++) f[h + i] = (unsigned char)payload[i] ^ m[i & 3];
    queueBytes(c, f, h + n);
}

static void sendText(Conn* c, const char* text) { sendFrame(c, 1, text, strlen(text)); }

static Conn* openConn(int role, int game) {
    Conn* c = calloc(1, sizeof *c);
    if (!c) abort();
    c->role = role;
    c->game = game;
    c->opened = now();
    c->fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (c->fd < 0) {
        perror("socket");
        exit(1);
    }
    const int one = 1;
    setsockopt(c->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    struct sockaddr_in a = {.sin_family = AF_INET, .sin_port = htons((uint16_t)port)};
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(c->fd, (struct sockaddr*)&a, sizeof a) != 0 && errno != EINPROGRESS) {
        perror("connect");
        exit(1);
    }
    c->state = kConnecting;
    watch(c, EPOLLOUT, EPOLL_CTL_ADD);
    return c;
}

static void joined(Conn* c) {
    c->joinedAt = now();
    Game* g = &games[c->game];
    if (c->role == kPlayer) {
        const char* id = strstr(c->text, "\"game\":\"");
        if (!id) {
            if (failures < 3) fprintf(stderr, "load_driver: no game in %.*s\n", (int)c->textLen, c->text);
            failures++;
            return;
        }
        id += 8;
        const char* end = strchr(id, '"');
        if (!end || end - id >= (long)sizeof g->id) {
            failures++;
            return;
        }
        memcpy(g->id, id, (size_t)(end - id));
        g->id[end - id] = 0;
        add(&setUp, c->joinedAt - c->opened);
    } else if (c->role == kSpectator) {
        add(&spectatorSetUp, c->joinedAt - c->opened);
    }
    c->state = kOpen;
}

static void message(Conn* c) { /* a whole text message, or its first bytes */
    if (c->state == kJoining) {
        if (strstr(c->text, "\"joined\"")) {
            joined(c);
        } else {
            if (failures < 3) fprintf(stderr, "load_driver: refused: %.*s\n", (int)c->textLen, c->text);
            failures++;
            closeConn(c);
        }
    } else if (strstr(c->text, "\"tone\"")) {
        tones++;
    }
}

static void binaryArrived(Conn* c, double t) {
    if ((c->role == kStarter || c->role == kWarmUp) && c->pending == 0 && c->joinedAt > 0) {
        if (c->role == kStarter) add(&startReady, t - c->opened);
        c->pending = -1; /* counted */
        return;
    }
    if (c->pending <= 0) return;
    const double latency = t - c->pending;
    c->pending = 0;
    if (c->role == kSpectator) {
        add(&spectatorLatency, latency);
        return;
    }
    add(&playerLatency, latency);
    const long second = (long)(t - typingStartTime);
    if (second >= 0 && second < seconds) add(&perSecond[second], latency);
}

static void frameEnded(Conn* c) {
    c->inPayload = 0;
    if (c->control) {
        const int opcode = c->frame[0] & 15;
        if (opcode == 9) {
            sendFrame(c, 10, c->text, c->textLen);
        } else if (opcode == 8) {
            closeConn(c);
            closedEarly++;
        }
    } else if ((c->frame[0] & 0x80) && c->opcode == 1) {
        message(c);
    }
}

/* Takes the server's frames out of bytes: headers, text kept in part, pings
 * answered; the arrival of binary data is all the latency needs. */
static void frames(Conn* c, const unsigned char* p, size_t n, double t) {
    while (n && c->state != kClosed) {
        if (!c->inPayload) {
            c->frame[c->frameLen++] = *p++;
            n--;
            if (c->frameLen < 2) continue;
            const unsigned size = c->frame[1] & 127;
            const size_t need = 2 + (size == 126 ? 2 : size == 127 ? 8 : 0);
            if (c->frameLen < need) continue;
            uint64_t length = size;
            if (size >= 126) {
                length = 0;
                for (size_t i = 2; i < need; i++) length = length << 8 | c->frame[i];
            }
            const int opcode = c->frame[0] & 15;
            c->control = opcode >= 8;
            if (c->control) {
                c->textLen = 0;
            } else if (opcode != 0) {
                c->opcode = opcode;
                c->textLen = 0;
                if (opcode == 2) binaryArrived(c, t);
            }
            c->frameLen = 0;
            c->left = length;
            c->inPayload = 1;
            if (length == 0) frameEnded(c);
            continue;
        }
        const size_t take = c->left < n ? (size_t)c->left : n;
        if (c->control || c->opcode == 1) {
            const size_t room = sizeof c->text - 1 - c->textLen;
            const size_t keep = take < room ? take : room;
            memcpy(c->text + c->textLen, p, keep);
            c->textLen += keep;
            c->text[c->textLen] = 0;
        }
        p += take;
        n -= take;
        c->left -= take;
        if (c->left == 0) frameEnded(c);
    }
}

static const char kUpgrade[] =
    "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

static void readable(Conn* c) {
    unsigned char buffer[65536];
    const ssize_t n = read(c->fd, buffer, sizeof buffer);
    const double t = now();
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        if (c->state != kOpen) failures++;
        closedEarly++;
        closeConn(c);
        return;
    }
    size_t used = 0;
    if (c->state == kUpgrading) {
        while (used < (size_t)n && c->state == kUpgrading) {
            if (c->headerLen < sizeof c->header - 1) c->header[c->headerLen++] = (char)buffer[used];
            used++;
            c->header[c->headerLen] = 0;
            if (c->headerLen >= 4 && !memcmp(c->header + c->headerLen - 4, "\r\n\r\n", 4)) {
                if (strncmp(c->header, "HTTP/1.1 101", 12) != 0) {
                    if (failures < 3) fprintf(stderr, "load_driver: upgrade refused: %.40s\n", c->header);
                    failures++;
                    closeConn(c);
                    return;
                }
                c->state = kJoining;
                if (c->role == kSpectator) {
                    char watchText[128];
                    snprintf(watchText, sizeof watchText, "{\"type\":\"watch\",\"game\":\"%s\"}", games[c->game].id);
                    sendText(c, watchText);
                } else {
                    sendText(c, "{\"type\":\"play\"}");
                }
            }
        }
    }
    frames(c, buffer + used, (size_t)n - used, t);
}

static void event(Conn* c, unsigned events) {
    if (c->state == kClosed) return;
    if (c->state == kConnecting) {
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(c->fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error) {
            if (failures < 3) fprintf(stderr, "load_driver: connect: %s\n", strerror(error));
            failures++;
            closeConn(c);
            return;
        }
        c->state = kUpgrading;
        watch(c, EPOLLIN, EPOLL_CTL_MOD);
        queueBytes(c, kUpgrade, sizeof kUpgrade - 1);
        return;
    }
    if (events & EPOLLOUT) flushOut(c);
    if (c->state != kClosed && (events & (EPOLLIN | EPOLLHUP | EPOLLERR))) readable(c);
}

/* Runs the loop until the time t, calling due() whenever it may act. */
static void runUntil(double t, double (*due)(double)) {
    struct epoll_event events[512];
    for (double n = now(); n < t; n = now()) {
        double next = due ? due(n) : t;
        if (next > t) next = t;
        int wait = (int)((next - n) * 1000 + 0.999);
        if (wait < 0) wait = 0;
        const int k = epoll_wait(epollFd, events, 512, wait);
        for (int i = 0; i < k; i++) event(events[i].data.ptr, events[i].events);
    }
}

/* Opening connections at the rate: the next due one at each call. */
static int opened, toOpen, openRole;
static double openStart;
static double openDue(double t) {
    while (opened < toOpen && openStart + opened / (double)rate <= t) {
        const int g = openRole == kPlayer ? opened : opened / perGame;
        Conn* c = openConn(openRole, g);
        if (openRole == kPlayer)
            games[g].player = c;
        else
            games[g].spectators[opened % perGame] = c;
        opened++;
    }
    return opened < toOpen ? openStart + opened / (double)rate : 1e18;
}

static int allJoined(int role) {
    for (int g = 0; g < players; g++) {
        if (role == kPlayer && games[g].player->state != kOpen && games[g].player->state != kClosed) return 0;
        if (role == kSpectator)
            for (int j = 0; j < perGame; j++)
                if (games[g].spectators[j]->state != kOpen && games[g].spectators[j]->state != kClosed) return 0;
    }
    return 1;
}

/* Opens count connections at the rate; the seconds until all have joined. */
static double openAll(int role, int count) {
    opened = 0;
    toOpen = count;
    openRole = role;
    openStart = now();
    const double limit = openStart + count / (double)rate + 600; /* a hang ends the run, not the machine */
    while (now() < limit) {
        runUntil(now() + 0.01, openDue);
        if (opened == toOpen && allJoined(role)) return now() - openStart;
    }
    fprintf(stderr, "load_driver: not all joined\n");
    return -1;
}

static const char* const kScript[] = {"1", "B", "e", "n", "\\r", "2", "1"};
static const char* const kMoves[] = {"4", "6", "8", "2"};

static double typingEnd;
static Conn* starter;
static int started;
static double keyDue(double t) {
    double next = typingEnd;
    for (int g = 0; g < players; g++) {
        Game* game = &games[g];
        if (game->due <= t) {
            game->due = t + 0.25 + 0.2 * uniform(&game->random);
            if (game->player->state == kOpen) {
                const int k = game->keys++;
                const char* key = k < 7 ? kScript[k] : kMoves[(k + g) % 4];
                char text[64];
                snprintf(text, sizeof text, "{\"type\":\"keys\",\"data\":\"%s\"}", key);
                const double sent = now();
                game->player->pending = sent;
                for (int j = 0; j < perGame; j++) game->spectators[j]->pending = sent;
                sendText(game->player, text);
            }
        }
        if (game->due < next) next = game->due;
    }
    /* Starts from the fifth second on, one after another. */
    if (started < starts && t > typingStartTime + 5 && (!starter || starter->pending == -1 || starter->state == kClosed)) {
        starter = openConn(kStarter, 0);
        started++;
    }
    return next;
}

static double pssOf(int pid) { /* KiB */
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/smaps_rollup", pid);
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    double kib = 0;
    while (fgets(line, sizeof line, f))
        if (!strncmp(line, "Pss:", 4)) kib = atof(line + 4);
    fclose(f);
    return kib;
}

/* A process's children, from each of its threads' children list (a game
 * is the child of the thread that started it). */
static int childrenOf(int pid, int* out, int cap) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", pid);
    DIR* tasks = opendir(path);
    if (!tasks) return 0;
    int n = 0;
    for (struct dirent* t; (t = readdir(tasks));) {
        if (t->d_name[0] == '.') continue;
        char file[320];
        snprintf(file, sizeof file, "/proc/%d/task/%s/children", pid, t->d_name);
        FILE* f = fopen(file, "r");
        if (!f) continue;
        for (int child; n < cap && fscanf(f, "%d", &child) == 1;) out[n++] = child;
        fclose(f);
    }
    closedir(tasks);
    return n;
}

/* CPU seconds of a process, all its threads, from their schedstat in ns
 * (clock ticks would round a game's few ms in a run away). */
static double runTimeOf(int pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", pid);
    DIR* tasks = opendir(path);
    if (!tasks) return 0;
    double seconds = 0;
    for (struct dirent* t; (t = readdir(tasks));) {
        if (t->d_name[0] == '.') continue;
        char file[320];
        snprintf(file, sizeof file, "/proc/%d/task/%s/schedstat", pid, t->d_name);
        FILE* f = fopen(file, "r");
        if (!f) continue;
        unsigned long long ns = 0;
        if (fscanf(f, "%llu", &ns) == 1) seconds += (double)ns * 1e-9;
        fclose(f);
    }
    closedir(tasks);
    return seconds;
}

typedef struct {
    double server, games, gamesCpu, helpersCpu;
} Sample;

/* Whether a process runs the game (its program is named vimba). */
static int isGame(int pid) {
    char path[64], target[4096];
    snprintf(path, sizeof path, "/proc/%d/exe", pid);
    const ssize_t n = readlink(path, target, sizeof target - 1);
    if (n <= 0) return 0;
    target[n] = 0;
    const char* name = strrchr(target, '/');
    return !strcmp(name ? name + 1 : target, "vimba");
}

/* The server's processes below it: the games wherever they hang (under a
 * launcher of the server's, say), and the rest counted as the server's. */
static void addDescendants(int pid, Sample* s) {
    static int kids[65536];
    static int depth;
    if (depth > 4) return;
    const int n = childrenOf(pid, kids, 65536);
    int* mine = malloc((size_t)(n ? n : 1) * sizeof *mine);
    if (!mine) abort();
    memcpy(mine, kids, (size_t)n * sizeof *mine);
    for (int i = 0; i < n; i++) {
        if (isGame(mine[i])) {
            s->games += pssOf(mine[i]);
            s->gamesCpu += runTimeOf(mine[i]);
            continue;
        }
        s->server += pssOf(mine[i]);
        s->helpersCpu += runTimeOf(mine[i]);
        depth++;
        addDescendants(mine[i], s);
        depth--;
    }
    free(mine);
}

static Sample sample(int pid) {
    Sample s = {pssOf(pid), 0, 0, 0};
    addDescendants(pid, &s);
    return s;
}

static double ownCpu(void) {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (double)u.ru_utime.tv_sec + (double)u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

int main(int argc, char** argv) {
    if (argc < 7) {
        fprintf(stderr, "usage: load_driver PORT SERVER_PID PLAYERS SPECTATORS SECONDS RATE [STARTS]\n");
        return 2;
    }
    port = atoi(argv[1]);
    const int pid = atoi(argv[2]);
    players = atoi(argv[3]);
    perGame = atoi(argv[4]);
    seconds = atoi(argv[5]);
    rate = atoi(argv[6]);
    starts = argc > 7 ? atoi(argv[7]) : 0;
    if (players <= 0 || perGame < 0 || seconds <= 0 || rate <= 0) return 2;
    epollFd = epoll_create1(EPOLL_CLOEXEC);
    games = calloc((size_t)players, sizeof *games);
    perSecond = calloc((size_t)seconds, sizeof *perSecond);
    for (int g = 0; g < players; g++) games[g].spectators = calloc((size_t)perGame + 1, sizeof(Conn*));

    /* One game first, kept to the end, so that what a server sets up once is
     * not counted per game. */
    Conn* warmUp = openConn(kWarmUp, 0);
    for (const double limit = now() + 60; warmUp->pending != -1 && warmUp->state != kClosed && now() < limit;)
        runUntil(now() + 0.01, NULL);
    runUntil(now() + 0.5, NULL);
    const Sample before = sample(pid);
    const double playersReady = openAll(kPlayer, players);
    runUntil(now() + 1, NULL);
    const Sample withGames = sample(pid);
    const double spectatorsReady = perGame ? openAll(kSpectator, players * perGame) : 0;
    runUntil(now() + 1, NULL);
    const Sample withSpectators = sample(pid);

    typingStartTime = now();
    typingEnd = typingStartTime + seconds;
    for (int g = 0; g < players; g++) {
        games[g].random = 2654435761u * (uint32_t)(g + 1);
        games[g].due = typingStartTime + 0.4 * uniform(&games[g].random);
    }
    const Sample typingStarts = withSpectators;
    const double serverCpu = runTimeOf(pid), driverCpu = ownCpu();
    runUntil(typingEnd, keyDue);
    const Sample typingEnds = sample(pid);
    const double serverCpuTyping = runTimeOf(pid) - serverCpu + typingEnds.helpersCpu - typingStarts.helpersCpu;
    const double driverCpuTyping = ownCpu() - driverCpu;
    runUntil(now() + 0.5, NULL); /* the last frames */

    long keys = 0;
    for (int g = 0; g < players; g++) keys += games[g].keys;
    const double pl50 = quantile(&playerLatency, 0.5), pl99 = quantile(&playerLatency, 0.99),
                 plMax = quantile(&playerLatency, 1);
    const double sp50 = quantile(&spectatorLatency, 0.5), sp99 = quantile(&spectatorLatency, 0.99),
                 spMax = quantile(&spectatorLatency, 1);
    printf("{\"players\":%d,\"spectators\":%d,\"seconds\":%d,\"rate\":%d,\"keys\":%ld,\"playerFrames\":%zu,"
           "\"spectatorFrames\":%zu,\"tones\":%d,\"failures\":%d,\"closedEarly\":%d,",
           players, players * perGame, seconds, rate, keys, playerLatency.n, spectatorLatency.n, tones, failures,
           closedEarly);
    printf("\"playerP50\":%.3f,\"playerP99\":%.3f,\"playerMax\":%.3f,\"spectatorP50\":%.3f,\"spectatorP99\":%.3f,"
           "\"spectatorMax\":%.3f,",
           pl50, pl99, plMax, sp50, sp99, spMax);
    printf("\"playersReadySeconds\":%.2f,\"spectatorsReadySeconds\":%.2f,", playersReady, spectatorsReady);
    printf("\"setUpP50\":%.3f,\"setUpP99\":%.3f,\"watchP50\":%.3f,\"watchP99\":%.3f,", quantile(&setUp, 0.5),
           quantile(&setUp, 0.99), quantile(&spectatorSetUp, 0.5), quantile(&spectatorSetUp, 0.99));
    printf("\"serverCpuSeconds\":%.3f,\"serverCpuPerKeyUs\":%.2f,\"gamesCpuPerKeyUs\":%.2f,\"driverCpuShare\":%.3f,",
           serverCpuTyping, keys ? serverCpuTyping / (double)keys * 1e6 : -1,
           keys ? (typingEnds.gamesCpu - typingStarts.gamesCpu) / (double)keys * 1e6 : -1, driverCpuTyping / seconds);
    printf("\"serverPssPerGameKiB\":%.1f,\"gamePssPerGameKiB\":%.1f,\"serverPssPerSpectatorKiB\":%.2f",
           (withGames.server - before.server) / players, (withGames.games - before.games) / players,
           perGame ? (withSpectators.server - withGames.server) / (players * perGame) : 0.0);
    if (starts) {
        printf(",\"starts\":%zu,\"startP50\":%.3f,\"startMax\":%.3f,\"p99EachSecond\":[", startReady.n,
               quantile(&startReady, 0.5), quantile(&startReady, 1));
        for (int s = 0; s < seconds; s++) printf("%s%.2f", s ? "," : "", quantile(&perSecond[s], 0.99));
        printf("]");
    }
    printf("}\n");
    for (int g = 0; g < players; g++) {
        closeConn(games[g].player);
        for (int j = 0; j < perGame; j++) closeConn(games[g].spectators[j]);
    }
    if (starter) closeConn(starter);
    closeConn(warmUp);
    return 0;
}
